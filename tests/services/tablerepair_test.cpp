// The table check: damaged tables are found, reported by name and rebuilt
// with every row that can still be read; a table that cannot be rebuilt is
// never reported as repaired.

#include "services/comutils.h"
#include "tests/support/companyfixture.h"

#include "platform/db/schema.h"

#include <QFile>

namespace {

constexpr int kRows = 3000;

class RepairTest : public CompanyFixture {
protected:
    void fillUserLog()
    {
        db::Transaction tx(conn());
        for (int i = 1; i <= kRows; ++i) {
            sql(QStringLiteral("insert into userlog (computername, userrecno, module, action, remarks) values "
                               "('WS1', :n, 'TEST', 'SAVE', :c)"),
                {{QStringLiteral("n"), i}, {QStringLiteral("c"), QStringLiteral("ROWMARK%1").arg(i, 5, 10, QChar('0'))}});
        }
        tx.commit();
    }

    // Overwrites the header of the page of tables.dat holding the row's
    // remarks, with every connection to the folder closed.
    void damagePageOf(const QString& marker)
    {
        FreeTableModule();
        FreeQueryModules();
        FreeTempModule();
        db::Session::closeAll();
        QFile f(DataDir + QStringLiteral("/tables.dat"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray data = f.readAll();
        const qsizetype at = data.indexOf(marker.toLatin1());
        ASSERT_GT(at, 0);
        const qsizetype page = at / 4096 * 4096;
        for (int i = 0; i < 24; ++i) data[page + i] = char(0xA5);
        f.seek(0);
        f.write(data);
        f.close();
        CreateTempModule(DataDir, ProgramDir);
        CreateQueryModules();
        CreateTableModule();
    }

    QStringList checkWithProgress(bool full, bool* result)
    {
        QStringList shown;
        SplashHooks.status = [&](const QString& t) { shown << t; };
        *result = CheckTableIntegrity(true, full, false);
        SplashHooks = {};
        return shown;
    }
};

}  // namespace

TEST_F(RepairTest, ADamagedTableIsFoundAndRebuiltWithItsReadableRows)
{
    fillUserLog();
    sql("insert into ardata (arpcode, arpname) values ('D1', 'Kept Debtor')");
    damagePageOf(QStringLiteral("ROWMARK01500"));

    bool ok = false;
    const QStringList shown = checkWithProgress(false, &ok);
    EXPECT_TRUE(ok);
    const QStringList repairs = shown.filter(QStringLiteral("Repairing Table"));
    ASSERT_EQ(repairs.size(), 1) << shown.join('\n').toStdString();
    EXPECT_TRUE(repairs.first().startsWith(QStringLiteral("Repairing Table USERLOG.DAT ... (")));

    // Told which table, and how many rows it kept.
    ASSERT_EQ(prompter_.messages().size(), 1);
    const QString told = prompter_.messages().first();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Table USERLOG.DAT was damaged and has been rebuilt with the ")));

    // Every row outside the damaged page is kept whole, in its record.
    const int kept = count("userlog");
    EXPECT_TRUE(told.contains(QStringLiteral(" %1 rows ").arg(kept)));
    EXPECT_LT(kept, kRows);
    EXPECT_GT(kept, kRows - 200);
    EXPECT_EQ(scalar("select count(*) from userlog where remarks <> 'ROWMARK' || substr('0000' || userrecno, -5)").toInt(),
              0);
    EXPECT_EQ(scalar("select remarks from userlog where record=1").toString(), QStringLiteral("ROWMARK00001"));
    EXPECT_EQ(scalar("select remarks from userlog where record=3000").toString(), QStringLiteral("ROWMARK03000"));
    EXPECT_EQ(scalar("select count(*) from userlog where userrecno=1500").toInt(), 0);
    // New rows carry on after the last number; the other tables are untouched.
    sql("insert into userlog (remarks) values ('NEW')");
    EXPECT_EQ(scalar("select record from userlog where remarks='NEW'").toInt(), kRows + 1);
    EXPECT_EQ(scalar("select arpname from ardata where arpcode='D1'").toString(), QStringLiteral("Kept Debtor"));
    EXPECT_TRUE(db::integrityCheck(conn()));

    // The next check finds nothing to repair.
    prompter_.clear();
    EXPECT_TRUE(checkWithProgress(false, &ok).filter(QStringLiteral("Repairing")).isEmpty());
    EXPECT_TRUE(prompter_.messages().isEmpty());
}

// While another workstation holds the folder, the damaged table cannot be
// rebuilt: the check says so by name, reports no success and leaves the
// table as it was.
TEST_F(RepairTest, ATableThatCannotBeRebuiltIsReportedAsSuch)
{
    fillUserLog();
    damagePageOf(QStringLiteral("ROWMARK01500"));
    conn().setBusyTimeout(50);
    db::Database other(QString(), DataDir);
    other.setPrivate(true);
    other.startTransaction();
    db::runSql(other, QStringLiteral("insert into area (code) values ('X')"));

    bool ok = true;
    checkWithProgress(false, &ok);
    other.rollback();
    EXPECT_FALSE(ok);
    EXPECT_EQ(prompter_.messages(),
              QStringList({"USERLOG.DAT could not be repaired. This could be due to another user having the file "
                           "opened."}));
    // Still damaged: nothing was let go.
    bool sound = true;
    try {
        sound = db::integrityCheck(conn());
    } catch (const db::Error&) {
        sound = false;
    }
    EXPECT_FALSE(sound);
}

// Every table is repaired with Full, with the gauge; scratch tables, the
// developers' tables and names too long for a file are left alone.
TEST_F(RepairTest, FullRepairsEveryCheckedTable)
{
    for (const char* t : {"nc1a2f", "devtest", "uninstal", "longtablename"}) {
        sql(QStringLiteral("create table %1 (a integer)").arg(QLatin1String(t)));
    }
    QVector<int> gauge;
    QVector<bool> gaugeShown;
    SplashHooks.gauge = [&](int p) { gauge << p; };
    SplashHooks.showGauge = [&](bool v) { gaugeShown << v; };
    bool ok = false;
    QStringList shown;
    SplashHooks.status = [&](const QString& t) { shown << t; };
    ok = CheckTableIntegrity(true, true, false);
    SplashHooks = {};
    EXPECT_TRUE(ok);
    EXPECT_TRUE(prompter_.messages().isEmpty());
    const QStringList repairs = shown.filter(QStringLiteral("Repairing Table"));
    EXPECT_EQ(repairs.size(), db::tableNames(conn()).size() - 4);
    EXPECT_TRUE(shown.contains(QStringLiteral("Checking Table Integrity for PREFER.DAT ...")));
    for (const char* t : {"NC1A2F", "DEVTEST", "UNINSTAL", "LONGTABLENAME"}) {
        EXPECT_TRUE(shown.filter(QLatin1String(t)).isEmpty()) << t;
    }
    EXPECT_EQ(gaugeShown, QVector<bool>({true, false}));
    ASSERT_FALSE(gauge.isEmpty());
    EXPECT_EQ(gauge.last(), 100);
}

// Tables the caller has just made are neither checked nor repaired, not
// even with Full; every other table still is, and a damaged one among them
// is still found and rebuilt.
TEST_F(RepairTest, TablesMadeMomentsBeforeAreLeftAloneTheOthersChecked)
{
    fillUserLog();
    damagePageOf(QStringLiteral("ROWMARK01500"));
    const QStringList madeNow = {QStringLiteral("prefer"), QStringLiteral("glac"), QStringLiteral("ardata")};
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "not full");
        QStringList shown;
        SplashHooks.status = [&](const QString& t) { shown << t; };
        const bool ok = CheckTableIntegrity(true, full, false, madeNow);
        SplashHooks = {};
        EXPECT_TRUE(ok);
        for (const char* t : {"PREFER.DAT", "GLAC.DAT", "ARDATA.DAT"})
            EXPECT_TRUE(shown.filter(QLatin1String(t)).isEmpty()) << t;
        EXPECT_TRUE(shown.contains(QStringLiteral("Checking Table Integrity for GLTRAN.DAT ...")));
        const QStringList repairs = shown.filter(QStringLiteral("Repairing Table"));
        if (full) {
            EXPECT_EQ(repairs.size(), db::tableNames(conn()).size() - madeNow.size());
        } else {
            // The damaged table, found by the check.
            ASSERT_EQ(repairs.size(), 1) << repairs.join('\n').toStdString();
            EXPECT_TRUE(repairs.first().startsWith(QStringLiteral("Repairing Table USERLOG.DAT")));
            EXPECT_EQ(prompter_.messages().size(), 1);
        }
    }
    EXPECT_TRUE(db::integrityCheck(conn()));
}
