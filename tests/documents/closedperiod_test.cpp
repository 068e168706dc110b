// A closed period is judged by its recorded closing on every road of the
// documents: the windows' date checks, the saves behind them, and the
// managers' refusals with the operations behind their buttons. The fiscal
// year's start and the entry dates are left open here, so that only the
// closing can refuse; each road refuses with its own words and writes
// nothing, no number drawn.

#include "tests/documents/docfixture.h"
#include "tests/documents/told.h"

#include "documents/claiminvoiceentry.h"
#include "documents/consignments.h"
#include "documents/documentchecks.h"
#include "documents/documentoperations.h"
#include "documents/stockadjustments.h"
#include "services/claiminvoiceposting.h"
#include "services/postingplan.h"
#include "services/saveoutcome.h"

#include <functional>

namespace {

using testsupport::told;

// 15 April falls inside the period closed below, up to 30/04/2024; 15 May falls after it.
const QDate Closed(2024, 4, 15);  // in the closed period
const QDate Open(2024, 5, 15);    // after it

class ClosedPeriod : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        // Saved while the period was open: an invoice in it, one after it,
        // one in it cancelled and unlocked, a stock adjustment, a
        // consignment delivery with a return, a creditor's consignment
        // receipt and a numbered claim invoice.
        inClosed = saveInvoice(Closed);
        afterClosed = saveInvoice(Open);
        cancelled = saveInvoice(Closed);
        // Cancelled and then unlocked while the period was still open, so the Remove Cancellation
        // roads have an unlocked cancelled invoice to refuse.
        EXPECT_TRUE(CancelDocumentWithLog(di(), ReadDocumentRow(di(), cancelled), "Manage Debtors' Invoices"));
        EXPECT_TRUE(SetDocumentLocked(di(), ReadDocumentRow(di(), cancelled), false, "Manage Debtors' Invoices"));
        StockAdjustmentHeader adj;
        adj.date = Closed;
        adj.tranno = QStringLiteral("SA001");
        adjustment = SaveStockAdjustment(adj, {adjustmentLine()}, true, "Stock Adjustments").record;
        DocumentSaveRequest delivery = request(DocKind::Consignment, "D001", {line(item1, 3, 50.00, 0)});
        // The delivery is dated inside the period; the return below refers to it through its
        // record.
        delivery.header.date = QDate(2024, 4, 10);
        deliveryRecord = SaveDocument(delivery).record;
        returned = SaveConsignmentDocument(CsnKind::DebtorReturn, csnHeader(debtor, {}), {csnLine(item1, deliveryRecord)},
                                           true)
                       .record;
        received = SaveConsignmentDocument(CsnKind::CreditorReceipt, csnHeader(creditor, "CR-1"), {csnLine(item2, 0)}, true)
                       .record;
        claim = postedClaimInvoice(Closed);
        // A zero record from any save makes the product zero and stops the test.
        ASSERT_GT(inClosed * afterClosed * cancelled * adjustment * deliveryRecord * returned * received, 0);
    }

    // di() is the manager kind used with "Manage Debtors' Invoices"; sa() the one used for the
    // stock adjustment.
    static const ManagerKindInfo& di() { return *ManagerKindOfTag(1000900); }
    static const ManagerKindInfo& sa() { return *ManagerKindOfTag(1001800); }

    int saveInvoice(const QDate& date)
    {
        // 2 x ITEM1 at 50.00; a refused save is reported with its message, and the record is
        // returned either way.
        DocumentSaveRequest r = request(DocKind::SalesInvoice, "D001", {line(item1, 2, 50.00, SR)});
        r.header.date = date;
        const DocumentSaveResult res = SaveDocument(r);
        EXPECT_EQ(res.outcome, DocumentSaveResult::Saved) << res.message.toStdString();
        return res.record;
    }
    // One unit of ITEM1, taken off as a decrease.
    StockAdjustmentLine adjustmentLine() const { return StockAdjustmentLine{.stkrecno = item1, .qty = 1, .isdecqty = true}; }
    CsnHeader csnHeader(int party, const QString& tranno)
    {
        CsnHeader h;
        h.arprecno = party;
        h.date = Closed;
        h.tranno = tranno;
        return h;
    }
    // delivery is the consignment delivery the line belongs to; the creditor's receipt passes 0.
    static CsnLine csnLine(int item, int delivery)
    {
        CsnLine l;
        l.stkrecno = item;
        l.qty = 1;
        l.csnrecno = delivery;
        return l;
    }

    // A change of the stored invoice to Date, as its window sends it.
    DocumentSaveResult changeInvoice(int record, const QDate& date)
    {
        DocumentSaveRequest r = request(DocKind::SalesInvoice, "D001", {line(item1, 2, 50.00, SR)});
        // Sent as a change of the stored row, carrying its record and its current number read from
        // the table.
        r.adding = false;
        r.header.record = record;
        r.header.invno = scalar("select invno from sales where record=:r", {{"r", record}}).toString();
        r.header.date = date;
        return SaveDocument(r);
    }

    // Every row of the tables the roads write, and the number counters.
    QStringList books()
    {
        QStringList out;
        // prefer holds the number counters and stokdat the stock on hand, so a drawn number or a
        // stock change shows up as well as any new row.
        for (const char* t : {"sales", "salesdet", "gledger", "arledger", "apledger", "stokmove", "stokadj", "stokadj2",
                              "consign", "csnretn", "csnretn2", "csncrct", "csncrct2", "wcbill", "wcbill2", "userlog",
                              "prefer", "stokdat"}) {
            const db::Result r = sql(QStringLiteral("select * from %1 order by record").arg(QLatin1String(t)));
            // Each row becomes "table:cell|cell|..." so the before and after lists compare row by
            // row.
            for (const db::Row& row : r.rows) {
                QStringList cells;
                for (const QVariant& v : row) cells << v.toString();
                out << QLatin1String(t) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
            }
        }
        return out;
    }

    int inClosed = 0, afterClosed = 0, cancelled = 0, adjustment = 0, deliveryRecord = 0, claim = 0;
    qint64 returned = 0, received = 0;
};

TEST_F(ClosedPeriod, EveryDocumentRoadRefusesItWithItsOwnWordsAndWritesNothing)
{
    // Closed keeping its data up to 30/04/2024, changes to earlier years off;
    // the fiscal year still starts on 01/01/2024.
    RecordYearEndClosing(QDate(2024, 4, 30), true);
    // With changes to earlier years off, nothing but the closing decides; the next test covers it
    // on.
    Settings[slot::AllowPrevYearUpdate] = false;
    // Each message names 01/05/2024, the day after the closing date.
    const QString date = "Date cannot be earlier than 01/05/2024";
    const QString changes = "Changes not allowed for transactions with dates earlier than 01/05/2024";
    const QString cancellation = "Cancellation status changes not allowed for transactions with dates earlier than 01/05/2024";
    const QString deletions = "Deletions not allowed for transactions with dates earlier than 01/05/2024";
    const QString lock = "Lock status changes not allowed for transactions with dates earlier than 01/05/2024";
    const QString m = "Manage Debtors' Invoices";
    // Taken before any road runs; each road must leave it as it was.
    const QStringList before = books();

    // Filled in by the routines below with the reason they refused.
    SaveResult r;
    // The name shown on failure, the call returning the reason given, and that reason expected; an
    // empty reason means the road lets the date through.
    const struct Road {
        const char* road;
        std::function<QString()> tell;
        QString message;
    } roads[] = {
        // The windows' date checks.
        {"invoice window", [] { return CheckDocumentDate(DocKind::SalesInvoice, Closed, false); }, date},
        {"items-to-invoice window", [] { return CheckDocumentDate(DocKind::SalesInvoice, Closed, true); }, date},
        {"delivery window", [] { return CheckDocumentDate(DocKind::Consignment, Closed, false); }, date},
        {"debtors' credit note window", [] { return CheckDocumentDate(DocKind::ArCreditNote, Closed, false); }, date},
        {"debtors' debit note window", [] { return CheckDocumentDate(DocKind::ArDebitNote, Closed, false); }, date},
        {"creditors' invoice window", [] { return CheckDocumentDate(DocKind::ApInvoice, Closed, false); }, date},
        {"creditors' credit note window", [] { return CheckDocumentDate(DocKind::ApCreditNote, Closed, false); }, date},
        {"creditors' debit note window", [] { return CheckDocumentDate(DocKind::ApDebitNote, Closed, false); }, date},
        {"quotation window (posts nothing)", [] { return CheckDocumentDate(DocKind::Quotation, Closed, false); }, ""},
        {"purchase order window (posts nothing)", [] { return CheckDocumentDate(DocKind::PurchaseOrder, Closed, false); }, ""},
        {"invoice window, open date", [] { return CheckDocumentDate(DocKind::SalesInvoice, Open, false); }, ""},
        {"stock adjustment window", [] { return CheckStockAdjustmentDate(Closed); }, date},
        {"claim invoice window", [] { return CheckClaimInvoiceDate(Closed); }, date},
        {"consignment return window", [] { return CheckCsnDate(CsnKind::DebtorReturn, Closed); }, date},
        {"consignment receipt window", [] { return CheckCsnDate(CsnKind::CreditorReceipt, Closed); }, date},
        {"creditor's consignment return window", [] { return CheckCsnDate(CsnKind::CreditorReturn, Closed); }, date},
        {"consignment sale window (moves nothing)", [] { return CheckCsnDate(CsnKind::DebtorSale, Closed); }, ""},
        // The saves behind them: a new document, and a change moving one
        // into or out of the closed period.
        {"new invoice saved",
         [&] {
             DocumentSaveRequest n = request(DocKind::SalesInvoice, "D001", {line(item1, 1, 50.00, SR)});
             n.header.date = Closed;
             return told(SaveDocument(n));
         },
         date},
        {"new creditors' credit note saved",
         [&] {
             DocumentSaveRequest n = request(DocKind::ApCreditNote, "C001", {line(item1, 1, 20.00, TX, PUR)}, "SCN-9");
             n.header.date = Closed;
             return told(SaveDocument(n));
         },
         date},
        {"invoice moved into it", [&] { return told(changeInvoice(afterClosed, Closed)); }, date},
        {"invoice moved out of it", [&] { return told(changeInvoice(inClosed, Open)); }, date},
        {"new stock adjustment saved",
         [&] {
             StockAdjustmentHeader h;
             h.date = Closed;
             const StockAdjustmentLine l = adjustmentLine();
             // The stock adjustment save reports through a flag and a failure, both passed on to
             // told.
             const StockAdjustmentSaveResult s = SaveStockAdjustment(h, {l}, true, "Stock Adjustments");
             return told(s.saved, s.failure);
         },
         date},
        {"stock adjustment moved out of it",
         [&] {
             StockAdjustmentHeader h;
             h.record = adjustment;
             h.date = Open;
             h.tranno = "SA001";
             const StockAdjustmentLine l = adjustmentLine();
             const StockAdjustmentSaveResult s = SaveStockAdjustment(h, {l}, false, "Stock Adjustments");
             return told(s.saved, s.failure);
         },
         date},
        {"new consignment return saved",
         [&] {
             // The consignment and claim invoice saves are given to told as calls to run, not
             // results.
             return told([&] {
                 SaveConsignmentDocument(CsnKind::DebtorReturn, csnHeader(debtor, {}), {csnLine(item1, deliveryRecord)}, true);
             });
         },
         date},
        {"consignment receipt moved out of it",
         [&] {
             CsnHeader h = csnHeader(creditor, "CR-1");
             h.record = received;
             h.date = Open;
             return told([&] { SaveConsignmentDocument(CsnKind::CreditorReceipt, h, {csnLine(item2, 0)}, false); });
         },
         date},
        {"posted claim invoice moved out of it",
         [&] {
             // Loaded from its posted state dated in the closed period, then moved out of it.
             ClaimInvoice inv = LoadClaimInvoice(claim);
             inv.date = Open;
             return told([&] { SaveClaimInvoice(inv, "Changing Claim Invoices"); });
         },
         date},
        // The managers' refusals...
        {"Change", [&] { return ChangeRefusal(di(), ReadDocumentRow(di(), inClosed)); }, changes},
        {"Cancel", [&] { return CancelRefusal(di(), ReadDocumentRow(di(), inClosed)); }, cancellation},
        {"Remove Cancellation", [&] { return CancelRefusal(di(), ReadDocumentRow(di(), cancelled)); }, cancellation},
        {"Delete", [&] { return DeleteRefusal(di(), ReadDocumentRow(di(), inClosed)); }, deletions},
        {"Lock", [&] { return LockRefusal(di(), ReadDocumentRow(di(), inClosed)); }, lock},
        {"Cancel of a stock adjustment", [&] { return CancelRefusal(sa(), ReadDocumentRow(sa(), adjustment)); }, cancellation},
        {"Transfer (moves no posted row)", [&] { return TransferRefusal(di(), ReadDocumentRow(di(), inClosed)); }, ""},
        {"Change after it", [&] { return ChangeRefusal(di(), ReadDocumentRow(di(), afterClosed)); }, ""},
        {"Change of a consignment return",
         [&] { return CsnChangeRefusal(CsnKind::DebtorReturn, ReadCsnHeader(CsnKind::DebtorReturn, returned)); }, changes},
        {"Cancel of a consignment return",
         [&] { return CsnActionRefusal(CsnKind::DebtorReturn, ReadCsnHeader(CsnKind::DebtorReturn, returned), CsnAction::Cancel); },
         cancellation},
        {"Delete of a consignment receipt",
         [&] {
             return CsnActionRefusal(CsnKind::CreditorReceipt, ReadCsnHeader(CsnKind::CreditorReceipt, received),
                                     CsnAction::Delete);
         },
         deletions},
        {"Lock of a consignment return",
         [&] { return CsnLockRefusal(CsnKind::DebtorReturn, ReadCsnHeader(CsnKind::DebtorReturn, returned)); }, lock},
        // ...and the operations behind their buttons, whatever the window
        // judged.
        {"Cancel routine", [&] { return told(CancelDocumentWithLog(di(), ReadDocumentRow(di(), inClosed), m, &r), r); },
         cancellation},
        {"Remove Cancellation routine",
         [&] { return told(RemoveCancellation(di(), ReadDocumentRow(di(), cancelled), m, &r), r); }, cancellation},
        {"Delete routine", [&] { return told(DeleteDocument(di(), ReadDocumentRow(di(), inClosed), m, &r), r); }, deletions},
        {"Lock routine", [&] { return told(SetDocumentLocked(di(), ReadDocumentRow(di(), inClosed), true, m, &r), r); }, lock},
        {"Unlock routine", [&] { return told(SetDocumentLocked(di(), ReadDocumentRow(di(), inClosed), false, m, &r), r); },
         lock},
        {"stock adjustment Delete routine",
         [&] { return told(DeleteDocument(sa(), ReadDocumentRow(sa(), adjustment), m, &r), r); }, deletions},
        {"consignment return Cancel routine",
         [&] { return told([&] { ApplyCsnAction(CsnKind::DebtorReturn, returned, CsnAction::Cancel, "nc0001.dat"); }); },
         cancellation},
        {"consignment receipt Delete routine",
         [&] { return told([&] { ApplyCsnAction(CsnKind::CreditorReceipt, received, CsnAction::Delete, "nc0001.dat"); }); },
         deletions},
        {"consignment return Lock routine", [&] { return told([&] { ToggleCsnLock(CsnKind::DebtorReturn, returned); }); },
         lock},
    };
    // Every road runs, even after one fails, with its name attached to any failure.
    for (const Road& road : roads) {
        SCOPED_TRACE(road.road);
        EXPECT_EQ(road.tell(), road.message);
    }
    // Nothing written by any of them: no row, no log, no number drawn.
    EXPECT_EQ(books(), before);
}

// Changes to earlier years allowed: a year kept is open to them, a year
// brought forward is not.
TEST_F(ClosedPeriod, ChangesToEarlierYearsOpenAKeptYearOnly)
{
    // Set before the closing is recorded as kept, so the closed period stays open to changes.
    Settings[slot::AllowPrevYearUpdate] = true;
    RecordYearEndClosing(QDate(2024, 4, 30), true);
    EXPECT_EQ(CheckDocumentDate(DocKind::SalesInvoice, Closed, false), "");
    EXPECT_EQ(CancelRefusal(di(), ReadDocumentRow(di(), inClosed)), "");
    SaveResult r;
    // The lock succeeds inside the kept year; on failure the reason is printed.
    EXPECT_TRUE(SetDocumentLocked(di(), ReadDocumentRow(di(), inClosed), true, "Manage Debtors' Invoices", &r)) << r.message.toStdString();

    // Recorded again, now not kept: the closed period is refused even with changes to earlier
    // years on.
    RecordYearEndClosing(QDate(2024, 4, 30), false);
    EXPECT_EQ(CheckDocumentDate(DocKind::SalesInvoice, Closed, false), "Date cannot be earlier than 01/05/2024");
    // Unlocking the invoice locked above is now refused, with the lock message.
    EXPECT_FALSE(SetDocumentLocked(di(), ReadDocumentRow(di(), inClosed), false, "Manage Debtors' Invoices", &r));
    EXPECT_EQ(r.message, "Lock status changes not allowed for transactions with dates earlier than 01/05/2024");
    // Quotations post nothing: saved and cancelled in any period.
    DocumentSaveRequest q = request(DocKind::Quotation, "D001", {line(item1, 1, 50.00, SR)});
    q.header.date = Closed;
    const DocumentSaveResult quote = SaveDocument(q);
    ASSERT_EQ(quote.outcome, DocumentSaveResult::Saved) << quote.message.toStdString();
    // The manager kind used with "Manage Quotations"; a quotation in the closed period is neither
    // refused nor kept from cancelling.
    const ManagerKindInfo& qt = *ManagerKindOfTag(1002000);
    EXPECT_EQ(CancelRefusal(qt, ReadDocumentRow(qt, quote.record)), "");
    EXPECT_TRUE(CancelDocumentWithLog(qt, ReadDocumentRow(qt, quote.record), "Manage Quotations"));
}

}  // namespace
