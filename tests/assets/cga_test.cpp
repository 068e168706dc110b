/*
 * Tests the capital goods adjustment figures, the interval calendar and the storing of an asset's
 * intervals. RecalcCga and ComputeCgaCalendar work on a CgaData in memory. FindCgaAsset fills its
 * asset fields from a code, and SaveCga, LoadCga and DeleteCga move its intervals to and from
 * cgacalc rows. The save tests build each CgaData from fiveIntervals, run the calendar and recalc,
 * save, and then check both the rows kept and the user log.
 */
#include "assets/cga.h"
#include "tests/assets/assetfixture.h"
#include "tests/support/saveoutcomes.h"

#include <gtest/gtest.h>

namespace {

// Prints one field of every interval, all CgaMaxIntervals of them, at two decimals, so a whole
// column compares as one string.
std::string column(const CgaData& d, double CgaInterval::*field)
{
    QStringList out;
    for (int k = 0; k < CgaMaxIntervals; ++k) out << QString::number(d.intervals[static_cast<size_t>(k)].*field, 'f', 2);
    return out.join(' ').toStdString();
}

CgaData fiveIntervals()
{
    CgaData d;
    const double incurred[] = {10000, 5000, 0, 0, 0};
    const double pe[] = {100, 80, 60, 90, 50};
    for (size_t k = 0; k < 5; ++k) {
        d.intervals[k].incurred = incurred[k];
        d.intervals[k].pe = pe[k];
    }
    return d;
}

TEST(Cga, RecalcOfAFiveIntervalAsset)
{
    CgaData d = fiveIntervals();
    // Figures typed beyond interval 5 of an asset that is not land and
    // building count for nothing.
    d.intervals[7].incurred = 999;
    d.intervals[7].pe = 50;
    d.intervals[7].amount = 12;
    RecalcCga(d);
    // Claimed is incurred times PE: 10000 × 100% and 5000 × 80%. The amount to adjust is what
    // earlier intervals incurred: 10000 for interval 2, and 15000 from interval 3 on.
    EXPECT_EQ(column(d, &CgaInterval::claimed), "10000.00 4000.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00");
    EXPECT_EQ(column(d, &CgaInterval::toAdjust), "0.00 10000.00 15000.00 15000.00 15000.00 0.00 0.00 0.00 0.00 0.00");
    // The baseline is the incurred-weighted PE so far: (10000 × 100 + 5000 × 80) / 15000 = 93.33.
    // The percentage is PE less baseline, for example 60 − 93.33 = −33.33.
    EXPECT_EQ(column(d, &CgaInterval::baseline), "100.00 100.00 93.33 93.33 93.33 0.00 0.00 0.00 0.00 0.00");
    EXPECT_EQ(column(d, &CgaInterval::cgaPercent), "0.00 -20.00 -33.33 -3.33 -43.33 0.00 0.00 0.00 0.00 0.00");
    // The amount spreads over the five intervals at the rounded percentage: 15000 × −33.33% / 5 =
    // −999.90, and 10000 × −20% / 5 = −400.
    EXPECT_EQ(column(d, &CgaInterval::amount), "0.00 -400.00 -999.90 -99.90 -1299.90 0.00 0.00 0.00 0.00 0.00");
    EXPECT_DOUBLE_EQ(d.totalClaimed, 14000.0);
    // The total amount is −400 − 999.90 − 99.90 − 1299.90 = −2799.70; interval 8's typed amount of
    // 12 is cleared to zero.
    EXPECT_DOUBLE_EQ(d.totalAmount, -2799.7);
    EXPECT_DOUBLE_EQ(d.totalIncurred, 15999.0);  // every typed interval
}

TEST(Cga, IntervalCalendarAndLabels)
{
    struct Case {
        QDate date1, date2;
        bool landAndBuilding;
        QDate start2, end2;
        QString words2, words6;
    };
    // Interval 2 starts the day after date2 and runs a year. In the second case that day is
    // 29/02/2016, and the interval ends 27/02/2017. Only land and building gets a sixth interval
    // label.
    const Case cases[] = {
        {{2015, 7, 1}, {2016, 6, 30}, false, {2016, 7, 1}, {2017, 6, 30}, "(07/16 - 06/17)", ""},
        {{2015, 3, 1}, {2016, 2, 28}, true, {2016, 2, 29}, {2017, 2, 27}, "(02/16 - 02/17)", "(02/20 - 02/21)"},
    };
    for (const Case& c : cases) {
        CgaData d;
        d.date1 = c.date1;
        d.date2 = c.date2;
        d.landAndBuilding = c.landAndBuilding;
        ComputeCgaCalendar(d);
        EXPECT_EQ(d.intervals[0].date1, c.date1);
        EXPECT_EQ(d.intervals[1].date1, c.start2);
        EXPECT_EQ(d.intervals[1].date2, c.end2);
        EXPECT_EQ(d.intervals[1].words, c.words2);
        EXPECT_EQ(d.intervals[5].words, c.words6);
    }
    for (const auto& [type, lb] : {std::pair{"L", true}, {"B", true}, {"D", false}, {"O", false}})
        EXPECT_EQ(IsLandAndBuildingType(type), lb) << type;
}

class CgaSave : public AssetFixture {};

TEST_F(CgaSave, StoresTheAssetsIntervalCountAndReplacesItsRows)
{
    const int building = categoryOf("B");
    asset("BLD'1", QDate(2015, 1, 1), 100000, 0, building);
    asset("CAR", QDate(2015, 1, 1), 50000, 0, category);
    // The building category has type B, so its asset stores ten interval rows and the car five;
    // interval 8's figure adds no rows for the car.
    for (const auto& [code, rows] : {std::pair{"BLD'1", 10}, {"CAR", 5}}) {
        CgaData d = fiveIntervals();
        ASSERT_TRUE(FindCgaAsset(code, d)) << code;
        d.intervals[8].incurred = 7;
        d.date1 = QDate(2015, 7, 1);
        d.date2 = QDate(2016, 6, 30);
        ComputeCgaCalendar(d);
        RecalcCga(d);
        ASSERT_TRUE(SaveCga(d, true)) << code;
        EXPECT_EQ(scalar("select count(*) from cgacalc where assrecno=:a", {{"a", d.assetRecord}}).toInt(), rows);
        // A second add of the same asset is refused; a change replaces.
        EXPECT_FALSE(SaveCga(d, true));
        ASSERT_TRUE(SaveCga(d, false));
        EXPECT_EQ(scalar("select count(*) from cgacalc where assrecno=:a", {{"a", d.assetRecord}}).toInt(), rows);
        CgaData back;
        LoadCga(d.assetRecord, back);
        EXPECT_EQ(back.code, code);
        EXPECT_EQ(column(back, &CgaInterval::amount), column(d, &CgaInterval::amount));
        EXPECT_EQ(back.intervals[1].words, "(07/16 - 06/17)");
    }
    CgaData none;
    // A code cut short, even one ending in a quote, finds no asset.
    EXPECT_FALSE(FindCgaAsset("BLD'", none));
    // Four log entries: the add and the change of each asset; the refused second add logs nothing.
    EXPECT_EQ(count("userlog where action in ('ADD', 'CHANGE')"), 4);
}

TEST_F(CgaSave, AFailedSaveKeepsTheStoredRows)
{
    asset("CAR", QDate(2015, 1, 1), 50000, 0, category);
    CgaData d = fiveIntervals();
    ASSERT_TRUE(FindCgaAsset("CAR", d));
    RecalcCga(d);
    ASSERT_TRUE(SaveCga(d, true));
    // With the trigger, every user log insert aborts, so save and delete fail and roll back:
    // interval 1 keeps 10000, not the 1 just typed.
    native("create trigger fail_log before insert on userlog begin select raise(abort, 'forced failure'); end;");
    d.intervals[0].incurred = 1;
    EXPECT_FALSE(SaveCga(d, false));
    EXPECT_FALSE(DeleteCga(d.assetRecord, d.code, d.name));
    native("drop trigger fail_log");
    EXPECT_DOUBLE_EQ(scalar("select intaxin from cgacalc where interval=1").toDouble(), 10000.0);
    EXPECT_EQ(count("cgacalc"), 5);
    EXPECT_TRUE(DeleteCga(d.assetRecord, d.code, d.name));
    EXPECT_EQ(count("cgacalc"), 0);
}

// A save or delete refused, stopped by another workstation's lock or its
// maintenance job, or failed: each says why, the stored rows stay, and only
// failures are logged.
TEST_F(CgaSave, EachEndingOfASaveIsToldAndKeepsTheStoredRows)
{
    testsupport::DiagnosticsLog log(DataDir);
    asset("CAR", QDate(2015, 1, 1), 50000, 0, category);
    CgaData d = fiveIntervals();
    ASSERT_TRUE(FindCgaAsset("CAR", d));
    RecalcCga(d);
    SaveResult saved;
    ASSERT_TRUE(SaveCga(d, true, &saved));
    EXPECT_EQ(saved.outcome, SaveOutcome::Saved);
    const int logs = count("userlog");

    SaveResult refused;
    EXPECT_FALSE(SaveCga(d, true, &refused));
    EXPECT_EQ(refused.outcome, SaveOutcome::Refused);
    EXPECT_EQ(refused.message, "This record could not be saved at this time. Please try again later.");

    d.intervals[0].incurred = 1;
    // Each stop blocks inserts and deletes on cgacalc while its scope lasts; the change is typed
    // beforehand, so a kept row shows it was not written.
    for (const testsupport::SaveStop& c : testsupport::saveStops()) {
        SCOPED_TRACE(c.name);
        SaveResult changed, deleted;
        {
            testsupport::StoppedSaves stop(c, DataDir, conn(), "cgacalc", {"insert", "delete"});
            EXPECT_FALSE(SaveCga(d, false, &changed));
            EXPECT_FALSE(DeleteCga(d.assetRecord, d.code, d.name, &deleted));
        }
        for (const SaveResult& r : {changed, deleted}) {
            EXPECT_EQ(r.outcome, c.outcome);
            EXPECT_TRUE(r.message.contains(c.message)) << r.message.toStdString();
        }
        EXPECT_DOUBLE_EQ(scalar("select intaxin from cgacalc where interval=1").toDouble(), 10000.0);
        EXPECT_EQ(count("cgacalc"), 5);
        EXPECT_EQ(count("userlog"), logs);
    }
    // Two diagnostics entries over all the stops, one from each routine.
    EXPECT_EQ(log.entries(), 2);
    EXPECT_TRUE(log.text().contains("SaveCga"));
    EXPECT_TRUE(log.text().contains("DeleteCga"));
}

}  // namespace
