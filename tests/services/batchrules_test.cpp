// The batch rules the managers share: selection, access, lock, current batch,
// target checks.

#include "core/globals.h"
#include "services/batchrules.h"
#include "tests/support/companyfixture.h"

namespace {

// Emptying the batch table leaves only the batches each test adds, so the expected lists and first
// batches are exact.
class BatchRulesTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        sql("delete from batch");
    }

    // The default allowed text "_" is the empty list, as AllowedUsersText({}) shows; every batch
    // spans all of 2024.
    int addBatch(const QString& module, const QString& id, bool locked = false, bool hide = false, int owner = 1,
                 const QString& allowed = QStringLiteral("_"))
    {
        sql("insert into batch (batchid, batchno, module, userrecno, startdate, enddate, locked, description, "
            "recurring, allowedusers, hide) values (:id, 0, :m, :u, :s, :e, :l, :d, False, :a, :h)",
            {{"id", id},
             {"m", module},
             {"u", owner},
             {"s", QDate(2024, 1, 1)},
             {"e", QDate(2024, 12, 31)},
             {"l", locked},
             {"d", "Batch " + id},
             {"a", allowed},
             {"h", hide}});
        return scalar("select max(record) from batch").toInt();
    }

    // The override flag lets a user open any batch; the record is looked up by the unique name
    // just inserted.
    int addUser(const QString& name, bool override)
    {
        sql("insert into mnpsmain (name, realname, override) values (:n, :n, :o)", {{"n", name}, {"o", override}});
        return scalar("select record from mnpsmain where name=:n", {{"n", name}}).toInt();
    }
};

QStringList idsOf(const QList<BatchInfo>& list)
{
    QStringList ids;
    for (const BatchInfo& b : list) ids << b.batchid;
    return ids;
}

TEST_F(BatchRulesTest, SelectionLeavesOutReservedAndHiddenBatchesAndOtherModules)
{
    addBatch("GT", "B");
    addBatch("GT", "!!TEMP");
    addBatch("GT", "A");
    addBatch("GT", "H", false, true);
    addBatch("GT", "L", true);
    addBatch("DI", "0");

    // Locked batches stay selectable; the hidden one, the "!!" one and the other module's are left
    // out, and the rest come sorted by ID.
    EXPECT_EQ(idsOf(SelectableBatches("GT")), QStringList({"A", "B", "L"}));
    // With batch processing off a module works with its first batch by ID;
    // the program's own "!!" batches are never that batch.
    EXPECT_EQ(FirstBatchOfModule("GT").batchid, "A");
    EXPECT_EQ(FirstBatchOfModule("DI").batchid, "0");
    // A module with no batch gives an empty BatchInfo with record 0.
    EXPECT_EQ(FirstBatchOfModule("SA").record, 0);
    EXPECT_TRUE(IsReservedBatchId("!!X"));
    EXPECT_FALSE(IsReservedBatchId("!X!"));
}

// The owner, a user with override and a listed user may open the batch; anyone else is refused.
TEST_F(BatchRulesTest, WhoMayOpenABatch)
{
    const int owner = addUser("own", false);
    const int boss = addUser("boss", true);
    const int listed = addUser("listed", false);
    const int other = addUser("other", false);
    // "_13_" must not admit user 1 or 3: the record counts between underscores.
    const int batch = addBatch("GT", "1", false, false, owner, "_" + QString::number(listed) + "_99" + "_");
    const BatchInfo b = ReadBatch(batch);

    struct Case {
        int user;
        bool mayOpen;
    };
    for (const Case& c : {Case{owner, true}, Case{boss, true}, Case{listed, true}, Case{other, false}}) {
        CurrentUserRecNo = c.user;
        EXPECT_EQ(MayOpenBatch(b), c.mayOpen) << c.user;
    }
    EXPECT_FALSE(IsAllowedUser("_13_", 1));
    EXPECT_FALSE(IsAllowedUser("_13_", 3));
    EXPECT_TRUE(IsAllowedUser("_1_13_", 13));
    EXPECT_EQ(AllowedUsersText({}), "_");
    EXPECT_EQ(AllowedUsersText({1, 3, 7}), "_1_3_7_");
    EXPECT_EQ(BatchAccessRefusedMessage(),
              "This batch can only be accessed by authorised users or a user with override status");
}

TEST_F(BatchRulesTest, CurrentBatchSlotsAndTheLockRule)
{
    const BatchInfo b = ReadBatch(addBatch("GT", "X", true));
    // Setting copies the batch into the settings slots; the lock is kept as the text "True" or
    // "False".
    SetCurrentBatch(b);
    EXPECT_EQ(Settings[slot::BatchId].toString(), "X");
    EXPECT_EQ(Settings[slot::BatchRecNo].toInt(), b.record);
    EXPECT_EQ(Settings[slot::BatchDescription].toString(), "Batch X");
    EXPECT_EQ(Settings[slot::BatchLocked].toString(), "True");
    EXPECT_EQ(Settings[slot::BatchDateFrom].toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(Settings[slot::BatchDateTo].toDate(), QDate(2024, 12, 31));
    EXPECT_TRUE(IsBatchChosen());
    ClearCurrentBatch();
    // Clearing only resets the record to NoBatchChosen, which is what IsBatchChosen checks.
    EXPECT_EQ(CurrentBatchRecNo(), NoBatchChosen);
    EXPECT_FALSE(IsBatchChosen());
    EXPECT_EQ(Settings[slot::BatchId].toString(), "X");  // only the record says "none"

    struct Case {
        bool batchesOn, locked, disables;
    };
    // The lock disables buttons only with batch processing on and the batch locked; with
    // processing off a lock has no effect.
    for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        Settings[slot::BatchesOn] = c.batchesOn;
        Settings[slot::BatchLocked] = c.locked ? "True" : "False";
        EXPECT_EQ(CurrentBatchLockDisablesButtons(), c.disables) << c.batchesOn << c.locked;
    }
}

TEST_F(BatchRulesTest, BatchDateRangeAppliesOnlyWithBatchProcessing)
{
    SetCurrentBatch(ReadBatch(addBatch("GT", "1")));
    QString msg;
    Settings[slot::BatchesOn] = true;
    // The range includes its last day; the message shows both ends as day/month/year.
    EXPECT_TRUE(ValidateBatchDate(msg, QDate(2024, 12, 31)));
    EXPECT_TRUE(msg.isEmpty());
    EXPECT_FALSE(ValidateBatchDate(msg, QDate(2025, 1, 1)));
    EXPECT_EQ(msg, "Date is not within the batch's date range of 01/01/2024 to 31/12/2024");
    Settings[slot::BatchesOn] = false;
    // With batch processing off any date passes, even one outside the range.
    EXPECT_TRUE(ValidateBatchDate(msg, QDate(2025, 1, 1)));
}

// The checks run blank, same as source, not found, locked; the first failing one gives the
// message. Lookup is an exact match within the module, so quotes and "%" are plain text.
TEST_F(BatchRulesTest, TargetBatchChecksInOrder)
{
    addBatch("GT", "1");
    const int quoted = addBatch("GT", "O'K%");
    addBatch("GT", "LCK", true);
    addBatch("DI", "DI1");
    addBatch("GT", "OXK");  // what a "%" or "_" wildcard would find

    struct Case {
        const char* target;
        const char* message;
    };
    const Case cases[] = {
        {"", "Batch ID cannot be blank"},
        {"1", "The target batch ID cannot be the same as the source batch ID"},
        {"NONE", "Target batch ID not found"},
        {"DI1", "Target batch ID not found"},  // another module's batch
        {"O%", "Target batch ID not found"},   // no pattern matching
        {"LCK", "Target batch ID is locked"},
        {"O'K%", ""},
    };
    for (const Case& c : cases) {
        QString msg;
        BatchInfo target;
        // The target is filled only when the check passes; on any failure its record stays 0.
        EXPECT_EQ(CheckTargetBatch("GT", "1", c.target, msg, &target), QString(c.message).isEmpty()) << c.target;
        EXPECT_EQ(msg, c.message) << c.target;
        EXPECT_EQ(target.record, QString(c.message).isEmpty() ? quoted : 0) << c.target;
    }
    EXPECT_EQ(BatchDocumentTable("DN"), "consign");
    EXPECT_EQ(BatchListCode("GT"), 2008045);
    EXPECT_EQ(BatchListCode("SA"), 1001835);
}

}  // namespace
