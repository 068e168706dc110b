#include "assets/depreciation.h"
#include "maintenance/rebuild.h"
#include "platform/ui/jobrunner.h"
#include "tests/assets/assetfixture.h"
#include "tests/support/postingrows.h"
#include "tests/support/recordingsink.h"
#include "tests/support/saveoutcomes.h"

#include <gtest/gtest.h>

namespace {

class Depreciation : public AssetFixture {
protected:
    void SetUp() override
    {
        AssetFixture::SetUp();
        const int rate20 = categoryOf("O", 20);
        const int rate50 = categoryOf("O", 50);
        const int rate0 = categoryOf("O", 0);
        a1 = asset("A1", QDate(2024, 3, 15), 12000, 0, rate20, true);
        a2 = asset("A2", QDate(2022, 1, 1), 1000, 958, rate50);
        a3 = asset("A3", QDate(2024, 5, 10), 800, 0, rate20);
        a4 = asset("A4", QDate(2023, 6, 1), 300, 200, rate20);
        sql("update asset set nomonth=3, nomonthbf=2 where record=:a", {{"a", a4}});
        a5 = asset("A5", QDate(2023, 1, 1), 5000, 0, rate20);
        ledgerRow(a5, "SALE", QDate(2024, 3, 31), -5000, "GLTRAN", false);
        a6 = asset("A6", QDate(2023, 1, 1), 500, 0, rate0);
    }

    DepreciationResult run(const QDate& from, const QDate& to, bool reset = false)
    {
        DepreciationRun r;
        r.startDate = from;
        r.endDate = to;
        r.reset = reset;
        r.batchId = "DEP";
        return RunDepreciation(r);
    }

    // Per asset, its journals' amounts in order of writing.
    std::string journalAmounts()
    {
        QStringList out;
        for (const db::Row& r :
             sql("select a.code, g.amt from gltran g join gltran2 l on l.gltranrecno=g.record and l.glrecno=:e "
                 "join asset a on a.record=l.farecno where g.compdepn order by g.record",
                 {{"e", expense}})
                 .rows)
            out << r.value(0).toString() + "=" + QString::number(r.value(1).toDouble(), 'f', 2);
        return out.join(',').toStdString();
    }

    double sum(const QString& text) { return scalar(text).toDouble(); }

    int a1 = 0, a2 = 0, a3 = 0, a4 = 0, a5 = 0, a6 = 0;
};

TEST_F(Depreciation, TwoMonthsChargeEachAssetFromItsPurchaseMonthAndLeaveOneRinggit)
{
    const DepreciationResult r = run(QDate(2024, 3, 1), QDate(2024, 4, 30));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.processed, 4);
    EXPECT_EQ(DepreciationCompletedText(r.processed), "Computation completed. 4 assets processed.");
    EXPECT_EQ(journalAmounts(), "A1=200.00,A1=200.00,A2=41.00,A4=99.00,A6=0.00,A6=0.00");
    EXPECT_EQ(scalar("select count(*) from gltran where compdepn and trandate='2024-04-30' and batchrecno=:b and "
                     "desc='Depreciation charged for month ended 30/04/2024'",
                     {{"b", batch}})
                  .toInt(),
              6);
    EXPECT_DOUBLE_EQ(sum(QString("select sum(debit) from gledger where glrecno=%1").arg(expense)), 540.0);
    EXPECT_DOUBLE_EQ(sum(QString("select sum(credit) from gledger where glrecno=%1").arg(provision)), 540.0);
    EXPECT_DOUBLE_EQ(sum(QString("select sum(credit) from gledger where glrecno=%1").arg(expense)), 0.0);
    // One asset-ledger row per journal, negative, computed and dated E.
    EXPECT_DOUBLE_EQ(sum("select sum(debit) from aledger where compdepn and compdepndate='2024-04-30'"), -540.0);
    EXPECT_EQ(count("aledger where compdepn"), 6);
    const db::Result a = sql("select dpncurr, nomonthcurr from asset where code='A1'");
    EXPECT_DOUBLE_EQ(a.rows.first().value(0).toDouble(), 400.0);
    EXPECT_EQ(a.rows.first().value(1).toInt(), 2);
    // A2 keeps a book value of exactly 1.00.
    EXPECT_DOUBLE_EQ(sum("select pcost+addcost-dpnbf-dpncurr from asset where code='A2'"), 1.0);
    EXPECT_EQ(scalar("select nextjvno from prefer").toInt(), 7);
    EXPECT_EQ(count("userlog where action='COMPDEPN'"), 1);
}

// The journals' rows as the run posts them, and again after a ledger
// rebuild, which posts the journals' lines again.
TEST_F(Depreciation, JournalRowsMatchTheGoldenFileAsPostedAndAsRebuilt)
{
    ASSERT_TRUE(run(QDate(2024, 3, 1), QDate(2024, 4, 30)).ok);
    const QString title = QStringLiteral("Two months of depreciation of six assets");
    EXPECT_TRUE(testsupport::matchesPostingGolden(QStringLiteral("depreciation"), title, conn())) << "as posted";
    Settings[slot::ScratchName1] = QStringLiteral("nc0001.dat");
    ui::JobOptions options;
    options.databaseName = QStringLiteral("MyData");
    ui::SyncJobRunner runner;
    ASSERT_TRUE(runner.run(options, [](ui::JobReport& r) { RebuildLedgersJob(r, RebuildOptions{}); }).committed());
    EXPECT_TRUE(testsupport::matchesPostingGolden(QStringLiteral("depreciation"), title, conn())) << "as rebuilt";
}

TEST_F(Depreciation, RunningAMonthAgainReplacesItsJournals)
{
    ASSERT_TRUE(run(QDate(2024, 3, 1), QDate(2024, 4, 30)).ok);
    EXPECT_TRUE(ComputedDepreciationExists(QDate(2024, 4, 30)));
    EXPECT_FALSE(ComputedDepreciationExists(QDate(2024, 3, 31)));
    const DepreciationResult again = run(QDate(2024, 3, 1), QDate(2024, 4, 30));
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(count("gltran where compdepn"), 6);
    EXPECT_EQ(count("gltran2"), 12);
    // The journals of no amount (A2 at its last 1.00) post no rows, as the
    // ledger rebuild posts them again.
    EXPECT_EQ(count("gledger"), 8);
    EXPECT_EQ(count("aledger where compdepn"), 6);
    EXPECT_EQ(scalar("select nextjvno from prefer").toInt(), 13);
    EXPECT_DOUBLE_EQ(sum("select dpncurr from asset where code='A1'"), 400.0);
}

// A run whose first date (the start when resetting, else the end) lies in
// a GST-locked period or a closed year is refused before anything is
// written: the journals computed there stay as they are.
TEST_F(Depreciation, ARunIntoAShutPeriodIsRefusedAndWritesNothing)
{
    ASSERT_TRUE(run(QDate(2024, 3, 1), QDate(2024, 3, 31)).ok);
    ASSERT_TRUE(run(QDate(2024, 4, 1), QDate(2024, 4, 30)).ok);
    const auto ledgers = [this] {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(count("gltran"))
            .arg(count("gledger"))
            .arg(count("aledger"))
            .arg(sum("select sum(dpncurr) from asset"));
    };
    const QString before = ledgers();
    Settings[slot::GstLockOn] = true;
    Settings[slot::GstLockDate] = QDate(2024, 3, 31);
    const DepreciationResult locked = run(QDate(2024, 3, 1), QDate(2024, 4, 30), true);
    EXPECT_FALSE(locked.ok);
    EXPECT_EQ(locked.outcome.outcome, SaveOutcome::Refused);
    EXPECT_EQ(locked.outcome.message, QStringLiteral("Date must be after the last GST ending tax period of 31/03/2024"));
    EXPECT_EQ(ledgers(), before);
    // Only the end date counts without a reset: April is open.
    EXPECT_TRUE(run(QDate(2024, 3, 1), QDate(2024, 4, 30)).ok);
    Settings[slot::GstLockOn] = false;
    sql("insert into glclose (closedate, keepdata) values ('2024-04-30', True)");
    const QString closedBefore = ledgers();
    const DepreciationResult closed = run(QDate(2024, 4, 1), QDate(2024, 4, 30));
    EXPECT_EQ(closed.outcome.outcome, SaveOutcome::Refused);
    EXPECT_EQ(closed.outcome.message, QStringLiteral("Date cannot be earlier than 01/05/2024"));
    EXPECT_EQ(ledgers(), closedBefore);
}

TEST_F(Depreciation, AResetOfOneMonthKeepsBothLedgersInStep)
{
    ASSERT_TRUE(run(QDate(2024, 3, 1), QDate(2024, 3, 31)).ok);
    ASSERT_TRUE(run(QDate(2024, 4, 1), QDate(2024, 4, 30)).ok);
    ASSERT_TRUE(run(QDate(2024, 4, 1), QDate(2024, 4, 30), true).ok);
    // Per asset: computed depreciation in the asset ledger equals the
    // provision credits of its computed journals, and the asset's figure.
    for (const db::Row& r : sql("select record, dpncurr from asset").rows) {
        const int record = r.value(0).toInt();
        const double ledger =
            -sum(QString("select coalesce(sum(debit), 0) from aledger where compdepn and farecno=%1").arg(record));
        const double journals = sum(QString("select coalesce(sum(g.credit), 0) from gledger g join gltran t on "
                                            "t.record=g.tranrecno and g.trantype='GLTRAN' join gltran2 l on "
                                            "l.gltranrecno=t.record and l.glrecno=g.glrecno where t.compdepn and "
                                            "g.glrecno=%1 and l.farecno=%2")
                                        .arg(provision)
                                        .arg(record));
        EXPECT_DOUBLE_EQ(ledger, journals) << record;
        EXPECT_DOUBLE_EQ(r.value(1).toDouble(), ledger) << record;
    }
    // March's computed journals are still there.
    EXPECT_TRUE(ComputedDepreciationExists(QDate(2024, 3, 31)));
    EXPECT_DOUBLE_EQ(sum("select dpncurr from asset where code='A1'"), 400.0);
}

TEST_F(Depreciation, AnErrorAtTheFifthJournalWritesNothing)
{
    ASSERT_TRUE(run(QDate(2024, 3, 1), QDate(2024, 3, 31)).ok);
    const auto snapshot = [this] {
        QStringList s;
        for (const char* t : {"gltran", "gltran2", "gledger", "aledger", "userlog"})
            s << QString::number(count(QString::fromLatin1(t)));
        s << sql("select group_concat(dpncurr || '/' || nomonthcurr || '/' || pcost) from asset").rows.first().value(0).toString();
        s << scalar("select nextjvno from prefer").toString();
        return s.join(',');
    };
    const QString before = snapshot();
    native("create trigger fail_fifth before insert on gltran when (select count(*) from gltran where "
           "trandate='2024-04-30')>=4 begin select raise(abort, 'forced failure'); end;");
    const DepreciationResult r = run(QDate(2024, 3, 1), QDate(2024, 4, 30), true);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    native("drop trigger fail_fifth");
    EXPECT_EQ(snapshot(), before);
}

// A run stopped by another workstation's lock, its maintenance job or an
// engine failure: each says why, nothing is written, only failures are logged.
TEST_F(Depreciation, EachEndingOfARunIsToldAndWritesNothing)
{
    testsupport::DiagnosticsLog log(DataDir);
    ASSERT_TRUE(run(QDate(2024, 3, 1), QDate(2024, 3, 31)).ok);
    const auto snapshot = [this] {
        QStringList s;
        for (const char* t : {"gltran", "gltran2", "gledger", "aledger", "userlog"})
            s << QString::number(count(QString::fromLatin1(t)));
        s << sql("select group_concat(dpncurr || '/' || nomonthcurr) from asset").rows.first().value(0).toString();
        s << scalar("select nextjvno from prefer").toString();
        return s;
    };
    const QStringList before = snapshot();
    for (const testsupport::SaveStop& c : testsupport::saveStops()) {
        SCOPED_TRACE(c.name);
        DepreciationResult r;
        {
            testsupport::StoppedSaves stop(c, DataDir, conn(), "gltran");
            r = run(QDate(2024, 3, 1), QDate(2024, 4, 30), true);
        }
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.outcome.outcome, c.outcome);
        EXPECT_TRUE(r.error.contains(c.message)) << r.error.toStdString();
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(log.entries(), 1);
    EXPECT_TRUE(log.text().contains("RunDepreciation"));
}

TEST_F(Depreciation, CountsAndEdgeCases)
{
    EXPECT_EQ(DepreciationCompletedText(1), "Computation completed. 1 asset processed.");
    EXPECT_EQ(DepreciationCompletedText(0), "Computation completed. 0 assets processed.");
    // An asset whose category is gone is skipped and not counted; a disposed
    // asset sold after the end date is still charged.
    sql("update asset set catrecno=999 where code='A6'");
    sql("update aledger set trandate='2024-06-30' where farecno=:a and debit<0", {{"a", a5}});
    const DepreciationResult r = run(QDate(2024, 4, 1), QDate(2024, 4, 30));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.processed, 4);
    EXPECT_EQ(journalAmounts(), "A1=200.00,A2=41.00,A4=99.00,A5=83.33");
}

}  // namespace

namespace {

using testsupport::RecordingSink;

class DepreciationProgress : public AssetFixture {};

TEST_F(DepreciationProgress, EachPassNamesTheAssetAndTheGaugeReachesTheCount)
{
    const int rate20 = categoryOf("O", 20);
    asset("B1", QDate(2024, 1, 1), 1200, 0, rate20);
    asset("B2", QDate(2023, 1, 1), 600, 0, rate20);
    asset("B3", QDate(2025, 1, 1), 600, 0, rate20);  // bought after the run: passed over, still counted
    DepreciationRun run;
    run.startDate = QDate(2024, 4, 1);
    run.endDate = QDate(2024, 4, 30);
    run.batchId = "DEP";
    RecordingSink progress;
    const DepreciationResult r = RunDepreciation(run, progress);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.processed, 2);
    const QStringList pass{"0/3", "Processing Asset B1...", "1/3", "Processing Asset B2...", "2/3",
                           "Processing Asset B3...", "3/3"};
    EXPECT_EQ(progress.seen, (QStringList{"Removing Previous Transactions...",
                                          "Updating additional asset costs and disposal/scrap amounts..."} +
                              pass + pass));
    EXPECT_EQ(scalar("select count(*) from gltran where compdepn").toInt(), 2);
}

}  // namespace
