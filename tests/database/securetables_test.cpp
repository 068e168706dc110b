// The encrypted tables of a company and of the program folder (prefer,
// conames, mnmodcod, mnpsmain, mdaccess) keep every row and their
// definitions across closing and reopening the folders.

#include "database/createcompanytables.h"
#include "database/createprogramfoldertables.h"
#include "database/createreferencetables.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// The table password is set for the whole session before either folder is created. The test clears
// it again at the end, so later tests start without one.
const QString kPassword = QStringLiteral("Tp0-Ledg3r!");
// The tables the dump looks for. A folder may hold only some of them, and dumpEncrypted skips the
// absent ones.
const QStringList kEncrypted{"prefer", "conames", "mnmodcod", "mnpsmain", "mdaccess"};

// Every row and the stored definition of each encrypted table the folder
// holds, as text.
QString dumpEncrypted(const QString& folder, int* tables)
{
    db::Database database(QString(), folder);
    EXPECT_TRUE(database.secureAvailable()) << folder.toStdString();
    QStringList out;
    for (const auto& t : kEncrypted) {
        if (!db::tableExists(database, t)) continue;
        // Adds to the caller's count instead of setting it, so one counter can total both folders.
        // The caller starts it at zero.
        ++*tables;
        EXPECT_EQ(db::schemaOf(database, t), QStringLiteral("sec")) << t.toStdString();
        const db::TableDef def = db::readTableDef(database, t);
        EXPECT_TRUE(def.encrypted) << t.toStdString();
        out << QStringLiteral("%1: %2 fields, %3 indexes").arg(t).arg(def.fields.size()).arg(def.indexes.size());
        const db::Result r = db::runSql(database, QStringLiteral("select * from %1 order by rowid").arg(t));
        for (const auto& row : r.rows) {
            QStringList cells;
            // Nulls are written as <null> so that they cannot match an empty text in the before
            // and after comparison.
            for (const auto& v : row) cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << cells.join('|');
        }
    }
    QString problems;
    EXPECT_TRUE(db::integrityCheck(database, &problems)) << problems.toStdString();
    return out.join('\n');
}

TEST(SecureTables, TheFiveEncryptedTablesSurviveReopening)
{
    testsupport::TempFolder temp;
    // Closes any session left open before the password and program folder are set, so every folder
    // below is opened with them.
    db::Session::closeAll();
    db::Session::setTablePassword(kPassword);
    const QString program = temp.sub(QStringLiteral("program"));
    const QString company = temp.sub(QStringLiteral("company"));
    db::Session::setProgramDir(program);
    CreateProgramFolderTables(program);
    CreateCompanyTables(company);
    CreateReferenceTables(company);
    {
        db::Database database(QString(), company);
        db::insertRow(database, QStringLiteral("mnpsmain"), {{QStringLiteral("name"), QStringLiteral("SECRETUSER")}});
    }
    int tablesBefore = 0;
    const QString before = dumpEncrypted(program, &tablesBefore) + QStringLiteral("\n==\n") + dumpEncrypted(company, &tablesBefore);
    // Closing every session here makes the second dump read the files afresh instead of using an
    // open connection.
    db::Session::closeAll();

    for (const QString& folder : {program, company}) {
        QFile f(folder + QStringLiteral("/secure.dat"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << folder.toStdString();
        const QByteArray raw = f.readAll();
        // Neither the inserted user name nor the table name may appear as plain bytes in
        // secure.dat.
        EXPECT_FALSE(raw.contains("SECRETUSER"));
        EXPECT_FALSE(raw.contains("mnpsmain"));
    }

    int tablesAfter = 0;
    const QString after = dumpEncrypted(program, &tablesAfter) + QStringLiteral("\n==\n") + dumpEncrypted(company, &tablesAfter);
    for (const auto& t : kEncrypted) EXPECT_TRUE(before.contains(t + QStringLiteral(": "))) << t.toStdString();
    EXPECT_EQ(tablesAfter, tablesBefore);
    EXPECT_TRUE(before.contains(QStringLiteral("SECRETUSER")));
    EXPECT_EQ(after.toStdString(), before.toStdString());
    // Clears the session-wide settings so that later tests do not inherit them.
    db::Session::closeAll();
    db::Session::setTablePassword(QString());
    db::Session::setProgramDir(QString());
}

}  // namespace
