// Posting to and reversing the debtors' and creditors' ledgers, and the open
// amount (`left`) of an invoice.

#include "services/arap_posting.h"
#include "tests/support/companyfixture.h"

#include "platform/db/error.h"

#include <QDate>

#include <thread>

namespace {

struct LedgerRow {
    QString trantype;
    double debit;
    double taxdebit;
    double left;
};

class ArApPostingTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        CurrentUserRecNo = 3;
    }

    static void post(const QString& ledger, int arp, const QDate& date, const QString& invref, double debit,
                     const QString& trantype, int tranrecno, double taxdebit = 0.0)
    {
        PostArApLedgerEntry({.arprecno = arp,
                             .trandate = date,
                             .invref = invref,
                             .ref = QStringLiteral("R-") + trantype,
                             .ckoref = QStringLiteral("CK"),
                             .discamt = 1.5,
                             .debit = debit,
                             .taxdebit = taxdebit,
                             .trantype = trantype,
                             .tranrecno = tranrecno,
                             .tranrecno2 = tranrecno,
                             .batchrecno = 9,
                             .ledger = ledger});
    }

    // The rows of one invoice in the order they were posted.
    QVector<LedgerRow> rows(const QString& table, int arp, const QString& invref)
    {
        QVector<LedgerRow> out;
        const db::Result r = sql(QStringLiteral("select trantype, debit, taxdebit, \"left\" from ") + table +
                                     QStringLiteral(" where arprecno=:a and invref=:i order by record"),
                                 {{"a", arp}, {"i", invref}});
        for (const db::Row& row : r.rows) {
            out.push_back({row.at(0).toString(), row.at(1).toDouble(), row.at(2).toDouble(), row.at(3).toDouble()});
        }
        return out;
    }

    QVector<double> lefts(const QString& table, int arp, const QString& invref)
    {
        QVector<double> out;
        for (const LedgerRow& r : rows(table, arp, invref)) out << r.left;
        return out;
    }

    static QDate d(int day, int month = 1) { return QDate(2024, month, day); }

    // Makes the engine refuse to write that open amount into arledger.
    void failWhenLeftBecomes(int amount)
    {
        native(QStringLiteral("drop trigger if exists failleft; create trigger failleft before update of "
                                   "\"left\" on arledger when new.\"left\"=%1 begin select raise(abort, "
                                   "'forced failure'); end;")
                        .arg(amount));
    }
};

TEST_F(ArApPostingTest, PostingWritesEveryFieldAndTheCurrentUser)
{
    PostArApLedgerEntry({.arprecno = 7,
                         .trandate = d(15),
                         .invref = "INV1",
                         .ref = "REF",
                         .ckoref = "CKO",
                         .discamt = 2.5,
                         .debit = 100.0,
                         .taxdebit = 6.0,
                         .trantype = "INV",
                         .tranrecno = 41,
                         .tranrecno2 = 42,
                         .ob = true,
                         .batchrecno = 9,
                         .ledger = "ar"});
    const char* columns = "select arprecno, trandate, invref, ref, ckoref, discamt, debit, taxdebit, trantype, "
                          "tranrecno, tranrecno2, userrecno, ob, batchrecno, \"left\" from arledger";
    const db::Result r = sql(columns);
    ASSERT_EQ(r.rows.size(), 1);
    const db::Row& row = r.rows.first();
    EXPECT_EQ(row.at(0).toInt(), 7);
    EXPECT_EQ(row.at(1).toString(), QStringLiteral("2024-01-15"));
    EXPECT_EQ(row.at(2).toString(), QStringLiteral("INV1"));
    EXPECT_EQ(row.at(3).toString(), QStringLiteral("REF"));
    EXPECT_EQ(row.at(4).toString(), QStringLiteral("CKO"));
    EXPECT_DOUBLE_EQ(row.at(5).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(row.at(6).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(row.at(7).toDouble(), 6.0);
    EXPECT_EQ(row.at(8).toString(), QStringLiteral("INV"));
    EXPECT_EQ(row.at(9).toInt(), 41);
    EXPECT_EQ(row.at(10).toInt(), 42);
    EXPECT_EQ(row.at(11).toInt(), 3);
    EXPECT_EQ(row.at(12).toInt(), 1);
    EXPECT_EQ(row.at(13).toInt(), 9);
    EXPECT_DOUBLE_EQ(row.at(14).toDouble(), 100.0);
    EXPECT_EQ(count("apledger"), 0);

    // The values in a list, in the order of the row's fields, write the same row.
    const db::Row viaStruct = row;
    sql("delete from arledger");
    PostArApLedgerEntry(QVariantList{7, d(15), "INV1", "REF", "CKO", 2.5, 100.0, 6.0, "INV", 41, 42, true, 9, "ar"});
    EXPECT_EQ(sql(columns).rows, QVector<db::Row>({viaStruct}));

    // Any ledger text but "ar" is the creditors' ledger.
    post("ap", 8, d(15), "PI1", -50.0, "APINV", 5);
    post("x", 8, d(16), "PI2", -20.0, "APINV", 6);
    EXPECT_EQ(count("apledger"), 2);
    EXPECT_EQ(lefts("apledger", 8, "PI1"), QVector<double>({-50.0}));
    EXPECT_EQ(lefts("apledger", 8, "PI2"), QVector<double>({-20.0}));

    // Too few values is an error, and nothing is written.
    EXPECT_THROW(PostArApLedgerEntry(QVariantList{8, d(15), "PI3"}), db::Error);
    EXPECT_EQ(count("apledger"), 2);
}

TEST_F(ArApPostingTest, OpenAmountLiesOnTheInvoiceRowOnly)
{
    post("ar", 1, d(10), "INV1", 100.00, "INV", 1);
    post("ar", 1, d(20), "INV1", -40.00, "RT", 2);
    EXPECT_EQ(lefts("arledger", 1, "INV1"), QVector<double>({60.0, 0.0}));

    // An exact settlement leaves nothing open on any row.
    post("ar", 1, d(25), "INV1", -60.00, "RT", 3);
    EXPECT_EQ(lefts("arledger", 1, "INV1"), QVector<double>({0.0, 0.0, 0.0}));

    // The same on the creditors' side, where the invoice is negative.
    post("ap", 1, d(10), "INV1", -100.00, "APINV", 1);
    post("ap", 1, d(20), "INV1", 40.00, "GLTRAN", 2);
    EXPECT_EQ(lefts("apledger", 1, "INV1"), QVector<double>({-60.0, 0.0}));
    // The other ledger and other parties are not touched.
    EXPECT_EQ(lefts("arledger", 1, "INV1"), QVector<double>({0.0, 0.0, 0.0}));
}

TEST_F(ArApPostingTest, SumsThatRoundToZeroCountAsSettled)
{
    // 100.004 is kept as 100.00, so the receipt settles it.
    post("ar", 1, d(10), "A", 100.004, "INV", 1);
    post("ar", 1, d(11), "A", -100.00, "RT", 2);
    EXPECT_EQ(lefts("arledger", 1, "A"), QVector<double>({0.0, 0.0}));

    // Amounts add as decimals: 0.10 + 0.20 - 0.30 leaves nothing, and
    // 0.10 + 0.20 leaves exactly 0.30.
    post("ar", 1, d(10), "B", 0.10, "INV", 3);
    post("ar", 1, d(11), "B", 0.20, "ARDN", 4);
    EXPECT_EQ(lefts("arledger", 1, "B"), QVector<double>({0.30, 0.0}));
    post("ar", 1, d(12), "B", -0.30, "ARCN", 5);
    EXPECT_EQ(lefts("arledger", 1, "B"), QVector<double>({0.0, 0.0, 0.0}));

    // Many small amounts add up without a stray cent.
    for (int i = 0; i < 30; ++i) post("ar", 2, d(1 + i % 28), "C", 0.07, "ARDN", 100 + i);
    const double open = sql("select sum(\"left\") from arledger where arprecno=2").rows.first().at(0).toDouble();
    EXPECT_DOUBLE_EQ(open, 2.10);
}

TEST_F(ArApPostingTest, WithoutAnInvoiceRowTheOpenAmountGoesToTheFirstRowByDate)
{
    // A credit note posted before its invoice: its own (negative) row is not a
    // signed row of the debtors' ledger, so the first row by date takes it.
    post("ar", 1, d(5), "INV9", -30.00, "ARCN", 1);
    EXPECT_EQ(lefts("arledger", 1, "INV9"), QVector<double>({-30.0}));

    // Two debit notes, the later one posted first: the earliest positive row
    // takes the open amount.
    post("ar", 1, d(20), "INV9", 50.00, "ARDN", 2);
    post("ar", 1, d(15), "INV9", 20.00, "ARDN", 3);
    EXPECT_EQ(lefts("arledger", 1, "INV9"), QVector<double>({0.0, 0.0, 40.0}));

    // Once the invoice row is there it holds the open amount, though it is
    // the latest row.
    post("ar", 1, d(25), "INV9", 100.00, "INV", 4);
    EXPECT_EQ(lefts("arledger", 1, "INV9"), QVector<double>({0.0, 0.0, 0.0, 140.0}));

    // Creditors' ledger: a debit note (positive) alone, then a negative
    // credit note, which is a signed row there.
    post("ap", 1, d(5), "P1", 10.00, "APDN", 5);
    post("ap", 1, d(6), "P1", -70.00, "APCN", 6);
    EXPECT_EQ(lefts("apledger", 1, "P1"), QVector<double>({0.0, -60.0}));
    // Only "APINV" marks the creditors' invoice row; a type merely containing
    // "INV" does not.
    post("ap", 1, d(7), "P1", -5.00, "WCINV", 7);
    EXPECT_EQ(lefts("apledger", 1, "P1"), QVector<double>({0.0, -65.0, 0.0}));
    post("ap", 1, d(8), "P1", -100.00, "APINV", 8);
    EXPECT_EQ(lefts("apledger", 1, "P1"), QVector<double>({0.0, 0.0, 0.0, -165.0}));
}

TEST_F(ArApPostingTest, RecalcInvoiceBalanceRepairsAStaleOpenAmount)
{
    post("ar", 1, d(10), "INV1", 100.00, "INV", 1);
    post("ar", 1, d(20), "INV1", -40.00, "RT", 2);
    sql("update arledger set \"left\"=5 where arprecno=1");
    RecalcInvoiceBalance(1, "INV1", "ar");
    EXPECT_EQ(lefts("arledger", 1, "INV1"), QVector<double>({60.0, 0.0}));
    // Any text but "ap" is the debtors' ledger.
    sql("update arledger set \"left\"=5 where arprecno=1");
    RecalcInvoiceBalance(1, "INV1", "");
    EXPECT_EQ(lefts("arledger", 1, "INV1"), QVector<double>({60.0, 0.0}));
    // An invoice reference holding a quote is a value, not SQL.
    post("ar", 1, d(10), "O'BRIEN", 12.00, "INV", 3);
    RecalcInvoiceBalance(1, "O'BRIEN", "ar");
    EXPECT_EQ(lefts("arledger", 1, "O'BRIEN"), QVector<double>({12.0}));
}

TEST_F(ArApPostingTest, CancellingZeroesTheSourceRowsAndDeletingRemovesThem)
{
    post("ar", 1, d(10), "INV1", 100.00, "INV", 11, 6.00);
    post("ar", 1, d(10), "INV2", 50.00, "INV", 12);
    // One receipt paying both invoices.
    post("ar", 1, d(20), "INV1", -40.00, "RT", 21);
    post("ar", 1, d(20), "INV2", -50.00, "RT", 21);
    EXPECT_EQ(lefts("arledger", 1, "INV2"), QVector<double>({0.0, 0.0}));

    // Cancelling the receipt keeps its rows at 0.00 (discount and references
    // stay) and both invoices are open again.
    ReverseArApLedgerEntries({"RT", 21, 0, false});
    EXPECT_EQ(count("arledger"), 4);
    EXPECT_EQ(lefts("arledger", 1, "INV1"), QVector<double>({100.0, 0.0}));
    EXPECT_EQ(lefts("arledger", 1, "INV2"), QVector<double>({50.0, 0.0}));
    EXPECT_DOUBLE_EQ(scalar("select discamt from arledger where trantype='RT' and invref='INV1'").toDouble(), 1.5);
    EXPECT_EQ(scalar("select ref from arledger where trantype='RT' and invref='INV1'").toString(),
              QStringLiteral("R-RT"));

    // Cancelling an invoice zeroes debit, tax and open amount.
    post("ar", 1, d(21), "INV1", -30.00, "RT", 22);
    ReverseArApLedgerEntries({"INV", 11, 0, false});
    const QVector<LedgerRow> inv1 = rows("arledger", 1, "INV1");
    ASSERT_EQ(inv1.size(), 3);
    EXPECT_EQ(inv1[0].debit, 0.0);
    EXPECT_EQ(inv1[0].taxdebit, 0.0);
    // The receipt still counts against the (now empty) invoice.
    EXPECT_EQ(lefts("arledger", 1, "INV1"), QVector<double>({-30.0, 0.0, 0.0}));

    // Deleting removes the rows; the receipt row then holds the open amount.
    // The zeroed receipt is now the first row by date.
    ReverseArApLedgerEntries({"INV", 11, 0, true});
    EXPECT_EQ(lefts("arledger", 1, "INV1"), QVector<double>({-30.0, 0.0}));
    EXPECT_EQ(count("arledger"), 4);
    // Nothing to reverse is no error.
    ReverseArApLedgerEntries({"INV", 999, 0, true});
    EXPECT_EQ(count("arledger"), 4);
}

TEST_F(ArApPostingTest, ReversalTakesRowsFromTheLedgerTheyWerePostedTo)
{
    // Opening balances and GL transactions post to either ledger.
    post("ar", 1, d(1), "OB1", 80.00, "OB", 77);
    post("ap", 1, d(1), "OB1", -80.00, "OB", 77);
    post("ar", 2, d(1), "INV5", 90.00, "INV", 5);
    post("ar", 2, d(2), "INV5", -90.00, "GLTRAN", 78);
    EXPECT_EQ(lefts("arledger", 2, "INV5"), QVector<double>({0.0, 0.0}));

    ReverseArApLedgerEntries({"GLTRAN", 78, 0, true});
    EXPECT_EQ(lefts("arledger", 2, "INV5"), QVector<double>({90.0}));

    ReverseArApLedgerEntries({"OB", 77, 0, false});
    EXPECT_EQ(rows("arledger", 1, "OB1").first().debit, 0.0);
    EXPECT_EQ(rows("apledger", 1, "OB1").first().debit, 0.0);

    // A debtors' code never reaches the creditors' ledger.
    post("ap", 3, d(1), "X", -10.00, "INV", 5);
    ReverseArApLedgerEntries({"INV", 5, 0, true});
    EXPECT_EQ(count("apledger"), 2);
    EXPECT_TRUE(rows("arledger", 2, "INV5").isEmpty());
}

TEST_F(ArApPostingTest, DuringARebuildPostingsLeaveTheOpenAmountAlone)
{
    Settings[slot::RebuildRunning] = true;
    post("ar", 1, d(10), "INV1", 100.00, "INV", 1);
    post("ar", 1, d(20), "INV1", -40.00, "RT", 2);
    EXPECT_EQ(lefts("arledger", 1, "INV1"), QVector<double>({0.0, 0.0}));
    Settings[slot::RebuildRunning] = false;
    RecalcInvoiceBalance(1, "INV1", "ar");
    EXPECT_EQ(lefts("arledger", 1, "INV1"), QVector<double>({60.0, 0.0}));
}

TEST_F(ArApPostingTest, AFailingStepUndoesThePostingAndReachesTheCaller)
{
    post("ar", 1, d(10), "INV1", 100.00, "INV", 1);
    // The open-amount update fails when it would write 60.00.
    failWhenLeftBecomes(60);

    // On its own: the row the failing posting inserted is gone again.
    EXPECT_THROW(post("ar", 1, d(20), "INV1", -40.00, "RT", 2), db::Error);
    EXPECT_EQ(lefts("arledger", 1, "INV1"), QVector<double>({100.0}));

    // Inside a caller's transaction: the error reaches the caller, whose
    // rollback takes its earlier work too.
    try {
        db::Transaction save(conn());
        post("ar", 2, d(10), "INV2", 70.00, "INV", 3);
        post("ar", 1, d(20), "INV1", -40.00, "RT", 2);
        save.commit();
        FAIL() << "the failure did not reach the caller";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("forced failure")) << e.message().toStdString();
    }
    EXPECT_EQ(count("arledger"), 1);

    // A failing reversal leaves the rows as they were.
    post("ar", 1, d(20), "INV1", -30.00, "RT", 4);
    failWhenLeftBecomes(100);
    EXPECT_THROW(ReverseArApLedgerEntries({"RT", 4, 0, true}), db::Error);
    EXPECT_EQ(lefts("arledger", 1, "INV1"), QVector<double>({70.0, 0.0}));
}

TEST_F(ArApPostingTest, WorksFromAWorkerThreadsOwnConnection)
{
    post("ar", 1, d(10), "INV1", 100.00, "INV", 1);
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            post("ar", 1, d(20), "INV1", -25.00, "RT", 2);
            ReverseArApLedgerEntries({"RT", 2, 0, false});
            post("ar", 1, d(21), "INV1", -35.00, "RT", 3);
        } catch (...) {
            failure = std::current_exception();
        }
        db::Session::closeAll();
    });
    worker.join();
    ASSERT_FALSE(failure);
    EXPECT_EQ(lefts("arledger", 1, "INV1"), QVector<double>({65.0, 0.0, 0.0}));
}

}  // namespace
