// The rows that postings write, checked against golden files in
// tests/services/postings: each case saves documents or transactions through
// the program's own saves on a new company, the stock costs are refreshed,
// and every ledger and stock-movement row is compared with its file; then
// the ledgers are rebuilt and compared with the same file, so that what a
// save writes and what a rebuild writes again can never drift apart.
// Postings of further documents add their cases to the table below.

#include "tests/documents/docfixture.h"
#include "tests/ledger/glfixture.h"
#include "tests/support/postingrows.h"

#include "core/utils.h"
#include "documents/documentoperations.h"
#include "documents/stockadjustments.h"
#include "ledger/gltransactions.h"
#include "maintenance/rebuild.h"
#include "maintenance/stockrefresh.h"
#include "platform/ui/jobrunner.h"

#include <functional>

namespace {

using testsupport::glLine;

// Declared early because Postings names it as its parameter type before its members are given.
struct PostingCase;

// One fixture per golden case. The using-declarations lift DocFixture's helpers into public view
// so the case lambdas, which receive a Postings&, can call them.
class Postings : public DocFixture, public ::testing::WithParamInterface<PostingCase> {
public:
    using CompanyFixture::conn;
    using DocFixture::DCTRL;
    using DocFixture::G2;
    using DocFixture::PUR;
    using DocFixture::SR;
    using DocFixture::SRET;
    using DocFixture::TX;
    using DocFixture::debtor;
    using DocFixture::item1;
    using DocFixture::item2;
    using DocFixture::line;
    using DocFixture::request;
    using DocFixture::totals;

    // Every case starts from this state: three stock items, FIFO costing, and ledgers rebuilt so
    // that the opening stock is already posted.
    void SetUp() override
    {
        DocFixture::SetUp();
        Settings[slot::ScratchName1] = QStringLiteral("nc0001.dat");
        options.databaseName = QStringLiteral("MyData");
        sales2 = account("SALES2", "PL");
        bank = account("BANK");
        expenses = account("EXPENSES", "PL");
        item3 = stock("ITEM3", 100.00);
        // Each item starts with 10 on hand in two cost layers: opening stock
        // posted and costed as the company stands before the cases.
        sql("update stokdat set qtyonhand=0");
        // Example for each item: 4 at 1.20 gives netamt 4.80, and 6 at 1.50 gives netamt 9.00.
        // That makes 10 on hand in two cost layers.
        for (int item : {item1, item2, item3}) {
            for (const auto& [qty, cost] : {std::pair{4.0, 1.20}, std::pair{6.0, 1.50}}) {
                sql("insert into stokob (stkrecno, trandate, ref, qty, unitamt, netamt) values (:s, '2024-01-01', 'OB', "
                    ":q, :u, :n)",
                    {{"s", item}, {"q", qty}, {"u", cost}, {"n", RoundDecimals(2, qty * cost)}});
            }
        }
        method("FIFO");
        // Without this rebuild, the opening rows would have no ledger or movement rows, and each
        // golden file would begin from a different base.
        ASSERT_TRUE(rebuild());
    }

    // Writes the costing method both to the in-memory setting and to the prefer row, so code
    // reading either one sees the same method.
    void method(const char* m)
    {
        Settings[slot::StockCostMethod] = QString::fromLatin1(m);
        sql("update prefer set stkcostmethod=:m", {{"m", QString::fromLatin1(m)}});
    }

    // Runs the full rebuild with default options synchronously on the fixture's job options. It
    // returns true only when the job committed.
    bool rebuild()
    {
        ui::SyncJobRunner runner;
        return runner.run(options, [](ui::JobReport& r) { RebuildLedgersJob(r, RebuildOptions{}); }).committed();
    }

    bool refreshCosts()
    {
        ui::SyncJobRunner runner;
        return runner.run(options, [](ui::JobReport& r) { RefreshStockCostsJob(r, true, false); }).committed();
    }

    // A failed save is recorded as a test failure, but the result is still returned, so a case can
    // go on to use its record and number.
    DocumentSaveResult save(DocumentSaveRequest r)
    {
        const DocumentSaveResult res = SaveDocument(r);
        EXPECT_EQ(res.outcome, DocumentSaveResult::Saved) << res.message.toStdString();
        return res;
    }

    // Invoice IV00012: two taxed lines on the sales account, one untaxed on
    // the second sales account.
    DocumentSaveRequest invoice()
    {
        return request(DocKind::SalesInvoice, "D001",
                       {line(item1, 2, 10.00, SR), line(item2, 1.5, 4.35, SR), line(item3, 1, 100.00, 0, sales2)});
    }

    // Linear search of ManagerKinds by transaction type. It throws when no kind matches, so a
    // mistyped type ends the case instead of continuing with a bad reference.
    const ManagerKindInfo& managerKind(const char* tranType)
    {
        for (const ManagerKindInfo& k : ManagerKinds()) {
            if (QLatin1String(k.tranType) == QLatin1String(tranType)) return k;
        }
        throw std::runtime_error("no manager kind");
    }

    // A positive unit cost marks the line as an increase and a zero cost as a decrease. Example: 5
    // at 2.00 is an increase with netamt 10.00, and 8 at 0 is a decrease with netamt 0.00.
    void adjust(const char* number, int item, double qty, double unit)
    {
        StockAdjustmentHeader h;
        h.date = QDate(2024, 4, 3);
        h.tranno = QString::fromLatin1(number);
        h.desc = QStringLiteral("Stock count");
        StockAdjustmentLine l;
        l.stkrecno = item;
        l.qty = qty;
        l.isincqty = unit > 0;
        l.isdecqty = unit == 0;
        l.unitamt = unit;
        l.netamt = RoundDecimals(2, qty * unit);
        EXPECT_TRUE(SaveStockAdjustment(h, {l}, true, QStringLiteral("Stock Adjustments")).saved);
    }

    static GLTranSave glTran(const QString& type, const QList<GLTranLine>& lines)
    {
        return testsupport::glTransaction(type, lines, 3);
    }

    // Shared by rebuild and refreshCosts; setting databaseName in SetUp applies it to both runs.
    ui::JobOptions options;
    int sales2 = 0, bank = 0, expenses = 0, item3 = 0;
};

// One row of the table: which golden file to compare, the title expected on its first line, and
// the actions that post the rows.
struct PostingCase {
    const char* name;   // the golden file, tests/services/postings/<name>.golden
    const char* title;  // its first line
    std::function<void(Postings&)> post;
    // A cancelled document keeps its rows at zero; the rebuild posts nothing
    // for it, so its file holds only what the cancellation leaves.
    bool rebuiltAlike = true;
};

// The method is set before the adjustments so that they are costed by it. item1 goes from 10 to 15
// and then back down by 8, while item2 has 12 taken out against its opening 10.
void stockAdjustments(Postings& t, const char* method)
{
    t.method(method);
    t.adjust("SA001", t.item1, 5, 2.00);
    t.adjust("SA002", t.item1, 8, 0);
    t.adjust("SA003", t.item2, 12, 0);
}

// Each entry becomes its own test on a fresh fixture, so no case sees rows from another.
const PostingCase kCases[] = {
    {"debtors_invoice", "A debtors' invoice of three lines, two taxed, over two sales accounts",
     [](Postings& t) { t.save(t.invoice()); }},
    {"debtors_invoice_saved_again", "The invoice saved again with one line fewer and a changed quantity",
     [](Postings& t) {
         // The same request is reused for the second save. With adding false and the first save's
         // record and number filled in, the second save rewrites the same invoice instead of
         // adding a new one.
         DocumentSaveRequest d = t.invoice();
         const DocumentSaveResult first = t.save(d);
         d.adding = false;
         d.header.record = first.record;
         d.header.invno = first.number;
         d.lines.removeLast();
         // The first line goes from quantity 2 to 3. Totals are recomputed after both edits so
         // that the header agrees with the remaining two lines.
         d.lines[0] = t.line(t.item1, 3, 10.00, t.SR);
         t.totals(d);
         t.save(d);
     }},
    {"debtors_invoice_cancelled", "The invoice cancelled: its rows stay with zero amounts and the stock is back",
     [](Postings& t) {
         const DocumentSaveResult r = t.save(t.invoice());
         // The document row is read again just before the cancel call, so the cancellation works
         // from the stored invoice.
         const ManagerKindInfo& k = t.managerKind("INV");
         EXPECT_TRUE(CancelDocumentWithLog(k, ReadDocumentRow(k, r.record), QStringLiteral("Debtors' Invoices")));
     },
     false},
    {"debtors_invoice_deleted", "The invoice deleted: no rows stay and the stock is back",
     [](Postings& t) {
         const DocumentSaveResult r = t.save(t.invoice());
         const ManagerKindInfo& k = t.managerKind("INV");
         // The cancel comes before the delete, and the row is read again after it, so the delete
         // sees the cancelled invoice.
         EXPECT_TRUE(CancelDocumentWithLog(k, ReadDocumentRow(k, r.record), QStringLiteral("Debtors' Invoices")));
         EXPECT_TRUE(DeleteDocument(k, ReadDocumentRow(k, r.record), QStringLiteral("Debtors' Invoices")));
     }},
    {"debtors_credit_note", "The invoice and a credit note returning one of its lines' goods",
     [](Postings& t) {
         const DocumentSaveResult r = t.save(t.invoice());
         // The fifth argument puts the returned goods on the returns account. Setting invno ties
         // the credit note line to the invoice just saved.
         DocLine l = t.line(t.item1, 1, 10.00, t.SR, t.SRET);
         l.invno = r.number;
         t.save(t.request(DocKind::ArCreditNote, "D001", {l}));
     }},
    {"creditors_invoice", "A creditors' invoice receiving two items into the cost layers",
     [](Postings& t) {
         t.save(t.request(DocKind::ApInvoice, "C001",
                          {t.line(t.item1, 10, 1.75, t.TX, t.PUR), t.line(t.item2, 4, 3.00, 0, t.PUR)}, "PI-7781"));
     }},
    {"stock_adjustments_fifo", "Stock adjusted in and out, costed first in first out",
     [](Postings& t) { stockAdjustments(t, "FIFO"); }},
    {"stock_adjustments_lifo", "Stock adjusted in and out, costed last in first out",
     [](Postings& t) { stockAdjustments(t, "LIFO"); }},
    {"stock_adjustments_moving_average", "Stock adjusted in and out, costed at the moving average",
     [](Postings& t) { stockAdjustments(t, "MA"); }},
    {"gl_receipt_with_applications", "Two invoices and a receipt paying part of the first and part of the second",
     [](Postings& t) {
         const DocumentSaveResult r = t.save(t.invoice());
         const DocumentSaveResult r2 = t.save(t.request(DocKind::SalesInvoice, "D001", {t.line(t.item2, 1, 50.00, t.SR)}));
         // The -1 and -2 mark the lines of the unsaved transaction. gltranrecno2 = -2 attaches
         // each application to the debtors' control line.
         GLTranSave s = t.glTran("2", {glLine(t.bank, 100, 0, -1), glLine(t.DCTRL, 0, 100, -2)});
         GLApplication a;
         a.gltranrecno2 = -2;
         a.arprecno = t.debtor;
         a.invref = r.number;
         a.invdate = QDate(2024, 4, 2);
         // The two applications, -60 and -40, add up to the 100 received, split across both
         // invoices.
         a.amt = -60;
         s.debtorApps << a;
         a.invref = r2.number;
         a.amt = -40;
         s.debtorApps << a;
         EXPECT_TRUE(SaveGLTransaction(s).ok);
     }},
    {"gl_journal_with_gst", "A journal with GST on an expense line and a GST-only line on the debit side",
     [](Postings& t) {
         // The debits, 100 of rent plus 6 and 2 of tax, add up to the bank credit of 108.
         GLTranLine rent = glLine(t.expenses, 100, 0);
         rent.taxrecno = t.TX;
         rent.taxdebit = 6;
         rent.desc = QStringLiteral("Rent March\r\nShop 3");
         // This line has neither a debit nor a credit, so isdebit is what puts its 2.00 of tax on
         // the debit side.
         GLTranLine gstOnly = glLine(t.G2, 0, 0);
         gstOnly.taxrecno = t.TX;
         gstOnly.taxdebit = 2;
         gstOnly.isdebit = true;
         GLTranSave s = t.glTran("1", {rent, gstOnly, glLine(t.bank, 0, 108)});
         EXPECT_TRUE(SaveGLTransaction(s).ok);
     }},
};

// Costs are refreshed before the first comparison, so that the stock rows compared carry costs and
// not just quantities.
TEST_P(Postings, RowsMatchTheGoldenFileAsSavedAndAsRebuilt)
{
    const QString name = QString::fromLatin1(GetParam().name);
    const QString title = QString::fromLatin1(GetParam().title);
    GetParam().post(*this);
    ASSERT_TRUE(refreshCosts());
    EXPECT_TRUE(testsupport::matchesPostingGolden(name, title, conn())) << "as saved";
    // For a cancelled document the rebuild posts nothing, so the second comparison is skipped; the
    // test ends after the as-saved check.
    if (!GetParam().rebuiltAlike) return;
    ASSERT_TRUE(rebuild());
    EXPECT_TRUE(testsupport::matchesPostingGolden(name, title, conn())) << "as rebuilt";
}

// Each test is named after its golden file's name, which is why the names in kCases use only
// letters and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Postings, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PostingCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
