// A seeded random series of GL transaction operations keeps the ledgers
// whole: every live transaction's GL rows balance, every cancelled one's
// are zero, and every invoice's open amount is the sum of its ledger rows.

#include "core/utils.h"
#include "ledger/batchmerge.h"
#include "tests/ledger/glfixture.h"

#include <random>

namespace {

class GLInvariants : public GLFixture {
protected:
    // For each gltran row, glTotals gives the debit and credit totals of its GL rows. A cancelled
    // transaction must total zero on both sides; a live one must balance once both sides are
    // rounded to cents. arledger is then grouped per debtor and invoice, and the summed debit must
    // equal the summed open amount. Each failure names the step, so the failing operation can be
    // found in the seeded series.
    void checkInvariants(int step)
    {
        for (const db::Row& t : sql("select record, cancelled from gltran").rows) {
            const auto [debit, credit] = glTotals(t.value(0).toInt());
            if (t.value(1).toBool()) {
                EXPECT_EQ(debit, 0.0) << "step " << step;
                EXPECT_EQ(credit, 0.0) << "step " << step;
            } else {
                // Both sides are rounded to two decimals first. This keeps float sums of many cent
                // amounts, such as 0.1 + 0.2 giving 0.30000000000000004, from failing a balance
                // that is whole in cents.
                EXPECT_DOUBLE_EQ(RoundDecimals(2, debit), RoundDecimals(2, credit))
                    << "step " << step << " transaction " << t.value(0).toInt();
            }
        }
        // "left" is quoted because LEFT is an SQL keyword.
        for (const db::Row& i : sql("select arprecno, invref, sum(debit), sum(\"left\") from arledger "
                                    "group by arprecno, invref")
                                    .rows) {
            EXPECT_DOUBLE_EQ(RoundDecimals(2, i.value(2).toDouble()), RoundDecimals(2, i.value(3).toDouble()))
                << "step " << step << " invoice " << i.value(1).toString().toStdString();
        }
    }
};

TEST_F(GLInvariants, ARandomSeriesKeepsTheLedgersWhole)
{
    // A fixed seed makes every run play the same series, so a failing step repeats on the next
    // run.
    std::mt19937 random(20240531);
    // pick(n) gives 0 to n-1 from the generator by modulo; for example pick(7) gives 0 to 6, and
    // pick(4) == 0 holds about one time in four.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // pick(20000) gives 0 to 19999, so amounts run from 0.01 to 200.00 in whole cents.
    auto amount = [&] { return (1 + pick(20000)) / 100.0; };
    for (const char* inv : {"INV-10", "INV-11"}) {
        // Two open invoices of 250 for the fixture's debtor give the random receipts something to
        // apply to.
        sql("insert into arledger (arprecno, trandate, invref, ref, debit, \"left\", trantype, tranrecno) "
            "values (:a, '2024-03-02', :i, :i, 250, 250, 'INV', 2)",
            {{"a", debtor}, {"i", inv}});
    }
    // Transactions land in this recurring batch one time in four, so the merge step has rows to
    // move.
    const int recurring = addBatch("R");
    sql("update batch set recurring=True where record=:r", {{"r", recurring}});

    auto randomTransaction = [&]() {
        const double a = amount();
        GLTranSave s;
        // Three kinds of transaction: a receipt applied to one of three invoice references; a rent
        // journal with GST whose bank credit covers amount plus tax; and a plain sales and bank
        // journal.
        switch (pick(3)) {
        case 0: {
            s = receipt(a);
            s.debtorApps.first().invref = QStringList({"INV-9", "INV-10", "INV-11"}).at(pick(3));
            break;
        }
        case 1: {
            GLTranLine l = line(rent, a, 0);
            l.taxrecno = tx;
            // With a = 12.34 the tax is 0.7404, rounded to 0.74, and the bank credit is 13.08, so
            // the two lines balance.
            l.taxdebit = RoundDecimals(2, a * 0.06);
            s = journal({l, line(bank, 0, RoundDecimals(2, a + l.taxdebit))});
            break;
        }
        default:
            s = journal({line(sales, 0, a), line(bank, a, 0)});
        }
        s.header.batchrecno = pick(4) == 0 ? recurring : batch1;
        return s;
    };
    auto anyTransaction = [&](const QString& where) {
        // The where text is pasted into the SQL, and ordering by record keeps the pick repeatable
        // under the fixed seed. A result of 0 means no row matched, and the callers then skip the
        // step.
        const db::Result r = sql("select record from gltran where " + where + " order by record");
        return r.rows.isEmpty() ? 0 : r.rows.at(pick(static_cast<int>(r.rows.size()))).value(0).toInt();
    };

    // Cases 0 and 1 both add, so an add is twice as likely as each other operation; case 6 alone
    // merges.
    for (int step = 0; step < 120; ++step) {
        switch (pick(7)) {
        case 0:
        case 1: {
            GLTranSave s = randomTransaction();
            ASSERT_TRUE(SaveGLTransaction(s).ok) << step;
            break;
        }
        case 2: {
            const int r = anyTransaction("not cancelled");
            if (r == 0) break;
            GLTranSave s = randomTransaction();
            // This saves over an existing row. The record, number and batch come from the stored
            // transaction, so the change replaces it in place instead of taking the random batch.
            s.adding = false;
            s.header.record = r;
            s.header.tranno = ReadGLTranStatus(r).tranno;
            s.header.batchrecno = ReadGLTranStatus(r).batchrecno;
            ASSERT_TRUE(SaveGLTransaction(s).ok) << step;
            break;
        }
        case 3: {
            const int r = anyTransaction("not cancelled");
            if (r) {
                ASSERT_TRUE(CancelGLTran(r)) << step;
            }
            break;
        }
        case 4: {
            // "1=1" lets cancelled transactions be deleted as well as live ones.
            const int r = anyTransaction("1=1");
            if (r) {
                ASSERT_TRUE(DeleteGLTransaction(r)) << step;
            }
            break;
        }
        case 5: {
            const int r = anyTransaction("batchrecno<>" + QString::number(recurring));
            if (r) {
                ASSERT_TRUE(TransferGLTran(r, pick(2) ? batch1 : batch2, "1", "2")) << step;
            }
            break;
        }
        default: {
            const MergeResult m = MergeRecurringBatch(ReadBatch(recurring), ReadBatch(batch2), QDate(2024, 6, 30));
            // A merge that reports noRecords passes, as well as one that succeeded.
            ASSERT_TRUE(m.ok || m.noRecords) << step;
        }
        }
        checkInvariants(step);
        // The series stops at the first failing step, so later steps don't pile up failures that
        // follow from it.
        if (HasFailure()) return;
    }
    EXPECT_GT(count("gltran"), 10);  // the series did work
}

}  // namespace
