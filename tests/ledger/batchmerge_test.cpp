// The merge of a recurring GL batch, headless.

#include "ledger/batchmerge.h"
#include "tests/ledger/glfixture.h"
#include "tests/support/recordingsink.h"

namespace {

// Adds a recurring source batch, whose record is kept in recurring, to the batches and accounts
// that GLFixture provides.
class BatchMerge : public GLFixture {
protected:
    // A recurring batch of four journals: two plain lines; a debit with GST
    // against its gross credit; a receipt-like journal applying 50.00 to
    // INV-9; one without lines.
    void SetUp() override
    {
        GLFixture::SetUp();
        recurring = addBatch("R");
        sql("update batch set recurring=True where record=:r", {{"r", recurring}});
        // Saves one journal into the recurring batch. A fatal assertion inside this lambda returns
        // only from the lambda, not from SetUp.
        auto save = [this](QList<GLTranLine> lines, QList<GLApplication> apps = {}) {
            GLTranSave s = journal(lines);
            s.header.batchrecno = recurring;
            s.debtorApps = apps;
            ASSERT_TRUE(SaveGLTransaction(s).ok);
        };
        save({line(rent, 10, 0), line(bank, 0, 10)});
        GLTranLine withGst = line(rent, 100, 0);
        // A debit of 100.00 carrying 6.00 GST, balanced by a credit of the gross 106.00.
        withGst.taxrecno = tx;
        withGst.taxdebit = 6;
        save({withGst, line(bank, 0, 106)});
        GLApplication a;
        // The application names the debtors line by the same -2 that is passed to that line.
        a.gltranrecno2 = -2;
        a.arprecno = debtor;
        a.invref = "INV-9";
        a.invdate = QDate(2024, 3, 1);
        a.invamt = 100;
        a.amt = -50;
        save({line(bank, 50, 0, -1), line(debtors, 0, 50, -2)}, {a});
        // Inserted directly, without any gltran2 lines. "desc" is quoted because it is an SQL
        // keyword.
        sql("insert into gltran (trantype, tranno, \"desc\", batchrecno) values ('1', 'EMPTY', 'No lines', :b)",
            {{"b", recurring}});
        // nextjvno points at 5 while JV00005 already exists in batch2; the copies come out
        // numbered from JV00006.
        sql("update prefer set nextjvno=5");
        sql("insert into gltran (trantype, tranno, batchrecno) values ('1', 'JV00005', :b)", {{"b", batch2}});
    }

    // Snapshot of the source headers, every journal line and every application, used for
    // before-and-after comparisons.
    QStringList sourceRows()
    {
        return rowsText("select * from gltran where batchrecno=:b order by record", {{"b", recurring}}) +
               rowsText("select * from gltran2 order by record") + rowsText("select * from arpgl order by record");
    }

    int recurring = 0;
};

TEST_F(BatchMerge, CopiesEveryTransactionWithLinesIntoTheTarget)
{
    // Before the merge, 50.00 of INV-9 is still open.
    ASSERT_DOUBLE_EQ(invoiceLeft(), 50.0);
    const int sourceLines = count("gltran2");
    const QStringList before = rowsText("select * from gltran where batchrecno=:b order by record", {{"b", recurring}});

    testsupport::RecordingSink progress;
    // Four progress steps, one per source transaction, even though only three of them have lines.
    const MergeResult r = MergeRecurringBatch(ReadBatch(recurring), ReadBatch(batch2), QDate(2024, 5, 31), progress);
    ASSERT_TRUE(r.ok);
    // The gauge counts the one without lines too.
    EXPECT_EQ(progress.seen,
              (QStringList{"Selecting...", "0/4", "Merging...", "1/4", "2/4", "3/4", "4/4", "4/4", "Completed"}));
    EXPECT_EQ(MergeSuccessMessage(r),
              "3 transactions merged successfully\nCAUTION: Debtor/Creditor related transactions merged. Please "
              "review transactions to make changes to relevant fields.");
    // Three copies, dated on the merge date: JV00005 is taken, so numbering runs 6, 7 and 8, and
    // nextjvno ends at 9.
    EXPECT_EQ(rowsText("select tranno, trandate from gltran where batchrecno=:b and tranno<>'JV00005' order by record",
                       {{"b", batch2}}),
              QStringList({"JV00006|2024-05-31", "JV00007|2024-05-31", "JV00008|2024-05-31"}));
    EXPECT_EQ(scalar("select nextjvno from prefer").toInt(), 9);

    // The GST journal's copy balances with its GST row.
    const int t2 = scalar("select record from gltran where tranno='JV00007'").toInt();
    // Three ledger rows balance: the debits 100 + 6 equal the credit of 106.
    EXPECT_EQ(rowsText("select glrecno, debit, credit, taxrecno from gledger where tranrecno=:r order by record",
                       {{"r", t2}}),
              QStringList({QString("%1|100|0|%2").arg(rent).arg(tx), QString("%1|6|0|%2").arg(gst).arg(tx),
                           QString("%1|0|106|0").arg(bank)}));
    EXPECT_EQ(rowsText("select taxrecno, taxdebit from gltran2 where gltranrecno=:r and debit>0", {{"r", t2}}),
              QStringList{QString("%1|6").arg(tx)});

    // The application's party row is copied for the merge date and number.
    const int t3 = scalar("select record from gltran where tranno='JV00008'").toInt();
    // The copy's party row carries the merge date, the new number as ref, batchno 0 and the target
    // batch.
    EXPECT_EQ(rowsText("select trandate, ref, batchno, batchrecno, debit from arledger where tranrecno=:r and "
                       "trantype='GLTRAN'",
                       {{"r", t3}}),
              QStringList{QString("2024-05-31|JV00008|0|%1|-50").arg(batch2)});
    // Two applications: the source's and the copy's.
    EXPECT_EQ(count("arpgl"), 2);
    // The copy applies another 50.00, so 50 - 50 leaves nothing open on INV-9.
    EXPECT_DOUBLE_EQ(invoiceLeft(), 0.0);

    // The source is as it was.
    EXPECT_EQ(rowsText("select * from gltran where batchrecno=:b order by record", {{"b", recurring}}), before);
    // Six new lines: three copies of two lines each.
    EXPECT_EQ(count("gltran2"), sourceLines + 6);
    // One log row records the merge, with the source batch ID in the remarks.
    EXPECT_EQ(scalar("select module || ' ' || action || ' ' || remarks from userlog order by record desc").toString(),
              "Merge Batch MERGE R, Batch R");
}

TEST_F(BatchMerge, AFailureLeavesEveryTableAsItWas)
{
    const QStringList before = sourceRows();
    const int gl = count("gledger");
    const int logs = count("userlog");
    const int party = count("arledger");
    // The last insert of the merge: the party row of the application's copy.
    native("create trigger fail_party before insert on arledger when new.batchno=0 and new.ref='JV00008' begin "
           "select raise(abort, 'forced failure'); end;");
    // Called without a progress sink.
    const MergeResult r = MergeRecurringBatch(ReadBatch(recurring), ReadBatch(batch2), QDate(2024, 5, 31));
    EXPECT_FALSE(r.ok);
    // The engine's abort text is passed back as the failure message.
    EXPECT_EQ(r.outcome.outcome, SaveOutcome::Failed);
    EXPECT_EQ(r.outcome.message, "forced failure");
    EXPECT_EQ(sourceRows(), before);
    EXPECT_EQ(count("gledger"), gl);
    EXPECT_EQ(count("arledger"), party);
    EXPECT_EQ(count("userlog"), logs);
    // The numbering is rolled back too, so nextjvno is still 5.
    EXPECT_EQ(scalar("select nextjvno from prefer").toInt(), 5);
    EXPECT_EQ(scalar("select count(*) from gltran where batchrecno=:b", {{"b", batch2}}).toInt(), 1);
    EXPECT_DOUBLE_EQ(invoiceLeft(), 50.0);
}

// The copies would be dated in a GST-locked period or a closed year: the
// merge is refused and writes nothing.
TEST_F(BatchMerge, AMergeDatedInAShutPeriodIsRefused)
{
    const QStringList before = sourceRows();
    const int gl = count("gledger");
    const int logs = count("userlog");
    // A GST lock date equal to the merge date refuses the merge, so the locked day itself counts
    // as shut.
    Settings[slot::GstLockOn] = true;
    Settings[slot::GstLockDate] = QDate(2024, 5, 31);
    MergeResult r = MergeRecurringBatch(ReadBatch(recurring), ReadBatch(batch2), QDate(2024, 5, 31));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.outcome.outcome, SaveOutcome::Refused);
    EXPECT_EQ(r.outcome.message, "Date must be after the last GST ending tax period of 31/05/2024");
    Settings[slot::GstLockOn] = false;
    // A year closed on 31/05/2024 makes 01/06/2024 the earliest allowed date.
    sql("insert into glclose (closedate, keepdata) values ('2024-05-31', False)");
    r = MergeRecurringBatch(ReadBatch(recurring), ReadBatch(batch2), QDate(2024, 5, 31));
    EXPECT_EQ(r.outcome.outcome, SaveOutcome::Refused);
    EXPECT_EQ(r.outcome.message, "Date cannot be earlier than 01/06/2024");
    EXPECT_EQ(sourceRows(), before);
    EXPECT_EQ(count("gledger"), gl);
    EXPECT_EQ(count("userlog"), logs);
    EXPECT_EQ(scalar("select count(*) from gltran where batchrecno=:b", {{"b", batch2}}).toInt(), 1);
}

TEST_F(BatchMerge, EntryChecksAndCounts)
{
    // The entry checks refuse, in turn, a locked source, a non-recurring source and a source owned
    // by another user; a user with override gets past the owner check.
    BatchInfo b = ReadBatch(recurring);
    EXPECT_TRUE(CheckMergeSource(b).message.isEmpty());
    b.locked = true;
    EXPECT_EQ(CheckMergeSource(b).message, "A locked batch cannot be used for merging recurring into other transactions");
    const BatchInfo normal = ReadBatch(batch1);
    EXPECT_EQ(CheckMergeSource(normal).message,
              "A normal batch cannot be used for merging recurring into other transactions");
    b = ReadBatch(recurring);
    b.userrecno = CurrentUserRecNo + 1;
    EXPECT_EQ(CheckMergeSource(b).message,
              "Only the user in-charge of this batch or a user with override permission can merge this batch");
    CurrentUserOverride = true;
    EXPECT_TRUE(CheckMergeSource(b).message.isEmpty());
    const int empty = addBatch("E");
    sql("update batch set recurring=True where record=:r", {{"r", empty}});
    // A recurring batch without transactions is refused, and its refusal is marked as an error.
    const MergeRefusal none = CheckMergeSource(ReadBatch(empty));
    EXPECT_EQ(none.message, "There are no records in this batch");
    EXPECT_TRUE(none.error);

    // The message uses "transaction" for 1 and "transactions" otherwise; a default MergeResult
    // reports 0.
    MergeResult one;
    one.merged = 1;
    EXPECT_EQ(MergeSuccessMessage(one), "1 transaction merged successfully");
    MergeResult zero;
    EXPECT_EQ(MergeSuccessMessage(zero), "0 transactions merged successfully");
}

}  // namespace
