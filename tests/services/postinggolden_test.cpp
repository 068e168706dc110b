// The rows that postings write, checked against golden files in
// tests/services/postings: each case posts a document or transaction on a
// new company and compares every ledger and stock-movement row it wrote.
// Posting tests of further documents add their cases to the table below.

#include "tests/support/companyfixture.h"
#include "tests/support/documentposting.h"
#include "tests/support/postingrows.h"

#include "core/dtamod.h"
#include "core/utils.h"
#include "platform/db/table.h"

#include <functional>

namespace {

using testsupport::Document;
using testsupport::DocumentLine;

// Posts each case's documents or stock adjustments on a new company and compares the rows written
// with the golden file named after the case. The Postings fixture seeds three stocked items and
// builds lines and documents. kCases pairs each golden file with a lambda that drives those
// helpers, and the parameterised test runs that lambda and then calls matchesPostingGolden. The
// account record numbers here are shared by every case, so the golden rows name the same accounts
// throughout.
constexpr int kSales = 41, kSales2 = 42, kPurchases = 51, kTax = 61, kDebtorsCtrl = 71, kCreditorsCtrl = 72;

struct PostingCase;

class Postings : public CompanyFixture, public ::testing::WithParamInterface<PostingCase> {
public:
    using CompanyFixture::conn;

    // The base fixture runs first so the connection and Settings exist before the user, the FIFO
    // cost method and the preference row are written; stockAdjustments overrides the method for
    // its own cases.
    void SetUp() override
    {
        CompanyFixture::SetUp();
        CurrentUserRecNo = 2;
        Settings[slot::StockCostMethod] = QStringLiteral("FIFO");
        sql("insert into prefer (rfshcost) values (False)");
        // Three items with 10 on hand in two cost layers.
        for (const char* code : {"BOLT", "NUT", "WASHER"}) {
            sql("insert into stokdat (code, name, qtyonhand, lot1, cost1, lot2, cost2) "
                "values (:c, :c, 10, 4, 1.20, 6, 1.50)",
                {{"c", QString::fromLatin1(code)}});
            items << scalar("select max(record) from stokdat").toInt();
        }
        dtaMod->tblStokdat.open();
    }

    // A line of Qty units of item Item at Unit, with 6 % tax when taxed.
    DocumentLine line(int item, double qty, double unit, bool taxed, int glrecno = kSales)
    {
        DocumentLine l;
        l.stkrecno = items.at(item);
        l.glrecno = glrecno;
        l.qty = qty;
        l.unitp = unit;
        // Tax is worked out on the rounded net: line(0, 2, 10.00, true) gives a net of 20.00, tax
        // of 1.20 and a total of 21.20.
        const double net = RoundDecimals(2, qty * unit);
        if (taxed) {
            l.taxrecno = 5;
            l.taxglrecno = kTax;
            l.taxamt = RoundDecimals(2, net * 0.06);
        }
        // An untaxed line never sets taxamt, so its total is the net plus whatever DocumentLine
        // holds there by default.
        l.total = net + l.taxamt;
        return l;
    }

    Document document(const char* trantype, int record, const char* number)
    {
        Document d;
        d.trantype = QString::fromLatin1(trantype);
        d.record = record;
        d.number = QString::fromLatin1(number);
        // The document's kind decides the party side: debtors documents get party record 3 and the
        // debtors control account, all others get record 8 and the creditors control account.
        const bool debtors = testsupport::isDebtorsKind(d.trantype);
        d.arprecno = debtors ? 3 : 8;
        d.party = debtors ? QStringLiteral("Kedai Runcit Ah Seng") : QStringLiteral("Syarikat Besi Maju");
        d.date = QDate(2024, 4, 2);
        d.ctrlrecno = debtors ? kDebtorsCtrl : kCreditorsCtrl;
        d.batchrecno = 4;
        return d;
    }

    // Invoice IV00001: two taxed lines on the sales account, one untaxed on
    // the second sales account.
    Document invoice()
    {
        Document d = document("INV", 1, "IV00001");
        // The lines use items 0, 1 and 2 in that order; only the third is untaxed and posted to
        // kSales2.
        d.lines << line(0, 2, 10.00, true) << line(1, 1.5, 4.35, true) << line(2, 1, 100.00, false, kSales2);
        return d;
    }

    void save(const Document& d)
    {
        // The document is posted inside one transaction that commits only after PostDocument
        // returns, so the golden comparison sees the whole posting or none of it.
        db::Transaction tx(conn());
        testsupport::PostDocument(d);
        tx.commit();
    }

    // A stock adjustment of one item, costed on the company's method.
    void adjust(const char* trantype, int record, int item, double qty, double unit)
    {
        db::Transaction tx(conn());
        // Only STADJINCQTY counts as a receipt; every other type is costed as an issue.
        const bool in = QLatin1String(trantype) == QLatin1String("STADJINCQTY");
        // The movement always records the quantity as qtyin with amtin equal to qty times unit;
        // the decreases in stockAdjustments pass a unit of 0, so their amtin is 0.
        PostStockMovement({.stkrecno = items.at(item),
                           .trandate = QDate(2024, 4, 3),
                           .ref = QStringLiteral("ADJ%1").arg(record),
                           .desc = QStringLiteral("Stock count"),
                           .qtyin = qty,
                           .unitamt = unit,
                           .amtin = RoundDecimals(2, qty * unit),
                           .trantype = QString::fromLatin1(trantype),
                           .tranrecno = record,
                           .tranrecno2 = 1});
        // A receipt is costed at the given unit; an issue passes only the quantity, leaving its
        // cost to the costing routine.
        if (in) {
            CostStockReceipt(items.at(item), qty, unit);
        } else {
            CostStockIssue(items.at(item), qty);
        }
        tx.commit();
    }

    // These are the record numbers of the seeded items, looked up by index in line() and adjust().
    QVector<int> items;
};

struct PostingCase {
    const char* name;   // the golden file, tests/services/postings/<name>.golden
    const char* title;  // its first line
    // Runs against the fixture; whatever rows it leaves are what the test compares.
    std::function<void(Postings&)> post;
};

// The method is set before any posting so all three adjustments use it: BOLT gains 5 at 2.00 to
// reach 15 on hand and then loses 8, while NUT loses 12, more than its 10 on hand.
void stockAdjustments(Postings& t, const char* method)
{
    Settings[slot::StockCostMethod] = QString::fromLatin1(method);
    t.adjust("STADJINCQTY", 1, 0, 5, 2.00);
    t.adjust("STADJDECQTY", 2, 0, 8, 0);
    t.adjust("STADJDECQTY", 3, 1, 12, 0);
}

const PostingCase kCases[] = {
    {"debtors_invoice", "A debtors' invoice of three lines, two taxed, over two sales accounts",
     [](Postings& t) { t.save(t.invoice()); }},
    {"debtors_invoice_saved_again", "The invoice saved again with one line fewer and a changed quantity",
     [](Postings& t) {
         Document d = t.invoice();
         t.save(d);
         d.lines.removeLast();
         d.lines[0] = t.line(0, 3, 10.00, true);
         t.save(d);
     }},
    {"debtors_invoice_cancelled", "The invoice cancelled: its rows stay with zero amounts and the stock is back",
     [](Postings& t) {
         t.save(t.invoice());
         db::Transaction tx(t.conn());
         // With false the invoice is cancelled rather than deleted, so, as the case title says,
         // its rows stay with zero amounts.
         testsupport::ReverseDocument(QStringLiteral("INV"), 1, false);
         tx.commit();
     }},
    {"debtors_invoice_deleted", "The invoice deleted: no rows stay and the stock is back",
     [](Postings& t) {
         t.save(t.invoice());
         db::Transaction tx(t.conn());
         // With true the invoice is deleted, and its rows are removed as well.
         testsupport::ReverseDocument(QStringLiteral("INV"), 1, true);
         tx.commit();
     }},
    {"debtors_credit_note", "The invoice and a credit note returning one of its lines' goods",
     [](Postings& t) {
         t.save(t.invoice());
         Document cn = t.document("ARCN", 2, "CN00001");
         DocumentLine l = t.line(0, 1, 10.00, true);
         // invno ties the credit line to the invoice whose goods it returns.
         l.invno = QStringLiteral("IV00001");
         cn.lines << l;
         t.save(cn);
     }},
    {"creditors_invoice", "A creditors' invoice receiving two items into the cost layers",
     [](Postings& t) {
         Document d = t.document("APINV", 5, "PI-7781");
         d.lines << t.line(0, 10, 1.75, true, kPurchases) << t.line(1, 4, 3.00, false, kPurchases);
         t.save(d);
     }},
    {"stock_adjustments_fifo", "Stock adjusted in and out, costed first in first out",
     [](Postings& t) { stockAdjustments(t, "FIFO"); }},
    {"stock_adjustments_lifo", "Stock adjusted in and out, costed last in first out",
     [](Postings& t) { stockAdjustments(t, "LIFO"); }},
    {"stock_adjustments_moving_average", "Stock adjusted in and out, costed at the moving average",
     [](Postings& t) { stockAdjustments(t, "MA"); }},
};

TEST_P(Postings, RowsMatchTheGoldenFile)
{
    // post runs on this fixture instance, so every case starts from the company that SetUp built.
    GetParam().post(*this);
    EXPECT_TRUE(testsupport::matchesPostingGolden(QString::fromLatin1(GetParam().name),
                                                  QString::fromLatin1(GetParam().title), conn()));
}

// Each case is named after its golden file, so these names must also be valid gtest parameter
// names.
INSTANTIATE_TEST_SUITE_P(Cases, Postings, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PostingCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
