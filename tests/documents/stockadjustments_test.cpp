// Saving a stock adjustment: numbering, the rows written, the movements and
// the quantity on hand, the reversal on a second save and a failed save
// that leaves nothing behind.

#include "documents/stockadjustments.h"
#include "tests/support/companyfixture.h"
#include "tests/support/nolimit.h"

#include "core/dtaqry3.h"
#include "services/companydata.h"
#include "services/opentables.h"

#include <QDate>

#include <exception>
#include <set>
#include <thread>

namespace {

// Fixture with one company: preferences that number adjustments from the prefix SA, the ADMIN user
// as the current user, and two stock items whose records the tests share.
class StockAdjustmentSaveTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // The counter starts at 1 with a padding of 5, so the first number drawn is SA00001. The
        // allowed entry range, 2023-01-01 to 2024-12-31, covers the header date the tests use.
        sql("insert into prefer (saprefix, nextsano, salpad, entrydate1, entrydate2, autoassignonly) "
            "values ('SA', 1, 5, '2023-01-01', '2024-12-31', False)");
        sql("insert into mnpsmain (name, realname) values ('ADMIN', 'Admin')");
        // Saves stamp the header's userrecno with CurrentUserRecNo, and with LogUser on each save
        // writes one userlog row.
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        Settings[slot::LogUser] = true;
        // Widget starts with 10 on hand and bolt with 5; the expected quantities below count from
        // these.
        widget = addItem("W100", 10);
        bolt = addItem("B200", 5);
    }

    // Uses the code as the item name as well, and returns the new item's record for use as
    // stkrecno.
    int addItem(const QString& code, double onHand)
    {
        sql("insert into stokdat (code, name, nonstock, qtyonhand) values (:c, :c, False, :q)",
            {{"c", code}, {"q", onHand}});
        return scalar("select record from stokdat where code=:c", {{"c", code}}).toInt();
    }
    double onHand(int item) { return scalar("select qtyonhand from stokdat where record=:r", {{"r", item}}).toDouble(); }

    // An empty tranno asks the save to assign a number from the counter. Batch 1 is what the
    // movements are expected to carry.
    static StockAdjustmentHeader header(const QString& tranno = QString())
    {
        StockAdjustmentHeader h;
        h.date = QDate(2024, 5, 15);
        h.tranno = tranno;
        h.desc = "Some adjustment";
        h.batchrecno = 1;
        return h;
    }
    // type is "inc", "dec" or "woff" and sets the matching flag; any other string sets none. Only
    // an increase keeps a unit cost, so for example inc 3 at 2.5 gives netamt 7.50, and dec or
    // woff give 0.
    static StockAdjustmentLine line(int item, const char* type, double qty, double unit = 0.0)
    {
        StockAdjustmentLine l;
        l.stkrecno = item;
        l.qty = qty;
        l.isincqty = QByteArray(type) == "inc";
        l.isdecqty = QByteArray(type) == "dec";
        l.iswriteoff = QByteArray(type) == "woff";
        l.unitamt = l.isincqty ? unit : 0.0;
        l.netamt = StockAdjustmentLineTotal(l.isincqty, qty, unit);
        return l;
    }

    int widget = 0, bolt = 0;
};

TEST_F(StockAdjustmentSaveTest, EachTypePostsItsCodeAmountsAndQuantity)
{
    struct Case {
        const char* type;
        const char* code;
        double unitamt, amtin, onHand;
    } cases[] = {
        {"inc", "STADJINCQTY", 2.5, 7.50, 13},
        {"dec", "STADJDECQTY", 0, 0, 7},
        {"woff", "STADJWOFF", 0, 0, 7},
    };
    // The widget is reset to 10 before each case so every type starts alike: an increase of 3
    // gives 13, and a decrease or write-off gives 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        sql("update stokdat set qtyonhand=10 where record=:r", {{"r", widget}});
        const StockAdjustmentSaveResult r =
            SaveStockAdjustment(header(QString("T-") + c.type), {line(widget, c.type, 3, 2.5)}, true, "Adding Stock Adjustment Data");
        ASSERT_TRUE(r.saved) << r.error.toStdString();
        // The movement is found through tranrecno, which holds the saved header's record. Exactly
        // one movement is expected per line.
        const db::Result m = sql("select trantype, qty, unitamt, netamt, ref, tranrecno, batchrecno from stokmove "
                                 "where tranrecno=:t",
                                 {{"t", r.record}});
        ASSERT_EQ(m.rows.size(), 1);
        EXPECT_EQ(m.rows[0].value(0).toString(), c.code);
        EXPECT_EQ(m.rows[0].value(1).toDouble(), 3);
        EXPECT_EQ(m.rows[0].value(2).toDouble(), c.unitamt);
        EXPECT_EQ(m.rows[0].value(3).toDouble(), c.amtin);
        EXPECT_EQ(m.rows[0].value(4).toString(), QString("T-") + c.type);
        EXPECT_EQ(m.rows[0].value(6).toInt(), 1);
        EXPECT_EQ(onHand(widget), c.onHand);
    }
    // StockAdjustmentLineTotal rounds to cents: 3 × 0.3333 = 0.9999 gives 1.00. When the line is
    // not an increase, the total is 0.
    EXPECT_EQ(StockAdjustmentLineTotal(true, 3, 2.5), 7.50);
    EXPECT_EQ(StockAdjustmentLineTotal(true, 3, 0.3333), 1.00);
    EXPECT_EQ(StockAdjustmentLineTotal(false, 3, 2.5), 0.0);
}

TEST_F(StockAdjustmentSaveTest, AnEmptyNumberIsAssignedPastNumbersInUseAndTheRowsAreWritten)
{
    // A header already holding SA00001 makes the save skip that number. It takes SA00002 and
    // leaves the counter at 3.
    sql("insert into stokadj (tranno, date, batchrecno) values ('SA00001', '2024-05-01', 1)");
    StockAdjustmentLine l = line(widget, "inc", 3, 2.5);
    l.expdate = QDate(2025, 1, 31);
    const StockAdjustmentSaveResult r =
        SaveStockAdjustment(header(), {l, line(bolt, "woff", 1)}, true, "Adding Stock Adjustment Data (Count: 1)");
    ASSERT_TRUE(r.saved) << r.error.toStdString();
    EXPECT_TRUE(r.numberAssigned);
    EXPECT_EQ(r.tranno, "SA00002");
    EXPECT_EQ(scalar("select nextsano from prefer").toInt(), 3);

    const db::Result h = sql("select tranno, \"desc\", userrecno, cancelled, amt, batchrecno from stokadj where record=:r",
                             {{"r", r.record}});
    ASSERT_EQ(h.rows.size(), 1);
    EXPECT_EQ(h.rows[0].value(0).toString(), "SA00002");
    EXPECT_EQ(h.rows[0].value(1).toString(), "Some adjustment");
    EXPECT_EQ(h.rows[0].value(2).toInt(), CurrentUserRecNo);
    EXPECT_FALSE(h.rows[0].value(3).toBool());
    // The header's amt is expected to stay 0 even though the widget line's netamt is 7.50.
    EXPECT_EQ(h.rows[0].value(4).toDouble(), 0.0);

    const db::Result lines = sql("select stkrecno, qty, netamt, expdate, isincqty, iswriteoff, isbycust from stokadj2 "
                                 "where tranrecno=:r order by record",
                                 {{"r", r.record}});
    ASSERT_EQ(lines.rows.size(), 2);
    EXPECT_EQ(lines.rows[0].value(2).toDouble(), 7.50);
    EXPECT_EQ(lines.rows[0].value(3).toDate(), QDate(2025, 1, 31));
    EXPECT_TRUE(lines.rows[1].value(3).isNull()) << "a line without expiry stores NULL";
    EXPECT_TRUE(lines.rows[1].value(5).toBool());
    EXPECT_FALSE(lines.rows[1].value(6).toBool());

    const db::Result log = sql("select module, action, remarks from userlog");
    ASSERT_EQ(log.rows.size(), 1);
    EXPECT_EQ(log.rows[0].value(0).toString(), "Adding Stock Adjustment Data (Count: 1)");
    EXPECT_EQ(log.rows[0].value(1).toString(), "ADD");
    EXPECT_EQ(log.rows[0].value(2).toString(), "SA00002");
    // A save is expected to set the preference flag rfshcost.
    EXPECT_TRUE(scalar("select rfshcost from prefer").toBool());
    // Widget 10 + 3 = 13; bolt 5 − 1 written off = 4.
    EXPECT_EQ(onHand(widget), 13);
    EXPECT_EQ(onHand(bolt), 4);
}

TEST_F(StockAdjustmentSaveTest, ATypedNumberIsKeptAndCheckedAgainInsideTheSave)
{
    // A typed number is stored as given and leaves the counter at 1.
    const StockAdjustmentSaveResult first = SaveStockAdjustment(header("ADJ-1"), {line(widget, "dec", 1)}, true, "m");
    ASSERT_TRUE(first.saved);
    EXPECT_FALSE(first.numberAssigned);
    EXPECT_EQ(first.tranno, "ADJ-1");
    EXPECT_EQ(scalar("select nextsano from prefer").toInt(), 1);

    // Another workstation saved the same number after this form checked it.
    const StockAdjustmentSaveResult again = SaveStockAdjustment(header("ADJ-1"), {line(widget, "dec", 1)}, true, "m");
    EXPECT_FALSE(again.saved);
    EXPECT_TRUE(again.duplicateNumber);
    EXPECT_EQ(again.error, "Duplicate stock adjustment number found");
    // The refused save writes nothing, so widget is 10 − 1 = 9 from the first save alone.
    EXPECT_EQ(count("stokadj"), 1);
    EXPECT_EQ(onHand(widget), 9);

    // The second argument is the record to leave out of the check. Passing 0 checks against every
    // adjustment.
    EXPECT_EQ(CheckStockAdjustmentNumber("ADJ-1", 0), "Duplicate stock adjustment number found");
    EXPECT_EQ(CheckStockAdjustmentNumber("ADJ-1", first.record), "") << "its own number when changing";
    EXPECT_EQ(CheckStockAdjustmentNumber("ADJ-2", 0), "");
}

TEST_F(StockAdjustmentSaveTest, ChangingTwiceLeavesTheQuantityAsAfterOneSave)
{
    // After this save widget is 10 + 3 = 13 and bolt is 5 − 2 = 3.
    StockAdjustmentSaveResult r = SaveStockAdjustment(header("ADJ-1"), {line(widget, "inc", 3, 2.5), line(bolt, "dec", 2)}, true, "m");
    ASSERT_TRUE(r.saved);
    // A movement of the bare code, as earlier saves wrote, is taken back too.
    sql("insert into stokmove (stkrecno, trantype, tranrecno, qty, isin) values (:s, 'STADJ', :t, 1, False)",
        {{"s", bolt}, {"t", r.record}});
    // The bare-code movement and this manual decrease take bolt to 2. The change saves must undo
    // this too, or bolt would end at 2.
    sql("update stokdat set qtyonhand=qtyonhand-1 where record=:s", {{"s", bolt}});
    StockAdjustmentHeader h = header("ADJ-1");
    h.record = r.record;
    // Two change saves in a row. Each reverses every movement of the record before posting its
    // lines again, so the quantities match a single save.
    for (int i = 0; i < 2; ++i) {
        r = SaveStockAdjustment(h, {line(widget, "inc", 3, 2.5), line(bolt, "dec", 2)}, false, "m");
        ASSERT_TRUE(r.saved) << r.error.toStdString();
    }
    EXPECT_EQ(onHand(widget), 13);
    EXPECT_EQ(onHand(bolt), 3);
    // Only the two movements of the current lines remain; the bare STADJ row is gone as well.
    EXPECT_EQ(scalar("select count(*) from stokmove where tranrecno=:t", {{"t", r.record}}).toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from stokadj2 where tranrecno=:t", {{"t", r.record}}).toInt(), 2);
    EXPECT_EQ(scalar("select action from userlog order by record desc top 1").toString(), "CHANGE");
}

TEST_F(StockAdjustmentSaveTest, AFailureLeavesCounterLogAndStockAsTheyWere)
{
    // The trigger aborts every stokmove insert, so the save fails after the header, the number and
    // the counter have been touched. Everything checked below must be as before.
    native("CREATE TRIGGER failmove BEFORE INSERT ON stokmove BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    const StockAdjustmentSaveResult r = SaveStockAdjustment(header(), {line(widget, "inc", 3, 2.5)}, true, "m");
    EXPECT_FALSE(r.saved);
    EXPECT_FALSE(r.numberAssigned);
    EXPECT_TRUE(r.tranno.isEmpty()) << "the drawn number went back with the counter";
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(scalar("select nextsano from prefer").toInt(), 1);
    EXPECT_EQ(count("userlog"), 0);
    EXPECT_EQ(count("stokadj"), 0);
    EXPECT_EQ(count("stokadj2"), 0);
    EXPECT_EQ(onHand(widget), 10);
}

TEST_F(StockAdjustmentSaveTest, ReversalTakesBackAllFourCodes)
{
    // Widget 10 + 3 − 1 = 12; bolt 5 − 2 = 3.
    const StockAdjustmentSaveResult r = SaveStockAdjustment(
        header("ADJ-1"), {line(widget, "inc", 3, 2.5), line(widget, "dec", 1), line(bolt, "woff", 2)}, true, "m");
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(onHand(widget), 12);
    EXPECT_EQ(onHand(bolt), 3);
    // With false, the reversal restores the quantities on hand but keeps the three movements,
    // zeroed.
    ReverseStockAdjustmentMovements(r.record, false);
    EXPECT_EQ(onHand(widget), 10);
    EXPECT_EQ(onHand(bolt), 5);
    EXPECT_EQ(scalar("select count(*) from stokmove where tranrecno=:t and qty=0", {{"t", r.record}}).toInt(), 3);
    // With true, the movements are deleted. The quantity stays 10, since the zeroed rows hold
    // nothing more to take back.
    ReverseStockAdjustmentMovements(r.record, true);
    EXPECT_EQ(scalar("select count(*) from stokmove where tranrecno=:t", {{"t", r.record}}).toInt(), 0);
    EXPECT_EQ(onHand(widget), 10);
}

TEST_F(StockAdjustmentSaveTest, DateRulesStopAtTheFirstFailure)
{
    // The preference query is opened for the date checks and closed again at the end of the test.
    OpenQueryList({"prefer"}, true);
    Settings[slot::FiscalYearStart] = QDate(2024, 1, 1);
    Settings[slot::BatchesOn] = true;
    Settings[slot::BatchDateFrom] = QDate(2023, 6, 1);
    Settings[slot::BatchDateTo] = QDate(2024, 6, 30);
    Settings[slot::GstLockOn] = true;
    Settings[slot::GstLockDate] = QDate(2024, 3, 31);
    struct Case {
        QDate date;
        bool allowPrevYear;
        const char* message;
    } cases[] = {
        {QDate(2022, 12, 31), true, "Date is not within the preference's allowed date range of 01/01/2023 to 31/12/2024"},
        {QDate(2023, 5, 1), false, "Date cannot be earlier than 01/01/2024"},
        {QDate(2023, 5, 1), true, "Date is not within the batch's date range of 01/06/2023 to 30/06/2024"},
        {QDate(2024, 3, 31), false, "Date must be after the last GST ending tax period of 31/03/2024"},
        {QDate(2024, 4, 1), false, ""},
        {QDate(2024, 7, 1), false, "Date is not within the batch's date range of 01/06/2023 to 30/06/2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString().toStdString());
        Settings[slot::AllowPrevYearUpdate] = c.allowPrevYear;
        EXPECT_EQ(CheckStockAdjustmentDate(c.date), c.message);
    }
    Settings[slot::BatchesOn] = false;
    Settings[slot::GstLockOn] = false;
    // With batches and the GST lock off, 2024-07-01 is inside the preference range and
    // before-fiscal-year is not hit, so it passes.
    EXPECT_EQ(CheckStockAdjustmentDate(QDate(2024, 7, 1)), "");
    OpenQueryList({"prefer"}, false);
}

TEST_F(StockAdjustmentSaveTest, TwoWorkstationsSavingAtOnceDrawDistinctNumbers)
{
    // Each thread works on a connection of its own, as a second workstation would.
    constexpr int kEach = 5;
    // Holds the exception from whichever worker failed, and is checked after the join.
    std::exception_ptr failure;
    QStringList numbers[2];
    auto work = [&](int Which) {
        try {
            // Each waits for the other's lock as long as that takes: a loaded
            // machine may hold up the other's commit for any time.
            cdata::database().setBusyTimeout(testsupport::kHangLimit);
            for (int i = 0; i < kEach; ++i) {
                const StockAdjustmentSaveResult r = SaveStockAdjustment(header(), {line(widget, "dec", 1)}, true, "m");
                // A refused save becomes an exception, so the failure and its message reach the
                // main thread.
                if (!r.saved) throw std::runtime_error(r.error.toStdString());
                numbers[Which] << r.tranno;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Only the spawned thread closes its sessions on leaving. The main thread keeps its own,
        // because the checks after the join still read through it.
        if (Which == 1) db::Session::closeAll();
    };
    std::thread other([&] { work(1); });
    work(0);
    other.join();
    ASSERT_FALSE(failure);
    const QStringList all = numbers[0] + numbers[1];
    // Ten saves across both threads must yield ten different numbers, ten headers, and a widget at
    // 10 − 10 = 0.
    EXPECT_EQ(std::set<QString>(all.begin(), all.end()).size(), 2u * kEach);
    EXPECT_EQ(count("stokadj"), 2 * kEach);
    EXPECT_EQ(onHand(widget), 10 - 2 * kEach);
}

}  // namespace
