// The batch manager's writes, headless.

#include "ledger/batches.h"
#include "tests/support/companyfixture.h"
#include "tests/support/saveoutcomes.h"

namespace {

// Each test starts with user logging on, user 1 logged in and an empty batch table, so the row and
// log counts below start from known values.
class BatchesTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // Logging is on so that each successful write can be checked through the userlog row it
        // adds.
        Settings[slot::LogUser] = true;
        CurrentUserRecNo = 1;
        sql("delete from batch");
    }

    // Builds a batch owned by user 1 that runs through all of 2024. Its description is "Desc "
    // plus the ID, which reappears in log remarks such as "D1, Desc D1". Its allowed-users list
    // holds only the owner, in the underscore-delimited form "_1_".
    BatchInfo batch(const QString& module, const QString& id)
    {
        BatchInfo b;
        b.module = module;
        b.batchid = id;
        b.userrecno = 1;
        b.description = "Desc " + id;
        b.startdate = QDate(2024, 1, 1);
        b.enddate = QDate(2024, 12, 31);
        b.allowedusers = "_1_";
        return b;
    }
};

// Checks the row style for each of the four locked/hidden combinations; an unlocked, visible batch
// gets an empty style name.
TEST_F(BatchesTest, RowColours)
{
    struct Case {
        bool locked, hidden;
        const char* style;
    };
    for (const Case& c : {Case{false, false, ""}, Case{true, false, "YellowOnBlack"}, Case{false, true, "BlackOnRed"},
                          Case{true, true, "BlackOnOrange"}}) {
        EXPECT_EQ(BatchRowStyle(c.locked, c.hidden), c.style) << c.locked << c.hidden;
    }
}

TEST_F(BatchesTest, BatchIdIsUniqueWithinItsModule)
{
    // The ID holds a quote and a percent sign, so the check has to cope with quoting. The "A%"
    // case below is free because the stored "A'1%" is only ever compared literally, never as a
    // LIKE pattern.
    BatchInfo a = batch("GT", "A'1%");
    ASSERT_EQ(SaveBatch(a, true, "Adding Batch (Count: 1)"), BatchSaveResult::Saved);
    EXPECT_GT(a.record, 0);
    // A newly added batch is stored with batchno 0.
    EXPECT_EQ(scalar("select batchno from batch where record=:r", {{"r", a.record}}).toInt(), 0);

    struct Case {
        const char* module;
        const char* id;
        int own;
        bool adding;
        const char* message;
    };
    // The own-record argument lets a change keep its own ID: with a.record that row is skipped,
    // but any other record, here a.record + 7, still finds the duplicate. An ID of a single space
    // is reported as blank.
    const Case cases[] = {
        {"GT", "A'1%", 0, true, "Duplicate batch ID found"},
        {"DI", "A'1%", 0, true, ""},               // the same ID in another module
        {"GT", "A'1%", a.record, false, ""},       // a change keeping its own ID
        {"GT", "A'1%", a.record + 7, false, "Duplicate batch ID found"},
        {"GT", "A%", 0, true, ""},                  // no pattern matching
        {"GT", " ", 0, true, "Code cannot be blank"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckBatchId(c.module, c.id, c.own, c.adding), c.message) << c.module << " " << c.id;
    }

    // The save repeats the test inside its transaction.
    BatchInfo twin = batch("GT", "A'1%");
    // The twin is reported as Duplicate rather than Failed, and the same ID under DI is accepted.
    EXPECT_EQ(SaveBatch(twin, true, "Adding Batch"), BatchSaveResult::Duplicate);
    BatchInfo other = batch("DI", "A'1%");
    EXPECT_EQ(SaveBatch(other, true, "Adding Batch"), BatchSaveResult::Saved);
    // Two batches and two log rows come from the first add and the DI add; the refused twin wrote
    // neither.
    EXPECT_EQ(count("batch"), 2);
    EXPECT_EQ(count("userlog"), 2);
}

TEST_F(BatchesTest, ChangeWritesTheTenFieldsButNeverHide)
{
    BatchInfo a = batch("GT", "X");
    ASSERT_EQ(SaveBatch(a, true, "Adding Batch"), BatchSaveResult::Saved);
    // Hide and batchno are set directly in the table. After the change, hide is still true
    // although the read copy carried false, while batchno 4 goes back unchanged.
    sql("update batch set hide=True, batchno=4 where record=:r", {{"r", a.record}});
    BatchInfo read = ReadBatch(a.record);
    read.description = "New";
    read.locked = true;
    read.recurring = true;
    read.allowedusers = "_1_3_7_";
    read.hide = false;
    ASSERT_EQ(SaveBatch(read, false, "Changing Batch"), BatchSaveResult::Saved);
    const BatchInfo stored = ReadBatch(a.record);
    EXPECT_EQ(stored.description, "New");
    EXPECT_TRUE(stored.locked);
    EXPECT_TRUE(stored.recurring);
    EXPECT_EQ(stored.allowedusers, "_1_3_7_");
    EXPECT_TRUE(stored.hide);
    EXPECT_EQ(stored.batchno, 4);  // written back as read
    // The log row takes its module from the caption passed to SaveBatch, and its remarks join the
    // batch ID and the new description.
    EXPECT_EQ(scalar("select module from userlog order by record desc").toString(), "Changing Batch");
    EXPECT_EQ(scalar("select action from userlog order by record desc").toString(), "CHANGE");
    EXPECT_EQ(scalar("select remarks from userlog order by record desc").toString(), "X, New");
}

TEST_F(BatchesTest, AFailedWriteLeavesBatchAndLogAsTheyWere)
{
    BatchInfo a = batch("GT", "X");
    ASSERT_EQ(SaveBatch(a, true, "Adding Batch"), BatchSaveResult::Saved);
    // The two triggers abort every insert and update on batch, so the add, the change and the
    // toggle that follow all fail inside the engine.
    native("create trigger fail_batch before update on batch begin select raise(abort, 'forced failure'); end;");
    native("create trigger fail_insert before insert on batch begin select raise(abort, 'forced failure'); end;");
    // Counted after the first add, so any log row written by the failed writes would show up as a
    // difference.
    const int logs = count("userlog");

    BatchInfo b = batch("GT", "Y");
    EXPECT_EQ(SaveBatch(b, true, "Adding Batch"), BatchSaveResult::Failed);
    BatchInfo changed = ReadBatch(a.record);
    changed.description = "Other";
    EXPECT_EQ(SaveBatch(changed, false, "Changing Batch"), BatchSaveResult::Failed);
    // Toggling Locked from false also runs into the update trigger, and the call returns false.
    EXPECT_FALSE(ToggleBatchFlag(changed, BatchFlag::Locked, false));
    EXPECT_EQ(count("batch"), 1);
    EXPECT_EQ(ReadBatch(a.record).description, "Desc X");
    EXPECT_FALSE(ReadBatch(a.record).locked);
    EXPECT_EQ(count("userlog"), logs);
}

TEST_F(BatchesTest, LockHideAndDeleteWithTheirLogRows)
{
    BatchInfo a = batch("DN", "D1");
    ASSERT_EQ(SaveBatch(a, true, "Adding Batch"), BatchSaveResult::Saved);
    // Each step gives the state the flag is in before the toggle. The toggle sets the opposite
    // state and logs the step's module and action.
    struct Step {
        BatchFlag flag;
        bool from;
        const char* module;
        const char* action;
    };
    for (const Step& s : {Step{BatchFlag::Locked, false, "Lock Batch", "LOCK"},
                          Step{BatchFlag::Hidden, false, "Hide Batch", "HIDE"},
                          Step{BatchFlag::Locked, true, "Unlock Batch", "UNLOCK"},
                          Step{BatchFlag::Hidden, true, "Unhide Batch", "UNHIDE"}}) {
        ASSERT_TRUE(ToggleBatchFlag(a, s.flag, s.from));
        const BatchInfo stored = ReadBatch(a.record);
        EXPECT_EQ(s.flag == BatchFlag::Locked ? stored.locked : stored.hide, !s.from) << s.module;
        EXPECT_EQ(scalar("select module from userlog order by record desc").toString(), s.module);
        EXPECT_EQ(scalar("select action from userlog order by record desc").toString(), s.action);
        EXPECT_EQ(scalar("select remarks from userlog order by record desc").toString(), "D1, Desc D1");
    }

    EXPECT_FALSE(IsBatchInUse(a));
    // A consign row pointing at the batch is enough to mark it as in use; the row is removed again
    // before the delete.
    sql("insert into consign (batchrecno) values (:r)", {{"r", a.record}});
    EXPECT_TRUE(IsBatchInUse(a));
    sql("delete from consign");
    ASSERT_TRUE(DeleteBatch(a));
    EXPECT_EQ(count("batch"), 0);
    EXPECT_EQ(scalar("select action from userlog order by record desc").toString(), "DELETE");
    EXPECT_EQ(scalar("select module from userlog order by record desc").toString(), "Delete Batch");
}

// Saving, deleting or locking a batch while another workstation holds the
// folder, while it is under maintenance, or when the engine fails: each says
// why, nothing is half-written, and only the failure is logged.
TEST_F(BatchesTest, EachEndingOfAWriteIsToldAndLeavesNothingWritten)
{
    // Captures the diagnostics log in DataDir so that the failures written to it can be counted
    // and searched.
    testsupport::DiagnosticsLog log(DataDir);
    BatchInfo stored = batch("GT", "S1");
    ASSERT_EQ(SaveBatch(stored, true, "Adding Batch"), BatchSaveResult::Saved);
    const int logs = count("userlog");

    SaveResult duplicate;
    BatchInfo again = batch("GT", "S1");
    // The optional SaveResult reports a duplicate as Refused, with the same message CheckBatchId
    // gives, and the batch keeps record 0.
    EXPECT_EQ(SaveBatch(again, true, "Adding Batch", &duplicate), BatchSaveResult::Duplicate);
    EXPECT_EQ(duplicate.outcome, SaveOutcome::Refused);
    EXPECT_EQ(duplicate.message, "Duplicate batch ID found");
    EXPECT_EQ(again.record, 0);

    // Each stop case blocks inserts, updates and deletes on batch only while the inner block
    // lasts. Every write under it must report that case's outcome and message. Afterwards the
    // table, the stored lock flag and the log count are unchanged.
    for (const testsupport::SaveStop& c : testsupport::saveStops()) {
        SCOPED_TRACE(c.name);
        SaveResult added, deleted, locked;
        BatchInfo fresh = batch("GT", "S2");
        {
            testsupport::StoppedSaves stop(c, DataDir, conn(), "batch", {"insert", "update", "delete"});
            EXPECT_EQ(SaveBatch(fresh, true, "Adding Batch", &added), BatchSaveResult::Failed);
            EXPECT_FALSE(DeleteBatch(stored, &deleted));
            EXPECT_FALSE(ToggleBatchFlag(stored, BatchFlag::Locked, false, &locked));
        }
        for (const SaveResult& r : {added, deleted, locked}) {
            EXPECT_EQ(r.outcome, c.outcome);
            EXPECT_TRUE(r.message.contains(c.message)) << r.message.toStdString();
        }
        EXPECT_EQ(fresh.record, 0);
        EXPECT_EQ(count("batch"), 1);
        EXPECT_FALSE(ReadBatch(stored.record).locked);
        EXPECT_EQ(count("userlog"), logs);
    }
    EXPECT_EQ(log.entries(), 3);  // the failures of the three writes
    EXPECT_TRUE(log.text().contains("SaveBatch"));
    EXPECT_TRUE(log.text().contains("DeleteBatch"));
    EXPECT_TRUE(log.text().contains("ToggleBatchFlag"));
}

}  // namespace
