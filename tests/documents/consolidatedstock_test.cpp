// A stock bring-forward shuts its period to every document road that would
// add, change or take back a stock movement it took in: the saves, the
// entry windows' date, the managers' change, cancel and delete with the
// routines behind them, claim invoices and items posted to invoices. A
// document whose lines move no stock, a lock (which writes no posted row)
// and a document dated after the bring-forward keep to the GL's own rule,
// which the bring-forward leaves open.

#include "tests/documents/docfixture.h"
#include "tests/documents/told.h"

#include "assets/claimdocuments.h"
#include "assets/claiminvoices.h"
#include "documents/claiminvoiceentry.h"
#include "documents/documentchecks.h"
#include "documents/documentoperations.h"
#include "documents/itemsposting.h"
#include "maintenance/yearend.h"
#include "platform/ui/jobrunner.h"
#include "services/batchrules.h"
#include "services/claiminvoiceposting.h"
#include "services/postingplan.h"
#include "services/saveoutcome.h"

#include <functional>

namespace {

using testsupport::told;

const QDate Before(2024, 4, 15);  // in the consolidated period
const QDate C(2024, 4, 30);       // the stock bring-forward
const QDate After(2024, 5, 15);   // after it

const QString DateShut = "Date cannot be earlier than 01/05/2024";
const QString ChangesShut = "Changes not allowed for transactions with dates earlier than 01/05/2024";
const QString CancelShut = "Cancellation status changes not allowed for transactions with dates earlier than 01/05/2024";
const QString DeleteShut = "Deletions not allowed for transactions with dates earlier than 01/05/2024";

class ConsolidatedStock : public DocFixture {
protected:
    // A stored document of a kind that moves stock, and its one line.
    struct Doc {
        const char* name;
        DocKind kind;
        int managerTag;
        const char* party;
        int item;
        double qty, price;
        bool cash;
        const char* number;  // typed for the kinds numbered by hand
        int record = 0;
    };

    void SetUp() override
    {
        DocFixture::SetUp();
        sql("insert into batch (batchid, module, hide) values ('!!TEMP', 'DI', True), ('1', 'DI', False)");
        temp = FindBatch("DI", "!!TEMP").record;
        target = FindBatch("DI", "1").record;
        // Saved while the period was open.
        docs = {
            {"invoice", DocKind::SalesInvoice, 1000900, "D001", item1, 4, 50.00, false, ""},
            {"cash sale", DocKind::SalesInvoice, 1000900, "!CASH", item1, 2, 50.00, true, ""},
            {"debtors' credit note", DocKind::ArCreditNote, 1003000, "D001", item1, 1, 50.00, false, ""},
            {"debtors' debit note", DocKind::ArDebitNote, 1004000, "D001", item2, 1, 12.50, false, ""},
            {"creditors' invoice", DocKind::ApInvoice, 2001000, "C001", item2, 10, 5.00, false, "PI-1"},
            {"creditors' credit note", DocKind::ApCreditNote, 2002300, "C001", item2, 1, 5.00, false, "SCN-1"},
            {"creditors' debit note", DocKind::ApDebitNote, 2002200, "C001", item2, 1, 5.00, false, ""},
        };
        for (Doc& d : docs) {
            DocumentSaveRequest r = requestOf(d, d.qty, Before);
            r.header.invno = QString::fromLatin1(d.number);
            const DocumentSaveResult s = SaveDocument(r);
            ASSERT_EQ(s.outcome, DocumentSaveResult::Saved) << d.name << ": " << s.message.toStdString();
            d.record = s.record;
        }
        // An invoice of a service, no stock moved.
        DocumentSaveRequest service = request(DocKind::SalesInvoice, "D001", {line(nonStock, 1, 30.00, SR)});
        service.header.date = Before;
        serviceRecord = SaveDocument(service).record;
        ASSERT_GT(serviceRecord, 0);
        // A posted claim invoice of one unit of ITEM1.
        claim = postedClaimInvoice(Before);
        // An invoice of items to invoice, still to be posted.
        DocumentSaveRequest items = request(DocKind::SalesInvoice, "D001", {line(item1, 1, 50.00, SR)}, "!?");
        items.itemsToInvoice = true;
        items.header.date = Before;
        items.header.batchrecno = temp;
        ASSERT_EQ(SaveDocument(items).outcome, DocumentSaveResult::Saved);

        ASSERT_TRUE(bringForward(C).committed());
        ASSERT_EQ(scalar("select count(*) from stokmove where trandate<=:c", {{"c", C}}).toInt(), 0);
    }

    ui::JobResult bringForward(const QDate& date)
    {
        ui::SyncJobRunner runner;
        return runner.run(ui::JobOptions{}, [date](ui::JobReport& r) {
            StockBringForwardJob(r, date, "Bring Forward Stock Ledger");
        });
    }

    DocumentSaveRequest requestOf(const Doc& d, double qty, const QDate& date)
    {
        const bool creditorKind = IsCreditorKind(d.kind);
        DocumentSaveRequest r = request(d.kind, d.party, {line(d.item, qty, d.price, creditorKind ? TX : SR, creditorKind ? PUR : 0)});
        r.cashSale = d.cash;
        r.header.date = date;
        return r;
    }
    // A change of the stored document, as its window sends it.
    DocumentSaveResult change(const Doc& d, double qty, const QDate& date)
    {
        DocumentSaveRequest r = requestOf(d, qty, date);
        r.adding = false;
        r.header.record = d.record;
        r.header.invno = scalar(QStringLiteral("select invno from %1 where record=:r").arg(QLatin1String(KindInfo(d.kind).headerTable)),
                                {{"r", d.record}})
                             .toString();
        return SaveDocument(r);
    }
    // The entry window's date check on the document's lines.
    QString windowDate(DocKind kind, const QDate& date, const QVector<DocLine>& lines)
    {
        DocHeader h;
        h.date = date;
        return CheckDocumentDate(kind, date, false, DocumentLinesStockMoves(kind, h, lines));
    }
    static const ManagerKindInfo& manager(int tag) { return *ManagerKindOfTag(tag); }
    static DocumentRow row(int tag, int record) { return ReadDocumentRow(manager(tag), record); }


    // Every row of the stock ledger, the items, the documents, the other
    // ledgers, the user log and the number counters.
    QStringList books()
    {
        QStringList out;
        for (const char* t : {"stokmove", "stokdat", "sales", "salesdet", "arcn", "arcn2", "ardn", "ardn2", "apinv",
                              "apinv2", "apcn", "apcn2", "apdn", "apdn2", "wcbill", "wcbill2", "gledger", "arledger",
                              "apledger", "userlog", "prefer"}) {
            for (const db::Row& r : sql(QStringLiteral("select * from %1 order by record").arg(QLatin1String(t))).rows) {
                QStringList cells;
                for (const QVariant& v : r) cells << v.toString();
                out << QLatin1String(t) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
            }
        }
        return out;
    }

    QVector<Doc> docs;
    int serviceRecord = 0, claim = 0, temp = 0, target = 0;
};

TEST_F(ConsolidatedStock, EveryRoadThatMovesStockInThePeriodIsRefusedAndWritesNothing)
{
    const QStringList before = books();
    const QString m = "Manage Documents";
    for (const Doc& d : docs) {
        SCOPED_TRACE(d.name);
        const ManagerKindInfo& k = manager(d.managerTag);
        SaveResult r;
        const struct Road {
            const char* road;
            std::function<QString()> tell;
            QString message;
        } roads[] = {
            {"added",
             [&] {
                 DocumentSaveRequest n = requestOf(d, 3, Before);
                 if (*d.number) n.header.invno = QStringLiteral("NEW-1");
                 return told(SaveDocument(n));
             },
             DateShut},
            {"quantity changed", [&] { return told(change(d, d.qty + 2, Before)); }, DateShut},
            {"moved out of the period", [&] { return told(change(d, d.qty, After)); }, DateShut},
            {"window date", [&] { return windowDate(d.kind, Before, requestOf(d, 1, Before).lines); }, DateShut},
            {"manager's Change", [&] { return ChangeRefusal(k, row(d.managerTag, d.record)); }, ChangesShut},
            {"manager's Cancel", [&] { return CancelRefusal(k, row(d.managerTag, d.record)); }, CancelShut},
            {"manager's Delete", [&] { return DeleteRefusal(k, row(d.managerTag, d.record)); }, DeleteShut},
            // A lock writes no posted row: the GL's rule, which the
            // bring-forward leaves open.
            {"manager's Lock", [&] { return LockRefusal(k, row(d.managerTag, d.record)); }, ""},
            {"Cancel routine", [&] { return told(CancelDocumentWithLog(k, row(d.managerTag, d.record), m, &r), r); },
             CancelShut},
            {"Delete routine", [&] { return told(DeleteDocument(k, row(d.managerTag, d.record), m, &r), r); }, DeleteShut},
        };
        for (const Road& road : roads) {
            SCOPED_TRACE(road.road);
            EXPECT_EQ(road.tell().toStdString(), road.message.toStdString());
        }
    }

    // The claim invoice, in the words of its own manager.
    const ClaimDocState wc = ReadClaimDoc(ClaimDocKind::Invoice, claim);
    ClaimInvoice more = LoadClaimInvoice(claim);
    more.lines[0].qty = 2;
    ClaimInvoice moved = LoadClaimInvoice(claim);
    moved.date = After;
    const struct Road {
        const char* road;
        std::function<QString()> tell;
        QString message;
    } claimRoads[] = {
        {"claim window date", [&] { return CheckClaimInvoiceDate(Before, more.lines); }, DateShut},
        {"claim window date, no lines", [&] { return CheckClaimInvoiceDate(Before); }, ""},
        {"claim quantity changed", [&] { return told([&] { SaveClaimInvoice(more, "Changing Claim Invoices"); }); }, DateShut},
        {"claim moved out", [&] { return told([&] { SaveClaimInvoice(moved, "Changing Claim Invoices"); }); }, DateShut},
        {"claim Change", [&] { return ClaimDocChangeRefusal(ClaimDocKind::Invoice, wc); },
         "Changes not allowed for invoices: " + DateShut},
        {"claim Delete", [&] { return ClaimDocDeleteRefusal(ClaimDocKind::Invoice, wc); },
         "Deletions not allowed for invoice data: " + DateShut},
        {"claim Cancel", [&] { return ClaimDocCancelRefusal(ClaimDocKind::Invoice, wc); },
         "Cancellations not allowed for invoice data: " + DateShut},
        {"claim Lock", [&] { return ClaimDocLockRefusal(ClaimDocKind::Invoice, wc); }, ""},
        {"claim Delete routine", [&] { return DeleteClaimInvoice(claim); }, "Deletions not allowed for invoice data: " + DateShut},
        {"claim Cancel routine", [&] { return CancelClaimInvoice(claim); },
         "Cancellations not allowed for invoice data: " + DateShut},
        {"items posted to invoices",
         [&] {
             SaveResult r;
             const ItemsPostingResult p = PostItemsToInvoice(temp, target, "Manage Items", {}, &r);
             return p.posted ? QStringLiteral("<posted>") : p.error;
         },
         "Nothing was posted. These invoices are dated where nothing may be posted:\nKedai Runcit Ah Seng, 15/04/2024: " +
             DateShut},
    };
    for (const Road& road : claimRoads) {
        SCOPED_TRACE(road.road);
        EXPECT_EQ(road.tell().toStdString(), road.message.toStdString());
    }
    // Nothing written by any of them: no movement, no quantity on hand, no
    // document row, no log row, no number drawn.
    EXPECT_EQ(books(), before);
}

TEST_F(ConsolidatedStock, WhatMovesNoStockOrLiesAfterItKeepsToTheGLsRule)
{
    const ManagerKindInfo& di = manager(1000900);
    // The service invoice: window, manager and a change of it.
    EXPECT_EQ(windowDate(DocKind::SalesInvoice, Before, {line(nonStock, 1, 30.00, SR)}), "");
    EXPECT_EQ(ChangeRefusal(di, row(1000900, serviceRecord)), "");
    EXPECT_EQ(CancelRefusal(di, row(1000900, serviceRecord)), "");
    EXPECT_EQ(DeleteRefusal(di, row(1000900, serviceRecord)), "");
    DocumentSaveRequest service = request(DocKind::SalesInvoice, "D001", {line(nonStock, 2, 30.00, SR)});
    service.adding = false;
    service.header.record = serviceRecord;
    service.header.invno = scalar("select invno from sales where record=:r", {{"r", serviceRecord}}).toString();
    service.header.date = Before;
    EXPECT_EQ(SaveDocument(service).outcome, DocumentSaveResult::Saved);
    // A new one in the period, and a stock invoice after it.
    DocumentSaveRequest another = request(DocKind::SalesInvoice, "D001", {line(nonStock, 1, 30.00, SR)});
    another.header.date = Before;
    EXPECT_EQ(SaveDocument(another).outcome, DocumentSaveResult::Saved);
    const double onHand1 = onHand(item1);
    DocumentSaveRequest later = request(DocKind::SalesInvoice, "D001", {line(item1, 1, 50.00, SR)});
    later.header.date = After;
    EXPECT_EQ(SaveDocument(later).outcome, DocumentSaveResult::Saved);
    EXPECT_DOUBLE_EQ(onHand(item1), onHand1 - 1);

    // A lock of a stock document in the period changes the flag alone.
    const auto stockRows = [&] {
        QStringList out;
        for (const db::Row& m : sql("select * from stokmove order by record").rows) {
            QStringList cells;
            for (const QVariant& v : m) cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    const QStringList stock = stockRows();
    SaveResult r;
    EXPECT_TRUE(SetDocumentLocked(di, row(1000900, docs[0].record), true, "Manage Debtors' Invoices", &r))
        << r.message.toStdString();
    EXPECT_TRUE(scalar("select locked from sales where record=:r", {{"r", docs[0].record}}).toBool());
    EXPECT_EQ(stockRows(), stock);
    EXPECT_DOUBLE_EQ(onHand(item1), onHand1 - 1);
}

TEST_F(ConsolidatedStock, AnEarlierBringForwardOpensNothingALaterOneMovesTheShutDate)
{
    ASSERT_TRUE(bringForward(QDate(2024, 4, 20)).committed());
    const Doc& inv = docs[0];
    EXPECT_EQ(told(change(inv, 6, Before)), DateShut);
    EXPECT_EQ(ChangeRefusal(manager(1000900), row(1000900, inv.record)), ChangesShut);

    // An invoice after the first bring-forward, read by its window and its
    // manager before a later one is made on another workstation.
    DocumentSaveRequest r = request(DocKind::SalesInvoice, "D001", {line(item1, 1, 50.00, SR)});
    r.header.date = QDate(2024, 5, 10);
    const DocumentSaveResult saved = SaveDocument(r);
    ASSERT_EQ(saved.outcome, DocumentSaveResult::Saved);
    Doc may = inv;
    may.record = saved.record;
    const ManagerKindInfo& di = manager(1000900);
    const DocumentRow read = row(1000900, may.record);
    EXPECT_EQ(windowDate(DocKind::SalesInvoice, QDate(2024, 5, 10), r.lines), "");
    EXPECT_EQ(CancelRefusal(di, read), "");
    EXPECT_EQ(DeleteRefusal(di, read), "");

    ASSERT_TRUE(bringForward(QDate(2024, 5, 31)).committed());
    const QStringList before = books();
    SaveResult out;
    EXPECT_EQ(told(change(may, 2, QDate(2024, 5, 10))), "Date cannot be earlier than 01/06/2024");
    EXPECT_EQ(told(CancelDocumentWithLog(di, read, "Manage Debtors' Invoices", &out), out),
              "Cancellation status changes not allowed for transactions with dates earlier than 01/06/2024");
    EXPECT_EQ(told(DeleteDocument(di, read, "Manage Debtors' Invoices", &out), out),
              "Deletions not allowed for transactions with dates earlier than 01/06/2024");
    EXPECT_EQ(books(), before);
}

}  // namespace
