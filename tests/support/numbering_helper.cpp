// A workstation drawing document numbers, for the numbering tests: it saves
// documents on a company folder that other processes save to at the same
// time, each save drawing its number inside the save's transaction.
//   numbering_helper <company folder> <program folder> <key> <saves>
// Prints each number drawn, one a line. A save that stays locked out is
// rolled back and tried again.

#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "services/numbering.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() < 5) {
        err << "bad arguments\n";
        return 2;
    }
    DataDir = args[1];
    ProgramDir = args[2];
    const QString key = args[3];
    const int saves = args[4].toInt();
    try {
        db::Session::setTablePassword(TablePassword);
        db::Session::setProgramDir(ProgramDir);
        CreateTempModule(DataDir, ProgramDir);
        CreateQueryModules();
        CreateTableModule();
        for (int i = 0; i < saves; ++i) {
            // A save that meets the others' locks for too long is rolled
            // back, number and all, and tried again, as the user would.
            for (int attempt = 1;; ++attempt) {
                try {
                    QString number;
                    db::Transaction tx(dtaTemp->dbaData);
                    NextDocumentNumber(key, number);
                    db::Query insert(QStringLiteral("MyData"),
                                     QStringLiteral("insert into sales (invno) values (:cInvno)"));
                    insert.paramByName(QStringLiteral("cInvno")).setValue(number);
                    insert.execSql();
                    tx.commit();
                    out << number << "\n";
                    break;
                } catch (const db::Error& e) {
                    const bool locked = e.code() == db::ErrTableLocked || e.code() == db::ErrRecordLocked;
                    if (!locked || attempt >= 20) throw;
                }
            }
        }
        out.flush();
        FreeTableModule();
        FreeQueryModules();
        FreeTempModule();
    } catch (const db::Error& e) {
        err << "db error " << e.code() << ": " << e.message() << "\n";
        return 1;
    }
    return 0;
}
