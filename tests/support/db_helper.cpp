// A second process for the engine tests (engine-internal: it drives the
// connection itself): it works on a folder the test gives
// it, as another workstation would.
//   db_helper insert <folder> <tag> <rows> <rows-per-transaction>
//   db_helper describe <folder> <table>
//   db_helper die-in-transaction <folder> <password> <rows>: writes rows into the
//     encrypted table "prefer" and the plain table "items" inside one
//     transaction, with a cache so small that pages reach the files, and dies
//     before the commit
//   db_helper save-loop <folder> <password>: saves documents (a counter in the
//     encrypted "prefer", a header and its lines in tables.dat, one transaction
//     each) until it is killed; prints "ready" once the folder is open
//   db_helper hold-copy <folder> <private folder> <password>: takes a read
//     copy of the folder under the private folder and prints "ready " and
//     the copy's folder; then waits for a line (or the end) on its input,
//     prints the number of rows of "items" as the copy holds them, and
//     ends, removing its copy as the program does
//   db_helper mark-refusal <folder>: prints what a save on the folder is
//     told of its maintenance mark (an empty line when nothing) and ends

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/maintenancemark.h"
#include "platform/db/schema.h"
#include "platform/db/scriptrun.h"
#include "tests/support/nolimit.h"
#include "tests/support/twofilesave.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() < 3) {
        return 2;
    }
    const QString mode = args[1];
    const QString folder = args[2];
    try {
        if (mode == QLatin1String("insert") && args.size() >= 6) {
            auto conn = db::Connection::forFolder(folder);
            // The other process's commits may be held up for any time on a
            // loaded machine: this one waits for its lock as long as that
            // takes (what is tested is that no row is lost).
            conn->setBusyTimeout(testsupport::kHangLimit);
            const QString tag = args[3];
            const int rows = args[4].toInt();
            const int per = args[5].toInt();
            for (int i = 0; i < rows; i += per) {
                db::Transaction tr(*conn);
                for (int j = i; j < i + per && j < rows; ++j) {
                    db::insertRow(*conn, QStringLiteral("items"), {{QStringLiteral("code"), tag}, {QStringLiteral("qty"), j}});
                }
                tr.commit();
            }
            return 0;
        }
        if (mode == QLatin1String("die-in-transaction") && args.size() >= 5) {
            db::Session::setTablePassword(args[3]);
            auto conn = db::Connection::forFolder(folder);
            conn->exec(QStringLiteral("PRAGMA cache_size=1; PRAGMA sec.cache_size=1"));
            conn->begin();
            const int rows = args[4].toInt();
            for (int i = 0; i < rows; ++i) {
                db::insertRow(*conn, QStringLiteral("prefer"), {{QStringLiteral("coname"), QStringLiteral("uncommitted %1").arg(i)}});
                db::insertRow(*conn, QStringLiteral("items"), {{QStringLiteral("code"), QStringLiteral("U%1").arg(i)}});
            }
            conn->exec(QStringLiteral("UPDATE prefer SET coname = 'changed' WHERE record = 1"));
            std::_Exit(0);
        }
        if (mode == QLatin1String("save-loop") && args.size() >= 4) {
            db::Session::setTablePassword(args[3]);
            auto conn = db::Connection::forFolder(folder);
            // A small page cache makes long saves spill pages into the files
            // before the commit, so that a kill finds them in every state.
            conn->exec(QStringLiteral("PRAGMA main.cache_size=8; PRAGMA sec.cache_size=2"));
            out << "ready" << Qt::endl;
            for (int i = 0;; ++i) testsupport::saveDocument(*conn, 1 + i % 25);
        }
        if (mode == QLatin1String("hold-copy") && args.size() >= 5) {
            db::Session::setPrivateDir(args[3]);
            db::Session::setTablePassword(args[4]);
            db::Database source(QString(), folder);
            db::ReadSnapshot copy(source);
            out << "ready " << copy.database().directory() << Qt::endl;
            QTextStream in(stdin);
            in.readLine();
            out << copy.database().connection().scalar(QStringLiteral("select count(*) from items")).toInt() << Qt::endl;
            return 0;
        }
        if (mode == QLatin1String("mark-refusal")) {
            out << db::maintenanceRefusal(folder) << Qt::endl;
            return 0;
        }
        if (mode == QLatin1String("describe") && args.size() >= 4) {
            auto conn = db::Connection::forFolder(folder);
            const db::TableDef def = db::readTableDef(*conn, args[3]);
            QJsonArray fields;
            for (const auto& f : def.fields) {
                fields.append(QStringLiteral("%1|%2|%3|%4|%5").arg(f.name, db::fieldTypeName(f.type)).arg(f.size)
                                  .arg(f.hasDefault() ? f.defaultValue : QStringLiteral("<none>")).arg(f.upperCase));
            }
            QJsonArray indexes;
            for (const auto& i : def.indexes) {
                indexes.append(QStringLiteral("%1|%2|%3|%4").arg(i.name, i.fields.join(';')).arg(i.primary).arg(i.descending));
            }
            QJsonObject o;
            o[QStringLiteral("fields")] = fields;
            o[QStringLiteral("indexes")] = indexes;
            o[QStringLiteral("description")] = def.description;
            o[QStringLiteral("locale")] = def.locale;
            o[QStringLiteral("major")] = def.userMajorVersion;
            o[QStringLiteral("minor")] = def.userMinorVersion;
            o[QStringLiteral("encrypted")] = def.encrypted;
            out << QJsonDocument(o).toJson(QJsonDocument::Compact) << "\n";
            return 0;
        }
    } catch (const db::Error& e) {
        err << "db error " << e.code() << ": " << e.message() << "\n";
        return 1;
    }
    err << "bad arguments\n";
    return 2;
}
