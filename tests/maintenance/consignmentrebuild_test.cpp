// Consignment quantities through the program's own saves and jobs, and the
// ledger rebuild after them: the delivered, sold and returned quantities of
// every delivery and receipt line, and the stock on hand, are what the
// saves and jobs left, and a rebuild writes them back alike; a creditors'
// consignment sale extracted later books no more than a receipt holds.

#include "tests/documents/docfixture.h"

#include "documents/consignmentjobs.h"
#include "documents/consignments.h"
#include "documents/documentlines.h"
#include "documents/documentoperations.h"
#include "maintenance/rebuild.h"
#include "platform/db/query.h"
#include "platform/ui/jobrunner.h"
#include "services/saveoutcome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ConsignmentRebuild : public DocFixture {
protected:
    using Lines = std::vector<std::string>;

    void SetUp() override
    {
        DocFixture::SetUp();
        Settings[slot::ScratchName1] = QStringLiteral("nc0001.dat");
        options.databaseName = QStringLiteral("MyData");
        ProgramDate = QDate(2024, 4, 2);
        sql("update prefer set stkcostmethod='FIFO'");
        // Goods a creditor leaves with the company to sell.
        consigned = stock("CONS", 20.00);
        sql("update stokdat set iscsnc=True where record=:r", {{"r", consigned}});
        // Nothing on hand but what the saves move, as a rebuild counts it.
        sql("update stokdat set qtyonhand=0");
        diBatch = scalar("select coalesce(min(record),0) from batch where module='DI'").toInt();
        if (diBatch == 0) {
            sql("insert into batch (batchid, module, startdate, enddate) values ('1', 'DI', '2024-01-01', '2024-12-31')");
            diBatch = scalar("select max(record) from batch").toInt();
        }
    }

    DocumentSaveResult save(DocumentSaveRequest r)
    {
        const DocumentSaveResult res = SaveDocument(r);
        EXPECT_EQ(res.outcome, DocumentSaveResult::Saved) << res.message.toStdString();
        return res;
    }

    // A consignment document saved as its window saves it: the lines
    // checked against the balances they draw on first.
    qint64 saveCsn(CsnKind kind, const QString& tranno, QVector<CsnLine> lines, qint64 record = -5)
    {
        CsnHeader h;
        h.record = record;
        h.arprecno = CsnKindInfoOf(kind).debtor ? debtor : creditor;
        h.date = QDate(2024, 4, 2);
        h.tranno = tranno;
        EXPECT_EQ(CheckConsignmentQuantities(kind, h.record, lines), 0) << lines.first().valerror.toStdString();
        return SaveConsignmentDocument(kind, h, lines, record < 0).record;
    }
    // A line of a sale or return drawing Qty of Item on consignment CsnNo, as
    // its line window fills it; a receipt's line names no consignment.
    CsnLine csnLine(CsnKind kind, int item, double qty, const QString& csnNo = {})
    {
        CsnLine l;
        l.stkrecno = item;
        l.qty = qty;
        if (kind == CsnKind::CreditorReceipt) {
            l.maindesc = CsnStockOfRecord(item).name;
            return l;
        }
        const int party = CsnKindInfoOf(kind).debtor ? debtor : creditor;
        const std::optional<CsnLine> from = FindConsignmentLine(kind, party, item, csnNo);
        EXPECT_TRUE(from.has_value()) << csnNo.toStdString();
        if (from) CopyConsignmentLine(kind, *from, l);
        return l;
    }

    ui::JobResult job(const ui::JobFunction& f)
    {
        ui::SyncJobRunner runner;
        return runner.run(options, f);
    }
    void generateInvoices()
    {
        const ConsignmentInvoiceCriteria all{{}, {}, QDate(2024, 1, 1), QDate(2024, 12, 31), diBatch, "Generate"};
        const ui::JobResult r = job([&](ui::JobReport& rep) { GenerateConsignmentInvoices(rep, all); });
        ASSERT_TRUE(r.committed()) << r.message.toStdString();
    }
    void extract()
    {
        const ui::JobResult r = job([](ui::JobReport& rep) {
            ExtractCreditorConsignmentSales(rep, QDate(2024, 4, 30), QStringLiteral("csnextract.dat"));
        });
        ASSERT_TRUE(r.committed()) << r.message.toStdString();
    }
    void assign()
    {
        const ui::JobResult r = job([](ui::JobReport& rep) { AssignCreditorConsignmentSaleNumbers(rep); });
        ASSERT_TRUE(r.committed()) << r.message.toStdString();
    }
    void rebuild()
    {
        const ui::JobResult r = job([](ui::JobReport& rep) { RebuildLedgersJob(rep, RebuildOptions{}); });
        ASSERT_TRUE(r.committed()) << r.message.toStdString();
    }
    // A debtors' invoice of Qty of the consigned goods.
    int sell(double qty) { return save(request(DocKind::SalesInvoice, "D001", {line(consigned, qty, 20.00, SR)})).record; }

    // What Get All offers a creditors' return: "receipt quantity" a line.
    Lines offered()
    {
        QVector<CsnLine> all;
        AddAllOpenConsignmentLines(CsnKind::CreditorReturn, creditor, -9, all);
        Lines out;
        for (const CsnLine& l : all) out.push_back((l.csnno + QLatin1Char(' ') + QString::number(l.qty)).toStdString());
        return out;
    }
    // The delivery's line of the item as quantities() gives it.
    std::string deliveryLine(const char* rest) const
    {
        return (QStringLiteral("consign2 ") + delivery + QLatin1Char(' ') + QLatin1String(rest)).toStdString();
    }
    // Every delivery and receipt line: "table number code qty/sold/returned".
    Lines quantities()
    {
        Lines out;
        for (const auto& [lines, header, number] :
             {std::tuple{"consign2", "consign", "invno"}, std::tuple{"csncrct2", "csncrct", "tranno"}}) {
            for (const db::Row& r : sql(QStringLiteral("select b.%1, c.code, a.qty, a.qtysold, a.qtyretn from %2 a "
                                                       "join %3 b on (a.salerecno=b.record) join stokdat c on "
                                                       "(a.stkrecno=c.record) order by a.record")
                                            .arg(QLatin1String(number), QLatin1String(lines), QLatin1String(header)))
                                        .rows)
                out.push_back(QStringLiteral("%1 %2 %3 %4/%5/%6")
                                  .arg(QLatin1String(lines), r[0].toString(), r[1].toString())
                                  .arg(r[2].toDouble())
                                  .arg(r[3].toDouble())
                                  .arg(r[4].toDouble())
                                  .toStdString());
        }
        return out;
    }
    Lines onHand()
    {
        Lines out;
        for (const db::Row& r : sql("select code, qtyonhand from stokdat order by code").rows)
            out.push_back((r[0].toString() + QLatin1Char(' ') + QString::number(r[1].toDouble())).toStdString());
        return out;
    }
    // What the numbered creditors' consignment sales and the returns of a
    // receipt line book, against what it holds: "received/sold/returned".
    std::string bookedOn(qint64 receipt)
    {
        const QVariantMap r{{"r", receipt}, {"s", consigned}};
        return QStringLiteral("%1/%2/%3")
            .arg(sumOf("select qty from csncrct2 where salerecno=:r and stkrecno=:s", r))
            .arg(sumOf("select coalesce(sum(a.qty),0) from csncsal2 a join csncsal b on (a.salerecno=b.record) "
                       "where b.tranno<>'' and not b.cancelled and a.csnrecno=:r and a.stkrecno=:s",
                       r))
            .arg(sumOf("select coalesce(sum(a.qty),0) from csncret2 a join csncret b on (a.salerecno=b.record) "
                       "where not b.cancelled and a.csnrecno=:r and a.stkrecno=:s",
                       r))
            .toStdString();
    }
    std::string receiptLine(qint64 receipt)
    {
        const db::Result r = sql("select qty, qtysold, qtyretn from csncrct2 where salerecno=:r", {{"r", receipt}});
        const db::Row& l = r.rows.value(0);
        return QStringLiteral("%1/%2/%3")
            .arg(l.value(0).toDouble())
            .arg(l.value(1).toDouble())
            .arg(l.value(2).toDouble())
            .toStdString();
    }

    // The creditor's side, each step by its own save or job: RC-001
    // receives 10 and RC-002 4; an invoice of 3 is extracted and numbered
    // against RC-001; 1 goes back from RC-002. RC-001 holds 7 more, RC-002 3.
    void creditorsSide()
    {
        rc1 = saveCsn(CsnKind::CreditorReceipt, "RC-001", {csnLine(CsnKind::CreditorReceipt, consigned, 10)});
        rc2 = saveCsn(CsnKind::CreditorReceipt, "RC-002", {csnLine(CsnKind::CreditorReceipt, consigned, 4)});
        sell(3);
        extract();
        assign();
        saveCsn(CsnKind::CreditorReturn, {}, {csnLine(CsnKind::CreditorReturn, consigned, 1, "RC-002")});
    }
    // Both sides: the creditor's, with an invoice of 2 extracted but not yet
    // numbered; a delivery of 10 ITEM1 and 5 ITEM2 to the debtor, who
    // reports 4 ITEM1 sold (invoiced) and 2 more (not yet invoiced), and
    // sends 1 ITEM1 and 1 ITEM2 back.
    void bothSides()
    {
        creditorsSide();
        sell(2);
        extract();

        delivery = save(request(DocKind::Consignment, "D001",
                                {line(item1, 10, 50.00, SR), line(item2, 5, 12.50, SR)}))
                       .number;
        saveCsn(CsnKind::DebtorSale, {}, {csnLine(CsnKind::DebtorSale, item1, 4, delivery)});
        generateInvoices();
        saveCsn(CsnKind::DebtorSale, {}, {csnLine(CsnKind::DebtorSale, item1, 2, delivery)});
        saveCsn(CsnKind::DebtorReturn, {},
                {csnLine(CsnKind::DebtorReturn, item1, 1, delivery), csnLine(CsnKind::DebtorReturn, item2, 1, delivery)});
    }

    void takeBackNumberedCreditorSale(CsnAction action);

    ui::JobOptions options;
    int consigned = 0, diBatch = 0;
    qint64 rc1 = 0, rc2 = 0;
    QString delivery;
};

TEST_F(ConsignmentRebuild, KeepsEveryQuantityTheSavesAndJobsBooked)
{
    bothSides();
    const Lines saved = quantities();
    ASSERT_EQ(saved, Lines({deliveryLine("ITEM1 10/4/1"), deliveryLine("ITEM2 5/0/1"), "csncrct2 RC-001 CONS 10/3/0",
                            "csncrct2 RC-002 CONS 4/0/1"}));
    // What RC-001 still holds is what Get All offers (once per stock).
    EXPECT_EQ(offered(), Lines{"RC-001 7"});
    const Lines stock = onHand();

    rebuild();
    EXPECT_EQ(quantities(), saved);
    EXPECT_EQ(offered(), Lines{"RC-001 7"});
    EXPECT_EQ(onHand(), stock);

    // A later sale of 8: with the one of 2 extracted before, 10 to allocate
    // over what RC-001 (7) and RC-002 (3) still hold.
    sell(8);
    extract();
    assign();
    EXPECT_EQ(receiptLine(rc1), "10/10/0");
    EXPECT_EQ(receiptLine(rc2), "4/3/1");
    EXPECT_EQ(bookedOn(rc1), "10/10/0");
    EXPECT_EQ(bookedOn(rc2), "4/3/1");
    const Lines later = quantities();
    rebuild();
    EXPECT_EQ(quantities(), later);
}

// Invoice lines of 4, 5 and 6 against receipt lines holding 7 and 3: each
// receipt line gives at most its open balance, over the invoices and over a
// second extraction of the same invoices; what none holds stays unallocated.
TEST_F(ConsignmentRebuild, ExtractionNeverBooksBeyondAReceiptLinesOpenBalance)
{
    creditorsSide();
    for (double q : {4.0, 5.0, 6.0}) sell(q);
    extract();
    extract();
    const db::Result extracted = sql("select b.tranno, sum(a.qty) from csncsal2 a join csncrct b on "
                                     "(a.csnrecno=b.record) join csncsal c on (a.salerecno=c.record) "
                                     "where c.tranno='' group by b.tranno order by b.tranno");
    ASSERT_EQ(extracted.rows.size(), 2);
    EXPECT_DOUBLE_EQ(extracted.rows[0].value(1).toDouble(), 7.0);
    EXPECT_DOUBLE_EQ(extracted.rows[1].value(1).toDouble(), 3.0);
    assign();
    EXPECT_EQ(bookedOn(rc1), "10/10/0");
    EXPECT_EQ(bookedOn(rc2), "4/3/1");
    EXPECT_EQ(receiptLine(rc1), "10/10/0");
    EXPECT_EQ(receiptLine(rc2), "4/3/1");
    rebuild();
    EXPECT_EQ(receiptLine(rc1), "10/10/0");
    EXPECT_EQ(receiptLine(rc2), "4/3/1");
}

// The manager's cancellation or deletion of a numbered creditors'
// consignment sale takes its quantities back off the receipt and frees its
// invoice for the next extraction; a rebuild then agrees.
void ConsignmentRebuild::takeBackNumberedCreditorSale(CsnAction action)
{
    rc1 = saveCsn(CsnKind::CreditorReceipt, "RC-001", {csnLine(CsnKind::CreditorReceipt, consigned, 10)});
    const int first = sell(3);
    extract();
    assign();
    const int second = sell(2);
    extract();
    assign();
    ASSERT_EQ(receiptLine(rc1), "10/5/0");
    const qint64 sale = scalar("select salerecno from csncsal2 where invrecno=:i", {{"i", first}}).toLongLong();
    ASSERT_EQ(CsnActionRefusal(CsnKind::CreditorSale, ReadCsnHeader(CsnKind::CreditorSale, sale), action).toStdString(), "");
    ApplyCsnAction(CsnKind::CreditorSale, sale, action, QStringLiteral("csnscratch.dat"));
    EXPECT_EQ(receiptLine(rc1), "10/2/0");
    EXPECT_FALSE(scalar("select csncproc from sales where record=:i", {{"i", first}}).toBool());
    EXPECT_TRUE(scalar("select csncproc from sales where record=:i", {{"i", second}}).toBool());
    rebuild();
    EXPECT_EQ(receiptLine(rc1), "10/2/0");
    // The invoice freed is extracted and numbered again.
    extract();
    assign();
    EXPECT_EQ(receiptLine(rc1), "10/5/0");
    EXPECT_EQ(bookedOn(rc1), "10/5/0");
}

TEST_F(ConsignmentRebuild, CancellingANumberedCreditorSaleTakesItsQuantitiesBack)
{
    takeBackNumberedCreditorSale(CsnAction::Cancel);
}

TEST_F(ConsignmentRebuild, DeletingANumberedCreditorSaleTakesItsQuantitiesBack)
{
    takeBackNumberedCreditorSale(CsnAction::Delete);
}

// A receipt changed after sales and returns drew on it keeps what they
// booked; a rebuild agrees.
TEST_F(ConsignmentRebuild, AChangedReceiptKeepsWhatWasSoldAndReturned)
{
    rc1 = saveCsn(CsnKind::CreditorReceipt, "RC-001", {csnLine(CsnKind::CreditorReceipt, consigned, 10)});
    sell(3);
    extract();
    assign();
    saveCsn(CsnKind::CreditorReturn, {}, {csnLine(CsnKind::CreditorReturn, consigned, 2, "RC-001")});
    ASSERT_EQ(receiptLine(rc1), "10/3/2");
    saveCsn(CsnKind::CreditorReceipt, "RC-001", {csnLine(CsnKind::CreditorReceipt, consigned, 12)}, rc1);
    EXPECT_EQ(receiptLine(rc1), "12/3/2");
    rebuild();
    EXPECT_EQ(receiptLine(rc1), "12/3/2");
}

// A debtors' consignment sale, once invoiced, goes only after its invoice:
// deleted or cancelled first, nothing would record what the invoice sold and
// the next rebuild would give the delivery the goods back. The invoice's
// cancellation takes the sold quantity back and frees the sale.
TEST_F(ConsignmentRebuild, AnInvoicedDebtorSaleGoesOnlyAfterItsInvoice)
{
    delivery = save(request(DocKind::Consignment, "D001", {line(item1, 10, 50.00, SR)})).number;
    const qint64 sale = saveCsn(CsnKind::DebtorSale, {}, {csnLine(CsnKind::DebtorSale, item1, 4, delivery)});
    generateInvoices();
    ToggleCsnLock(CsnKind::DebtorSale, sale);  // the generation locked it
    for (const CsnAction action : {CsnAction::Delete, CsnAction::Cancel}) {
        SCOPED_TRACE(CsnActionWord(action).toStdString());
        const std::string refusal = "This transaction cannot be " + CsnActionWord(action).toStdString() +
                                    " because it being used";
        EXPECT_EQ(CsnActionRefusal(CsnKind::DebtorSale, ReadCsnHeader(CsnKind::DebtorSale, sale), action).toStdString(),
                  refusal);
        try {
            ApplyCsnAction(CsnKind::DebtorSale, sale, action, QStringLiteral("csnscratch.dat"));
            ADD_FAILURE() << "not refused";
        } catch (const SaveRefusal& r) {
            EXPECT_EQ(r.what(), refusal);
        }
    }
    EXPECT_EQ(quantities(), Lines{deliveryLine("ITEM1 10/4/0")});
    rebuild();
    EXPECT_EQ(quantities(), Lines{deliveryLine("ITEM1 10/4/0")});

    const ManagerKindInfo& invoices = ManagerKinds().first();
    const int invoice = ReadCsnHeader(CsnKind::DebtorSale, sale).invrecno;
    ASSERT_TRUE(CancelDocumentWithLog(invoices, ReadDocumentRow(invoices, invoice), QStringLiteral("Invoices")));
    EXPECT_EQ(quantities(), Lines{deliveryLine("ITEM1 10/0/0")});
    const CsnHeader freed = ReadCsnHeader(CsnKind::DebtorSale, sale);
    EXPECT_EQ(freed.invrecno, 0);
    EXPECT_EQ(CsnActionRefusal(CsnKind::DebtorSale, freed, CsnAction::Delete).toStdString(), "");
    ApplyCsnAction(CsnKind::DebtorSale, sale, CsnAction::Delete, QStringLiteral("csnscratch.dat"));
    rebuild();
    EXPECT_EQ(quantities(), Lines{deliveryLine("ITEM1 10/0/0")});
}

// An invoice made from consignment sales, changed afterwards: its sale still
// books what it sold, the goods it took back and sent out are moved once,
// and its cancellation takes back what the sale booked; a rebuild agrees at
// each step.
TEST_F(ConsignmentRebuild, AChangedInvoiceFromConsignmentSales)
{
    delivery = save(request(DocKind::Consignment, "D001", {line(item1, 10, 50.00, SR)})).number;
    const qint64 sale = saveCsn(CsnKind::DebtorSale, {}, {csnLine(CsnKind::DebtorSale, item1, 4, delivery)});
    generateInvoices();
    const int invoice = ReadCsnHeader(CsnKind::DebtorSale, sale).invrecno;

    // Changed as its window saves it: the stored header and lines, one
    // quantity less.
    db::Query header;
    header.setDatabaseName(QueryModuleDatabase);
    header.setSqlText(QStringLiteral("select * from sales where record=:nRecord"));
    header.paramByName(QStringLiteral("nRecord")).setValue(invoice);
    header.open();
    DocumentSaveRequest change = request(DocKind::SalesInvoice, "D001", {});
    change.adding = false;
    change.header = ReadHeader(header);
    header.close();
    db::Query lines;
    lines.setDatabaseName(QueryModuleDatabase);
    lines.setSqlText(LineListSql(DocKind::SalesInvoice));
    lines.paramByName(QStringLiteral("nSalerecno")).setValue(invoice);
    lines.open();
    change.lines = ReadLines(lines);
    lines.close();
    ASSERT_EQ(change.lines.size(), 1);
    change.lines[0].qty = 3;
    RecalcLine(change.lines[0], true, 6.0);
    totals(change);
    save(change);

    const Lines quantitiesSaved = quantities();
    EXPECT_EQ(quantitiesSaved, Lines{deliveryLine("ITEM1 10/4/0")});
    const Lines stock = onHand();
    rebuild();
    EXPECT_EQ(quantities(), quantitiesSaved);
    EXPECT_EQ(onHand(), stock);

    const ManagerKindInfo& invoices = ManagerKinds().first();
    ASSERT_TRUE(CancelDocumentWithLog(invoices, ReadDocumentRow(invoices, invoice), QStringLiteral("Invoices")));
    EXPECT_EQ(quantities(), Lines{deliveryLine("ITEM1 10/0/0")});
    rebuild();
    EXPECT_EQ(quantities(), Lines{deliveryLine("ITEM1 10/0/0")});
}

}  // namespace
