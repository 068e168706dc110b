// The open-invoice selection of a GL line's invoice applications, its
// ticking rules and the automatic application of the remainder.

#include "documents/invoiceapplications.h"
#include "tests/support/companyfixture.h"
#include "tests/support/recordingsink.h"

#include <gtest/gtest.h>

namespace {
// Builds an open invoice with the given reference and balance, dated 5 Jan 2026, with all other
// fields left at their defaults.
OpenInvoice inv(const char* ref, double bal)
{
    OpenInvoice r;
    r.invref = QString::fromUtf8(ref);
    r.bal = bal;
    r.trandate = QDate(2026, 1, 5);
    return r;
}
}  // namespace

// Each case gives the side, the amount left to apply and the invoice balances, then the expected
// pays, ticks, selected total and return value.
TEST(AutoApply, TheFourCasesAsTheyPayInvoices)
{
    struct Case {
        const char* name;
        bool debtor;
        double remaining;
        QVector<double> balances;
        QVector<double> pays;      // expected pay of each row (0 when not ticked)
        QVector<bool> ticked;
        double selected;
        bool any;
    };
    // A debtor receipt pays positive balances with the opposite sign, oldest rows first, until the
    // remainder runs out; a creditor's positive remainder pays negative balances; a debtor refund
    // can only take a credit note; the cents case checks that -0.10 and -0.20 add up to exactly
    // -0.30.
    const QVector<Case> cases{
        {"receipt over two invoices", true, -500.00, {300.00, 400.00, 50.00}, {-300.00, -200.00, 0}, {true, true, false}, -500.00, true},
        {"receipt within one invoice", true, -500.00, {800.00}, {-500.00}, {true}, -500.00, true},
        {"receipt larger than the invoices", true, -500.00, {100.00, 150.00}, {-100.00, -150.00}, {true, true}, -250.00, true},
        {"creditor payment", false, 250.00, {-100.00, -400.00}, {100.00, 150.00}, {true, true}, 250.00, true},
        {"debtor refund finds nothing", true, 100.00, {300.00, 400.00}, {0, 0}, {false, false}, 0.00, false},
        {"debtor refund against a credit note", true, 100.00, {-30.00, 400.00}, {30.00, 0}, {true, false}, 30.00, true},
        {"cents added exactly", true, -0.30, {0.10, 0.20}, {-0.10, -0.20}, {true, true}, -0.30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVector<OpenInvoice> rows;
        // References A001, A002 and so on are built by appending a digit character to "A00".
        for (int i = 0; i < c.balances.size(); ++i) rows.append(inv(QByteArray("A00").append(char('1' + i)).constData(), c.balances[i]));
        // The 99.0 sentinel shows that selected is overwritten, even in the refund case where
        // nothing is ticked and 0 is expected.
        double selected = 99.0;
        EXPECT_EQ(AutoApplyInvoices(rows, c.remaining, c.debtor, selected), c.any);
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].selected, c.ticked[i]) << i;
            if (c.ticked[i]) {
                EXPECT_DOUBLE_EQ(rows[i].pay, c.pays[i]) << i;
            }
        }
        EXPECT_DOUBLE_EQ(selected, c.selected);
    }
}

// A zero remainder returns false and leaves the ticks, the amounts and the selected total as they
// were.
TEST(AutoApply, NothingToApplyTouchesNothing)
{
    QVector<OpenInvoice> rows{inv("A001", 300.0)};
    rows[0].selected = true;
    rows[0].pay = -12.0;
    double selected = -12.0;
    EXPECT_FALSE(AutoApplyInvoices(rows, 0.0, true, selected));
    EXPECT_TRUE(rows[0].selected);
    EXPECT_DOUBLE_EQ(rows[0].pay, -12.0);
    EXPECT_DOUBLE_EQ(selected, -12.0);
}

TEST(InvoiceSelection, TickingTypingAndSelectAll)
{
    QVector<OpenInvoice> rows{inv("A001", 300.0), inv("A002", 400.0), inv("N1", 0.0)};
    // Row 2 stands for a typed invoice: no date, no balance, and an amount of its own, -20.00.
    rows[2].trandate = QDate();
    rows[2].typed = true;
    rows[2].pay = -20.0;
    double s = 0.0;
    TickInvoice(rows, 0, true, s);  // no amount yet: the whole balance, opposite sign
    EXPECT_DOUBLE_EQ(rows[0].pay, -300.0);
    EXPECT_DOUBLE_EQ(s, -300.0);
    TickInvoice(rows, 0, false, s);
    EXPECT_DOUBLE_EQ(rows[0].pay, 0.0);
    EXPECT_DOUBLE_EQ(s, 0.0);
    // Typing an amount ticks the row.
    TypeInvoiceAmount(rows, 1, -50.0, s);
    EXPECT_TRUE(rows[1].selected);
    EXPECT_DOUBLE_EQ(s, -70.0);  // every row's amount, the typed invoice's too
    TickInvoice(rows, 1, false, s);
    TickInvoice(rows, 1, true, s);  // its own amount was reset by unticking
    EXPECT_DOUBLE_EQ(rows[1].pay, -400.0);
    // Typing zero unticks the row.
    TypeInvoiceAmount(rows, 1, 0.0, s);
    EXPECT_FALSE(rows[1].selected);
    // Selecting all pays A001 -300.00 and A002 -400.00 and keeps the typed -20.00, for a total of
    // -720.00.
    SelectAllInvoices(rows, true, s);
    EXPECT_DOUBLE_EQ(rows[0].pay, -300.0);
    EXPECT_DOUBLE_EQ(rows[2].pay, -20.0);  // a row without a date keeps its amount
    EXPECT_DOUBLE_EQ(s, -720.0);
    // Unselecting all zeroes the dated rows; the undated row keeps its -20.00, yet the total and
    // SumSelected both come back as 0.
    SelectAllInvoices(rows, false, s);
    EXPECT_DOUBLE_EQ(rows[1].pay, 0.0);
    EXPECT_DOUBLE_EQ(rows[2].pay, -20.0);
    EXPECT_DOUBLE_EQ(s, 0.0);
    EXPECT_DOUBLE_EQ(SumSelected(rows), 0.0);
}

TEST(InvoiceSelection, TotalsText)
{
    ApplicationTotals t = ComputeApplicationTotals(-500.0, {});
    EXPECT_EQ(t.text, "Amount To Apply: -500.00, Amount Applied: 0.00, Remaining: -500.00");
    EXPECT_FALSE(t.balanced);
    // The amounts add up to exactly -1,500.00, so the result is balanced, and the text uses
    // thousands separators.
    t = ComputeApplicationTotals(-1500.0, {-1000.0, -250.10, -249.90});
    EXPECT_EQ(t.text, "Amount To Apply: -1,500.00, Amount Applied: -1,500.00, Remaining: 0.00");
    EXPECT_TRUE(t.balanced);
}

class OpenInvoicesTest : public CompanyFixture {
protected:
    // The ledger name is pasted into the SQL text, while all the values are bound parameters.
    void row(const char* ledger, int party, const char* invref, const char* type, const char* date, double debit)
    {
        sql(QString::fromUtf8("insert into %1 (arprecno, invref, trantype, trandate, debit) values (:p, :i, :t, :d, :a)")
                .arg(QString::fromUtf8(ledger)),
            {{"p", party}, {"i", QString::fromUtf8(invref)}, {"t", QString::fromUtf8(type)},
             {"d", QDate::fromString(QString::fromUtf8(date), Qt::ISODate)}, {"a", debit}});
    }
};

TEST_F(OpenInvoicesTest, OnlyOpenInvoicesDatedByTheirInvoiceRow)
{
    // B002: -50.00 + 120.00 = 70.00 open, dated by its INV row on 10 Feb rather than by the
    // earlier GLTRAN row.
    row("arledger", 1, "B002", "GLTRAN", "2026-01-02", -50.00);  // paid before it was posted
    row("arledger", 1, "B002", "INV", "2026-02-10", 120.00);
    // A001: 0.10 + 0.20 - 0.30 leaves nothing open, so it is not offered.
    row("arledger", 1, "A001", "INV", "2026-01-05", 0.10);
    row("arledger", 1, "A001", "INV", "2026-01-05", 0.20);
    row("arledger", 1, "A001", "RT", "2026-01-06", -0.30);  // paid to the cent
    row("arledger", 1, "C003", "OB", "2025-12-31", 75.00);  // no invoice row: first row's date
    row("arledger", 1, "C003", "RT", "2026-01-20", -5.00);
    row("arledger", 1, "D004", "ARCN", "2026-01-20", -5.00);  // a credit: not offered to a debtor
    row("arledger", 2, "E005", "INV", "2026-01-20", 10.00);  // another debtor
    row("apledger", 1, "P001", "APINV", "2026-03-01", -400.00);
    row("apledger", 1, "P002", "APINV", "2026-03-02", 10.00);

    // The build fills two named in-memory tables; the second holds the two offered rows until
    // DropSelectionTables removes it.
    const SelectionTables t{"seltest1.dat", "seltest2.dat"};
    testsupport::RecordingSink progress;
    QVector<OpenInvoice> rows = BuildOpenInvoiceSelection(1, true, t, progress);
    ASSERT_EQ(rows.size(), 2);
    // Two phase messages, then a count from 0/2 up to 2/2 as the rows are processed.
    EXPECT_EQ(progress.seen, (QStringList{"Extracting invoices...", "Processing invoices...", "0/2", "1/2", "2/2"}));
    EXPECT_EQ(rows[0].invref, "B002");
    EXPECT_DOUBLE_EQ(rows[0].bal, 70.00);
    EXPECT_EQ(rows[0].trandate, QDate(2026, 2, 10));
    EXPECT_EQ(rows[1].invref, "C003");
    EXPECT_DOUBLE_EQ(rows[1].bal, 70.00);
    EXPECT_EQ(rows[1].trandate, QDate(2025, 12, 31));
    EXPECT_EQ(scalar("select count(*) from \"\\memory\\seltest2\"").toInt(), 2);
    DropSelectionTables(t);
    EXPECT_THROW(scalar("select count(*) from \"\\memory\\seltest2\""), std::exception);

    // On the creditor side, P001's -400.00 is offered and P002's positive 10.00 is not; no
    // progress sink is passed.
    rows = BuildOpenInvoiceSelection(1, false, t);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].invref, "P001");
    EXPECT_DOUBLE_EQ(rows[0].bal, -400.00);
    DropSelectionTables(t);
}

TEST_F(OpenInvoicesTest, TypedInvoiceNumbers)
{
    row("arledger", 1, "A001", "INV", "2026-01-05", 10.00);
    // A blank number is refused; a number already in this debtor's ledger is refused; a number
    // held by another party or checked on the creditor side passes; a number in the given list of
    // typed numbers is also refused.
    EXPECT_EQ(CheckTypedInvoiceNumber("", 1, true, {}), "Invoice number cannot be blank");
    EXPECT_EQ(CheckTypedInvoiceNumber("A001", 1, true, {}), "Invoice number already present");
    EXPECT_EQ(CheckTypedInvoiceNumber("A001", 2, true, {}), QString());
    EXPECT_EQ(CheckTypedInvoiceNumber("A001", 1, false, {}), QString());
    EXPECT_EQ(CheckTypedInvoiceNumber("NEW1", 1, true, {"NEW1"}), "Invoice number already present");
    // Quotes and wildcards are only text.
    EXPECT_EQ(CheckTypedInvoiceNumber("A0' or '1'='1", 1, true, {}), QString());
    EXPECT_EQ(CheckTypedInvoiceNumber("A%", 1, true, {}), QString());
}
