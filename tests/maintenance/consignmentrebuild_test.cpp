// Consignment quantities through the program's own saves and jobs, and the
// ledger rebuild after them: the delivered, sold and returned quantities of
// every delivery and receipt line, and the stock on hand, are what the
// saves and jobs left, and a rebuild writes them back alike; a creditors'
// consignment sale extracted later books no more than a receipt holds, and
// no road takes an invoice from under a numbered one.

#include "tests/documents/docfixture.h"

#include "assets/itemstoinvoice.h"
#include "core/utils.h"
#include "documents/consignmentjobs.h"
#include "documents/consignments.h"
#include "documents/documentlines.h"
#include "documents/documentoperations.h"
#include "documents/forms/frmcsn.h"
#include "documents/itemsposting.h"
#include "documents/itemtoinvoice.h"
#include "maintenance/clearsales.h"
#include "maintenance/forms/frmclosegl.h"
#include "maintenance/rebuild.h"
#include "maintenance/yearend.h"
#include "platform/db/query.h"
#include "platform/ui/access.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "services/consignmentholds.h"
#include "services/saveoutcome.h"
#include "services/stockposting.h"
#include "tests/support/rowdiff.h"
#include "tests/support/shots.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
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
    // Party: the debtor or creditor, when not D001 or C001.
    qint64 saveCsn(CsnKind kind, const QString& tranno, QVector<CsnLine> lines, qint64 record = -5,
                   const QDate& date = QDate(2024, 4, 2), int party = 0)
    {
        CsnHeader h;
        h.record = record;
        h.arprecno = party > 0 ? party : CsnKindInfoOf(kind).debtor ? debtor : creditor;
        h.date = date;
        h.tranno = tranno;
        EXPECT_EQ(CheckConsignmentQuantities(kind, h.record, lines), 0) << lines.first().valerror.toStdString();
        return SaveConsignmentDocument(kind, h, lines, record < 0).record;
    }
    // A line of a sale or return drawing Qty of Item on consignment CsnNo, as
    // its line window fills it; a receipt's line names no consignment.
    CsnLine csnLine(CsnKind kind, int item, double qty, const QString& csnNo = {}, int party = 0)
    {
        CsnLine l;
        l.stkrecno = item;
        l.qty = qty;
        if (kind == CsnKind::CreditorReceipt) {
            l.maindesc = CsnStockOfRecord(item).name;
            return l;
        }
        if (party <= 0) party = CsnKindInfoOf(kind).debtor ? debtor : creditor;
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
    void extract(const QDate& docDate = QDate(2024, 4, 30))
    {
        const ui::JobResult r = job([docDate](ui::JobReport& rep) {
            ExtractCreditorConsignmentSales(rep, docDate, QStringLiteral("csnextract.dat"));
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
    // An item to invoice of Qty of the consigned goods, as its line form
    // saves it.
    void addItem(double qty)
    {
        ItemToInvoice it;
        it.arprecno = debtor;
        it.date = QDate(2024, 4, 2);
        it.ref = QStringLiteral("JOB-1");
        it.consol = false;
        it.line = line(consigned, qty, 20.00, SR);
        SaveItemToInvoice(it);
    }
    // The "!?" invoice Create Invoices From Items makes of one item of Qty.
    int createdInvoice(double qty)
    {
        addItem(qty);
        EXPECT_EQ(CreateInvoicesFromItems(), 1);
        return scalar("select record from sales where invno='!?'").toInt();
    }
    // Every row of every table of the company, and the preferences:
    // "table: value|value|...".
    QStringList everyRow()
    {
        QStringList all;
        QStringList tables{QStringLiteral("prefer")};
        for (const db::Row& t : sql("select name from sqlite_master where type='table' order by name").rows)
            tables << t.value(0).toString();
        for (const QString& t : tables) {
            for (const db::Row& r : sql(QStringLiteral("select * from \"%1\" order by rowid").arg(t)).rows) {
                QStringList values;
                for (const QVariant& v : r) values << v.toString();
                all << t + QStringLiteral(": ") + values.join(QLatin1Char('|'));
            }
        }
        return all;
    }
    // Ready for the year-end closing of 2024, with entries allowed in 2025.
    void readyForClosing()
    {
        readyForStockJobs(QStringLiteral("FIFO"));
        account("RE", "RE");
        sql("update prefer set entrydate2='2025-12-31'");
    }
    // The year-end closing that condenses the year up to Date (the way that
    // does not keep the closed data).
    ui::JobResult condenseYear(const QDate& date = QDate(2024, 12, 31))
    {
        YearEndOptions o;
        o.CloseDate = date;
        o.KeepClosedData = false;
        o.RERecNo = scalar("select coalesce(min(record),0) from glac where gltype='RE'").toInt();
        return job([o](ui::JobReport& r) { YearEndClosingJob(r, o); });
    }
    // What RC-001 holds open (received less sold less returned) and the
    // consigned goods at home, which sound books keep equal.
    double openOnReceipt(qint64 receipt)
    {
        return scalar("select sum(qty-qtysold-qtyretn) from csncrct2 where salerecno=:r", {{"r", receipt}}).toDouble();
    }
    double atHome() { return DocFixture::onHand(consigned); }
    // A return to the receipt's creditor of everything the receipt holds
    // open is let go and saved, and it holds nothing open after; nothing is
    // left at home unless Home is given.
    void returnWhatIsOpen(qint64 receipt, const QDate& date = QDate(2024, 4, 2), double home = 0)
    {
        const double open = openOnReceipt(receipt);
        ASSERT_GT(open, 0);
        const QString number = scalar("select tranno from csncrct where record=:r", {{"r", receipt}}).toString();
        const int party = scalar("select arprecno from csncrct where record=:r", {{"r", receipt}}).toInt();
        EXPECT_EQ(checked(CsnKind::CreditorReturn, {csnLine(CsnKind::CreditorReturn, consigned, open, number, party)}), "");
        saveCsn(CsnKind::CreditorReturn, {}, {csnLine(CsnKind::CreditorReturn, consigned, open, number, party)}, -5, date,
                party);
        EXPECT_DOUBLE_EQ(openOnReceipt(receipt), 0);
        EXPECT_DOUBLE_EQ(atHome(), home);
    }

    // What Get All offers a creditors' return (or a debtors' sale):
    // "receipt quantity" a line.
    Lines offered(CsnKind kind = CsnKind::CreditorReturn)
    {
        QVector<CsnLine> all;
        AddAllOpenConsignmentLines(kind, CsnKindInfoOf(kind).debtor ? debtor : creditor, -9, all);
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

    // The stored invoice (or delivery) as its window hands it to the save
    // for a change.
    DocumentSaveRequest storedInvoice(int invoice, DocKind kind = DocKind::SalesInvoice)
    {
        db::Query header;
        header.setDatabaseName(QueryModuleDatabase);
        header.setSqlText(kind == DocKind::Consignment ? QStringLiteral("select * from consign where record=:nRecord")
                                                       : QStringLiteral("select * from sales where record=:nRecord"));
        header.paramByName(QStringLiteral("nRecord")).setValue(invoice);
        header.open();
        DocumentSaveRequest change = request(kind, "D001", {});
        change.adding = false;
        change.header = ReadHeader(header);
        header.close();
        db::Query lines;
        lines.setDatabaseName(QueryModuleDatabase);
        lines.setSqlText(LineListSql(kind));
        lines.paramByName(QStringLiteral("nSalerecno")).setValue(invoice);
        lines.open();
        change.lines = ReadLines(lines);
        lines.close();
        return change;
    }

    // Every stock movement, in an order a rebuild keeps.
    Lines movements()
    {
        Lines out;
        for (const db::Row& r : sql("select a.trantype, a.ref, b.code, a.qty, a.isin, a.tranrecno, a.tranrecno2 from "
                                    "stokmove a join stokdat b on (a.stkrecno=b.record) order by a.trantype, "
                                    "a.tranrecno, a.tranrecno2, b.code, a.isin, a.qty")
                                    .rows)
            out.push_back(QStringLiteral("%1 %2 %3 %4%5 %6/%7")
                              .arg(r[0].toString(), r[1].toString(), r[2].toString(),
                                   r[4].toBool() ? QStringLiteral("+") : QStringLiteral("-"))
                              .arg(r[3].toDouble())
                              .arg(r[5].toInt())
                              .arg(r[6].toInt())
                              .toStdString());
        return out;
    }
    // A rebuild leaves every consignment line, stock movement and quantity
    // on hand as the saves and jobs left them.
    void rebuildKeepsEverything()
    {
        const Lines lines = quantities(), moves = movements(), stock = onHand();
        rebuild();
        EXPECT_EQ(quantities(), lines);
        EXPECT_EQ(movements(), moves);
        EXPECT_EQ(onHand(), stock);
    }
    // As rebuildKeepsEverything, but for the movements a cancellation keeps
    // at zero, which the rebuild does not write again: nothing moves.
    void rebuildMovesNothing()
    {
        const auto moving = [this] {
            Lines out;
            for (const std::string& m : movements())
                if (m.find(" -0 ") == std::string::npos && m.find(" +0 ") == std::string::npos) out.push_back(m);
            return out;
        };
        const Lines lines = quantities(), moves = moving(), stock = onHand();
        rebuild();
        EXPECT_EQ(quantities(), lines);
        EXPECT_EQ(moving(), moves);
        EXPECT_EQ(onHand(), stock);
    }
    // The manager's refusal of Action on the consignment document, as the
    // button asks and again inside its transaction.
    void expectRefused(CsnKind kind, qint64 record, CsnAction action, const std::string& refusal)
    {
        EXPECT_EQ(CsnActionRefusal(kind, ReadCsnHeader(kind, record), action).toStdString(), refusal);
        try {
            ApplyCsnAction(kind, record, action, QStringLiteral("csnscratch.dat"));
            ADD_FAILURE() << "not refused";
        } catch (const SaveRefusal& r) {
            EXPECT_EQ(r.what(), refusal);
        }
    }
    // Books of an earlier edition: the stored delivery or receipt Header
    // holds Item on one more line, of Qty, and has posted it.
    void storeSecondLine(const char* table, qint64 header, int item, double qty)
    {
        const QString t = QLatin1String(table);
        sql(QStringLiteral("insert into %1 (salerecno, stkrecno, maindesc, qty, qtysold, qtyretn) select salerecno, "
                           "stkrecno, maindesc, :q, 0, 0 from %1 where salerecno=:h and stkrecno=:s")
                .arg(t),
            {{"q", qty}, {"h", header}, {"s", item}});
        rebuild();
    }
    // The lines of the delivery as quantities() gives them.
    Lines deliveryLines()
    {
        Lines out;
        for (const std::string& l : quantities())
            if (l.rfind(deliveryLine(""), 0) == 0) out.push_back(l);
        return out;
    }
    // What a consignment save of Lines says of them: "" or the line's message.
    std::string checked(CsnKind kind, QVector<CsnLine> lines, qint64 record = -5)
    {
        CheckConsignmentQuantities(kind, record, lines);
        return lines.first().valerror.toStdString();
    }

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
    // What RC-001 still holds is what Get All offers (once per stock): 7
    // booked open, less the 2 extracted and not yet numbered, which a return
    // may not take either.
    EXPECT_EQ(offered(), Lines{"RC-001 5"});
    const Lines stock = onHand();

    rebuild();
    EXPECT_EQ(quantities(), saved);
    EXPECT_EQ(offered(), Lines{"RC-001 5"});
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
        expectRefused(CsnKind::DebtorSale, sale, action,
                      "This transaction cannot be " + CsnActionWord(action).toStdString() + " because it being used");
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
    DocumentSaveRequest change = storedInvoice(invoice);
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

// A delivery of an earlier edition holding one item on two lines (6 and 4):
// each unit is booked once, the first line filled first. Get All offers
// the 7 left as one line, the quantity check lets all 7 go, and whether
// they are sold or sent back, both lines end full; a rebuild agrees at every
// step.
TEST_F(ConsignmentRebuild, ADeliveryHoldingAnItemTwiceBooksEachUnitOnce)
{
    struct Road {
        const char* name;
        CsnKind kind;
        std::vector<std::string> ends;
    };
    const Road roads[] = {
        {"sold", CsnKind::DebtorSale, {"ITEM1 6/6/0", "ITEM1 4/4/0"}},
        {"returned", CsnKind::DebtorReturn, {"ITEM1 6/3/3", "ITEM1 4/0/4"}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        delivery = save(request(DocKind::Consignment, "D001", {line(item1, 6, 50.00, SR)})).number;
        const qint64 d = scalar("select record from consign where invno=:n", {{"n", delivery}}).toLongLong();
        storeSecondLine("consign2", d, item1, 4);

        saveCsn(CsnKind::DebtorSale, {}, {csnLine(CsnKind::DebtorSale, item1, 3, delivery)});
        generateInvoices();
        EXPECT_EQ(deliveryLines(), Lines({deliveryLine("ITEM1 6/3/0"), deliveryLine("ITEM1 4/0/0")}));
        EXPECT_EQ(offered(CsnKind::DebtorSale), Lines{(delivery + QStringLiteral(" 7")).toStdString()});
        rebuildKeepsEverything();

        EXPECT_EQ(checked(road.kind, {csnLine(road.kind, item1, 8, delivery)}), "Quantity exceeds consignment bal. of 7.00");
        saveCsn(road.kind, {}, {csnLine(road.kind, item1, 7, delivery)});
        if (road.kind == CsnKind::DebtorSale) generateInvoices();
        Lines ends;
        for (const std::string& e : road.ends) ends.push_back(deliveryLine(e.c_str()));
        EXPECT_EQ(deliveryLines(), ends);
        EXPECT_EQ(offered(CsnKind::DebtorSale), Lines{});
        EXPECT_EQ(checked(road.kind, {csnLine(road.kind, item1, 1, delivery)}), "Quantity exceeds consignment bal. of 0.00");
        rebuildKeepsEverything();
    }
}

// A creditors' receipt of an earlier edition holding one item on two lines
// (6 and 4): invoices of 3 and 4, extracted and numbered, book 7 once; the 3
// left go back to the creditor; a rebuild agrees at every step.
TEST_F(ConsignmentRebuild, AReceiptHoldingAnItemTwiceBooksEachUnitOnce)
{
    rc1 = saveCsn(CsnKind::CreditorReceipt, "RC-001", {csnLine(CsnKind::CreditorReceipt, consigned, 6)});
    storeSecondLine("csncrct2", rc1, consigned, 4);
    sell(3);
    sell(4);
    extract();
    assign();
    EXPECT_EQ(quantities(), Lines({"csncrct2 RC-001 CONS 6/6/0", "csncrct2 RC-001 CONS 4/1/0"}));
    EXPECT_EQ(offered(), Lines{"RC-001 3"});
    rebuildKeepsEverything();

    EXPECT_EQ(checked(CsnKind::CreditorReturn, {csnLine(CsnKind::CreditorReturn, consigned, 4, "RC-001")}),
              "Quantity exceeds consignment bal. of 3.00");
    saveCsn(CsnKind::CreditorReturn, {}, {csnLine(CsnKind::CreditorReturn, consigned, 3, "RC-001")});
    EXPECT_EQ(quantities(), Lines({"csncrct2 RC-001 CONS 6/6/0", "csncrct2 RC-001 CONS 4/1/3"}));
    EXPECT_EQ(offered(), Lines{});
    rebuildKeepsEverything();
}

// Get All offers what a sale may still draw, as its save's check counts
// it: a sale reported but not yet invoiced takes its share, though only an
// invoiced one is booked on the delivery line.
TEST_F(ConsignmentRebuild, GetAllOffersWhatTheQuantityCheckLetsGo)
{
    delivery = save(request(DocKind::Consignment, "D001", {line(item1, 10, 50.00, SR)})).number;
    saveCsn(CsnKind::DebtorSale, {}, {csnLine(CsnKind::DebtorSale, item1, 3, delivery)});
    generateInvoices();
    saveCsn(CsnKind::DebtorSale, {}, {csnLine(CsnKind::DebtorSale, item1, 2, delivery)});
    saveCsn(CsnKind::DebtorReturn, {}, {csnLine(CsnKind::DebtorReturn, item1, 1, delivery)});
    EXPECT_EQ(deliveryLines(), Lines{deliveryLine("ITEM1 10/3/1")});
    EXPECT_EQ(offered(CsnKind::DebtorSale), Lines{(delivery + QStringLiteral(" 4")).toStdString()});
    EXPECT_EQ(offered(CsnKind::DebtorReturn), Lines{(delivery + QStringLiteral(" 4")).toStdString()});
    saveCsn(CsnKind::DebtorSale, {}, {csnLine(CsnKind::DebtorSale, item1, 4, delivery)});
    EXPECT_EQ(offered(CsnKind::DebtorSale), Lines{});
    EXPECT_EQ(checked(CsnKind::DebtorSale, {csnLine(CsnKind::DebtorSale, item1, 1, delivery)}),
              "Quantity exceeds consignment bal. of 0.00");
}

// An invoiced debtors' consignment sale, unlocked: a change of what it sold
// is refused and writes nothing; a change of its remarks is saved and keeps
// the lines its invoice names. A rebuild agrees.
TEST_F(ConsignmentRebuild, AnInvoicedDebtorSaleKeepsWhatItSold)
{
    delivery = save(request(DocKind::Consignment, "D001", {line(item1, 10, 50.00, SR), line(item2, 5, 12.50, SR)})).number;
    const qint64 sale = saveCsn(CsnKind::DebtorSale, {}, {csnLine(CsnKind::DebtorSale, item1, 3, delivery)});
    generateInvoices();
    saveCsn(CsnKind::DebtorSale, {}, {csnLine(CsnKind::DebtorSale, item1, 2, delivery)});
    saveCsn(CsnKind::DebtorReturn, {}, {csnLine(CsnKind::DebtorReturn, item1, 1, delivery)});
    ToggleCsnLock(CsnKind::DebtorSale, sale);
    const CsnHeader stored = ReadCsnHeader(CsnKind::DebtorSale, sale);
    ASSERT_GT(stored.invrecno, 0);
    sql("insert into ardata (arpcode, arpname) values ('D002', 'Another Debtor')");
    const int otherDebtor = scalar("select record from ardata where arpcode='D002'").toInt();
    const Lines before = quantities();
    const db::Result linesBefore = sql("select * from csnsale2 order by record");

    struct Change {
        const char* name;
        std::function<void(CsnHeader&, QVector<CsnLine>&)> make;
    };
    const Change changes[] = {
        {"quantity", [](CsnHeader&, QVector<CsnLine>& l) { l[0].qty = 1; }},
        {"item", [&](CsnHeader&, QVector<CsnLine>& l) { l[0] = csnLine(CsnKind::DebtorSale, item2, 3, delivery); }},
        {"line added", [&](CsnHeader&, QVector<CsnLine>& l) { l.append(csnLine(CsnKind::DebtorSale, item2, 1, delivery)); }},
        {"line removed", [](CsnHeader&, QVector<CsnLine>& l) { l.clear(); }},
        {"debtor", [&](CsnHeader& h, QVector<CsnLine>&) { h.arprecno = otherDebtor; }},
        {"number", [](CsnHeader& h, QVector<CsnLine>&) { h.tranno = QStringLiteral("CSNS-RENAMED"); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        CsnHeader h = stored;
        QVector<CsnLine> lines = ReadCsnLines(CsnKind::DebtorSale, sale);
        c.make(h, lines);
        try {
            SaveConsignmentDocument(CsnKind::DebtorSale, h, lines, false);
            ADD_FAILURE() << "not refused";
        } catch (const CsnSoldLinesRefusal& r) {
            EXPECT_EQ(r.why, QStringLiteral("Invoice ") + stored.invno +
                                 QStringLiteral(" was made from this consignment sale: its number, debtor, items and "
                                                "quantities cannot be changed. Cancel the invoice first"));
        }
        EXPECT_EQ(quantities(), before);
        EXPECT_EQ(sql("select * from csnsale2 order by record").rows, linesBefore.rows);
    }

    CsnHeader h = stored;
    h.remarks = QStringLiteral("Reported by phone");
    SaveConsignmentDocument(CsnKind::DebtorSale, h, ReadCsnLines(CsnKind::DebtorSale, sale), false);
    EXPECT_EQ(scalar("select remarks from csnsale where record=:r", {{"r", sale}}).toString(), h.remarks);
    EXPECT_EQ(sql("select * from csnsale2 order by record").rows, linesBefore.rows);
    EXPECT_EQ(scalar("select count(*) from salesdet a join csnsale2 b on (a.csnsalerecno=b.record)").toInt(), 1);
    EXPECT_EQ(quantities(), before);
    rebuildKeepsEverything();
}

// A numbered creditors' consignment sale is not changed in what it sold
// (it is deleted or cancelled and extracted again); nor is the invoice it
// accounts to the creditor, in its consigned goods, changed, cancelled or
// deleted under it.
TEST_F(ConsignmentRebuild, ANumberedCreditorSaleAndItsInvoiceKeepWhatWasSold)
{
    rc1 = saveCsn(CsnKind::CreditorReceipt, "RC-001", {csnLine(CsnKind::CreditorReceipt, consigned, 10)});
    const int invoice = sell(3);
    extract();
    assign();
    const qint64 sale = scalar("select salerecno from csncsal2 where invrecno=:i", {{"i", invoice}}).toLongLong();
    ToggleCsnLock(CsnKind::CreditorSale, sale);
    const CsnHeader stored = ReadCsnHeader(CsnKind::CreditorSale, sale);
    const Lines before = quantities();
    QVector<CsnLine> lines = ReadCsnLines(CsnKind::CreditorSale, sale);
    ASSERT_EQ(lines.size(), 1);
    lines[0].qty = 1;
    try {
        SaveConsignmentDocument(CsnKind::CreditorSale, stored, lines, false);
        ADD_FAILURE() << "not refused";
    } catch (const CsnSoldLinesRefusal& r) {
        EXPECT_EQ(r.why.toStdString(),
                  "This creditor's consignment sale is numbered: its creditor, items and quantities cannot be changed. "
                  "Delete or cancel it and extract again");
    }
    EXPECT_EQ(quantities(), before);
    EXPECT_DOUBLE_EQ(scalar("select qty from csncsal2 where salerecno=:s", {{"s", sale}}).toDouble(), 3);

    const ManagerKindInfo& invoices = ManagerKinds().first();
    const DocumentRow row = ReadDocumentRow(invoices, invoice);
    EXPECT_EQ(DeleteRefusal(invoices, row).toStdString(),
              "This invoice number is currently in use by another module and cannot be deleted");
    EXPECT_EQ(CancelRefusal(invoices, row).toStdString(),
              "This invoice number is currently in use by another module and cannot be cancelled");

    // The sale's lines name the invoice by its number as well.
    const QString number = scalar("select invno from sales where record=:i", {{"i", invoice}}).toString();
    for (const bool renumbered : {false, true}) {
        SCOPED_TRACE(renumbered ? "number" : "quantity");
        DocumentSaveRequest change = storedInvoice(invoice);
        ASSERT_EQ(change.lines.size(), 1);
        if (renumbered) {
            change.header.invno = QStringLiteral("IV-RENAMED");
        } else {
            change.lines[0].qty = 1;
            RecalcLine(change.lines[0], true, 6.0);
            totals(change);
        }
        const DocumentSaveResult refused = SaveDocument(change);
        EXPECT_EQ(refused.outcome, DocumentSaveResult::Refused);
        EXPECT_EQ(refused.message.toStdString(),
                  "Creditor's consignment sale " + stored.tranno.toStdString() +
                      " accounts the consignment items of this invoice as sold: the invoice's number and those items' "
                      "quantities cannot be changed. Delete or cancel that consignment sale first");
        EXPECT_DOUBLE_EQ(scalar("select sum(qty) from salesdet where salerecno=:i", {{"i", invoice}}).toDouble(), 3);
        EXPECT_EQ(scalar("select invno from sales where record=:i", {{"i", invoice}}).toString(), number);
    }
    rebuildKeepsEverything();
}

// The delivery's own booking routine, called on books the saves, jobs and
// manager made: whatever its lines held before, it books what the invoiced
// sales sold and the returns took back, once; an uninvoiced sale and a
// cancelled one book nothing, and another delivery is left alone. A second
// call changes nothing.
TEST_F(ConsignmentRebuild, UpdateConsignmentQuantitiesBooksADeliveryByTheOneRule)
{
    delivery = save(request(DocKind::Consignment, "D001", {line(item1, 10, 50.00, SR), line(item2, 5, 12.50, SR)})).number;
    const qint64 d = scalar("select record from consign where invno=:n", {{"n", delivery}}).toLongLong();
    const QString other = save(request(DocKind::Consignment, "D001", {line(item1, 4, 50.00, SR)})).number;
    const qint64 d2 = scalar("select record from consign where invno=:n", {{"n", other}}).toLongLong();
    saveCsn(CsnKind::DebtorSale, {}, {csnLine(CsnKind::DebtorSale, item1, 3, delivery)});
    saveCsn(CsnKind::DebtorSale, {}, {csnLine(CsnKind::DebtorSale, item1, 2, other)});
    generateInvoices();
    const qint64 cancelled = saveCsn(CsnKind::DebtorSale, {}, {csnLine(CsnKind::DebtorSale, item1, 1, delivery)});
    ApplyCsnAction(CsnKind::DebtorSale, cancelled, CsnAction::Cancel, QStringLiteral("csnscratch.dat"));
    saveCsn(CsnKind::DebtorSale, {}, {csnLine(CsnKind::DebtorSale, item1, 2, delivery)});  // not invoiced
    saveCsn(CsnKind::DebtorReturn, {},
            {csnLine(CsnKind::DebtorReturn, item1, 1, delivery), csnLine(CsnKind::DebtorReturn, item2, 1, delivery)});
    const Lines booked{deliveryLine("ITEM1 10/3/1"), deliveryLine("ITEM2 5/0/1")};
    ASSERT_EQ(deliveryLines(), booked);

    sql("update consign2 set qtysold=99, qtyretn=77");
    UpdateConsignmentQuantities(static_cast<int>(d));
    EXPECT_EQ(deliveryLines(), booked);
    EXPECT_EQ(sql("select qtysold, qtyretn from consign2 where salerecno=:d", {{"d", d2}}).rows,
              (QVector<db::Row>{{99.0, 77.0}}));
    const db::Result once = sql("select * from consign2 order by record");
    UpdateConsignmentQuantities(static_cast<int>(d));
    EXPECT_EQ(sql("select * from consign2 order by record").rows, once.rows);
    UpdateConsignmentQuantities(static_cast<int>(d2));
    EXPECT_EQ(sql("select qtysold, qtyretn from consign2 where salerecno=:d", {{"d", d2}}).rows,
              (QVector<db::Row>{{2.0, 0.0}}));
    UpdateConsignmentQuantities(0);  // no delivery: nothing
    EXPECT_EQ(deliveryLines(), booked);

    // A changed delivery's save writes its lines again and books them
    // through the routine: what was sold and returned stays booked.
    DocumentSaveRequest change = storedInvoice(static_cast<int>(d), DocKind::Consignment);
    ASSERT_EQ(change.lines.size(), 2);
    change.lines[1].qty = 6;
    RecalcLine(change.lines[1], true, 6.0);
    totals(change);
    save(change);
    EXPECT_EQ(deliveryLines(), Lines({deliveryLine("ITEM1 10/3/1"), deliveryLine("ITEM2 6/0/1")}));
    rebuildKeepsEverything();
}

// Stored books of an earlier edition holding ITEM1 on two lines of the
// delivery (6 and 4): 5 sold (invoiced) and 3 returned fill the lines in
// their order, each unit once, whatever the lines held and however often
// the routine runs.
TEST_F(ConsignmentRebuild, UpdateConsignmentQuantitiesBooksAnItemOnTwoLinesOnce)
{
    delivery = save(request(DocKind::Consignment, "D001", {line(item1, 6, 50.00, SR)})).number;
    const qint64 d = scalar("select record from consign where invno=:n", {{"n", delivery}}).toLongLong();
    storeSecondLine("consign2", d, item1, 4);
    saveCsn(CsnKind::DebtorSale, {}, {csnLine(CsnKind::DebtorSale, item1, 5, delivery)});
    generateInvoices();
    saveCsn(CsnKind::DebtorReturn, {}, {csnLine(CsnKind::DebtorReturn, item1, 3, delivery)});
    const Lines booked{deliveryLine("ITEM1 6/5/1"), deliveryLine("ITEM1 4/0/2")};
    ASSERT_EQ(deliveryLines(), booked);
    for (const char* held : {"qtysold=5, qtyretn=3", "qtysold=0, qtyretn=0", "qtysold=qty, qtyretn=qty"}) {
        SCOPED_TRACE(held);
        sql(QStringLiteral("update consign2 set ") + QLatin1String(held));
        for (int call = 1; call <= 2; ++call) {
            UpdateConsignmentQuantities(static_cast<int>(d));
            EXPECT_EQ(deliveryLines(), booked) << "call " << call;
        }
    }
    rebuildKeepsEverything();
}

// Goods of an invoice made from items to invoice, taken up by an extraction
// and numbered, are accounted to their creditor as sold. No road deletes or
// rewrites that invoice under the numbered sale: the items manager's Delete,
// Remove, a second Create, Clear Invoice Data and the invoice manager's
// Delete and Cancel are each refused with nothing written; a return of the 7
// still at home goes. Posted, the invoice keeps its goods, the sale names
// its number, and a later Create and extraction account its 3 once.
TEST_F(ConsignmentRebuild, NoRoadTakesAnItemsInvoiceFromUnderANumberedCreditorSale)
{
    rc1 = saveCsn(CsnKind::CreditorReceipt, "RC-001", {csnLine(CsnKind::CreditorReceipt, consigned, 10)});
    const int invoice = createdInvoice(3);
    extract();
    assign();
    ASSERT_EQ(receiptLine(rc1), "10/3/0");
    const QString sale = scalar("select b.tranno from csncsal2 a join csncsal b on (a.salerecno=b.record) "
                                "where a.invrecno=:i",
                                {{"i", invoice}})
                             .toString();
    ASSERT_FALSE(sale.isEmpty());

    // Every row of the tables a road could touch: "table: value|value|...".
    const auto books = [&] {
        Lines all;
        for (const char* t : {"sales", "salesdet", "item2inv", "batch", "csncsal", "csncsal2", "csncrct2", "stokmove",
                              "arledger", "gledger", "userlog"}) {
            for (const db::Row& r : sql(QStringLiteral("select * from ") + QLatin1String(t) + QStringLiteral(" order by record")).rows) {
                QStringList values;
                for (const QVariant& v : r) values << v.toString();
                all.push_back(std::string(t) + ": " + values.join(QLatin1Char('|')).toStdString());
            }
        }
        return all;
    };
    const auto before = books();
    const std::string deleted = "This invoice number is currently in use by another module and cannot be deleted";
    const std::string named = deleted + "\nKedai Runcit Ah Seng, invoice !? dated 02/04/2024: creditor's consignment sale " +
                              sale.toStdString();
    const std::string advice = "\nPost the created invoices, or delete or cancel that consignment sale, first";

    const ManagerKindInfo& items = *ManagerKindOfTag(1002145);
    const ManagerKindInfo& invoices = *ManagerKindOfTag(1000900);
    struct Road {
        const char* name;
        std::function<std::string()> refusal;  // as the road says it
        std::string expected;
    };
    const auto refusalOf = [](const std::function<void()>& run) -> std::string {
        try {
            run();
        } catch (const SaveRefusal& r) {
            return r.what();
        }
        return "not refused";
    };
    const auto inTransaction = [&](const ManagerKindInfo& kind, bool cancel) {
        SaveResult outcome;
        const DocumentRow row = ReadDocumentRow(kind, invoice);
        const bool done = cancel ? CancelDocumentWithLog(kind, row, QString::fromLatin1(kind.caption), &outcome)
                                 : DeleteDocument(kind, row, QString::fromLatin1(kind.caption), &outcome);
        return done ? std::string("not refused")
                    : (outcome.outcome == SaveOutcome::Refused ? "" : "failed: ") + outcome.message.toStdString();
    };
    const Road roads[] = {
        {"items manager's Delete, asked", [&] { return DeleteRefusal(items, ReadDocumentRow(items, invoice)).toStdString(); },
         deleted},
        {"items manager's Delete", [&] { return inTransaction(items, false); }, deleted},
        {"Remove, asked", [] { return CreatedInvoicesHeldRefusal(true).toStdString(); }, named + advice},
        {"Remove", [&] { return refusalOf([] { RemoveCreatedInvoices(); }); }, named + advice},
        {"Create, asked", [] { return CreatedInvoicesHeldRefusal(false).toStdString(); }, named + advice},
        {"Create", [&] { return refusalOf([] { CreateInvoicesFromItems(); }); }, named + advice},
        {"Clear Invoice Data",
         [] {
             const ClearSalesOutcome o = ClearInvoiceData(QDate(2024, 4, 1), QDate(2024, 4, 30));
             return o.refused ? o.error.toStdString() : "not refused";
         },
         named + "\nDelete or cancel that consignment sale first, or choose other dates"},
        {"invoice manager's Delete", [&] { return inTransaction(invoices, false); }, deleted},
        {"invoice manager's Cancel", [&] { return inTransaction(invoices, true); },
         "This invoice number is currently in use by another module and cannot be cancelled"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        EXPECT_EQ(road.refusal(), road.expected);
        EXPECT_EQ(books(), before);
    }
    EXPECT_EQ(checked(CsnKind::CreditorReturn, {csnLine(CsnKind::CreditorReturn, consigned, 7, "RC-001")}), "");

    // An extraction beside it finds nothing new: G 3 is accounted once.
    job([](ui::JobReport& rep) { ExtractCreditorConsignmentSales(rep, QDate(2024, 4, 30), QStringLiteral("csnextract.dat")); });
    EXPECT_EQ(receiptLine(rc1), "10/3/0");
    EXPECT_EQ(bookedOn(rc1), "10/3/0");

    // Posted, the invoice is numbered and the sale names it by that number.
    const ItemsPostingResult posted = PostItemsToInvoice(TemporaryInvoiceBatch(), diBatch, QString::fromLatin1(items.caption));
    ASSERT_TRUE(posted.posted) << posted.error.toStdString();
    const QString number = scalar("select invno from sales where record=:i", {{"i", invoice}}).toString();
    EXPECT_NE(number, QStringLiteral("!?"));
    EXPECT_EQ(scalar("select invno from csncsal2 where invrecno=:i", {{"i", invoice}}).toString(), number);

    // A later run beside it: the posted invoice stands, the new one of 2 is
    // extracted alone.
    addItem(2);
    ASSERT_EQ(CreateInvoicesFromItems(), 1);
    EXPECT_EQ(scalar("select count(*) from sales").toInt(), 2);
    extract();
    assign();
    EXPECT_EQ(receiptLine(rc1), "10/5/0");
    EXPECT_EQ(bookedOn(rc1), "10/5/0");
    rebuildKeepsEverything();
}


// Extract and Assign are two buttons: between them an invoice the
// extraction took up may be deleted, cancelled or changed, each accepted,
// since nothing is numbered yet. Assign then numbers nothing: it names the
// invoice and asks for Extract again, and every table is as it was. Once
// extracted again and numbered, the receipt holds open what is at home,
// and a return of it goes.
class StaleExtraction;
struct BetweenExtractAndAssign {
    const char* name;
    bool created;  // an invoice made from items to invoice ("!?")
    std::function<void(StaleExtraction&, int)> road;
    const char* says;  // the invoice's line of the refusal
};

void PrintTo(const BetweenExtractAndAssign& road, std::ostream* os) { *os << road.name; }

class StaleExtraction : public ConsignmentRebuild, public ::testing::WithParamInterface<BetweenExtractAndAssign> {
public:
    void changeTo(int invoice, double qty)
    {
        DocumentSaveRequest change = storedInvoice(invoice);
        ASSERT_EQ(change.lines.size(), 1);
        change.lines[0].qty = qty;
        RecalcLine(change.lines[0], true, 6.0);
        totals(change);
        save(change);
    }
    void remove(int tag, int invoice, bool cancel)
    {
        const ManagerKindInfo& kind = *ManagerKindOfTag(tag);
        SaveResult outcome;
        const DocumentRow row = ReadDocumentRow(kind, invoice);
        const bool done = cancel ? CancelDocumentWithLog(kind, row, QString::fromLatin1(kind.caption), &outcome)
                                 : DeleteDocument(kind, row, QString::fromLatin1(kind.caption), &outcome);
        ASSERT_TRUE(done) << outcome.message.toStdString();
    }
};

TEST_P(StaleExtraction, AssignNumbersNothingThatChangedSinceTheExtraction)
{
    const BetweenExtractAndAssign& road = GetParam();
    rc1 = saveCsn(CsnKind::CreditorReceipt, "RC-001", {csnLine(CsnKind::CreditorReceipt, consigned, 10)});
    const int invoice = road.created ? createdInvoice(3) : sell(3);
    extract();
    road.road(*this, invoice);

    const QStringList before = everyRow();
    const std::string refusal = std::string("The creditors' consignment sales extracted no longer agree with their "
                                            "invoices:\n") +
                                road.says + "\nRun Extract again, then Assign";
    EXPECT_EQ(StaleCreditorConsignmentExtractionRefusal().toStdString(), refusal);  // the manager's Assign button
    const ui::JobResult refused = job([](ui::JobReport& rep) { AssignCreditorConsignmentSaleNumbers(rep); });
    EXPECT_FALSE(refused.committed());
    EXPECT_EQ(refused.message.toStdString(), refusal);
    EXPECT_EQ(testsupport::rowDifferences(before, everyRow()), "");

    // Extract again (it may find nothing left to take up: the draft goes
    // all the same), then Assign.
    const ui::JobResult again = job(
        [](ui::JobReport& rep) { ExtractCreditorConsignmentSales(rep, QDate(2024, 4, 30), QStringLiteral("csnextract.dat")); });
    ASSERT_TRUE(again.committed()) << again.message.toStdString();
    EXPECT_EQ(StaleCreditorConsignmentExtractionRefusal(), QString());
    assign();
    EXPECT_EQ(scalar("select count(*) from csncsal where tranno=''").toInt(), 0);
    EXPECT_DOUBLE_EQ(openOnReceipt(rc1), atHome());
    rebuildMovesNothing();
    returnWhatIsOpen(rc1);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, StaleExtraction,
    ::testing::Values(
        BetweenExtractAndAssign{"Deleted", false, [](StaleExtraction& test, int i) { test.remove(1000900, i, false); },
                                "invoice IV00012: deleted since the extraction"},
        BetweenExtractAndAssign{"CreatedDeleted", true, [](StaleExtraction& test, int i) { test.remove(1002145, i, false); },
                                "invoice !?: deleted since the extraction"},
        BetweenExtractAndAssign{"Cancelled", false, [](StaleExtraction& test, int i) { test.remove(1000900, i, true); },
                                "Kedai Runcit Ah Seng, invoice IV00012 dated 02/04/2024: cancelled since the extraction"},
        BetweenExtractAndAssign{"ChangedTo1", false, [](StaleExtraction& test, int i) { test.changeTo(i, 1); },
                                "Kedai Runcit Ah Seng, invoice IV00012 dated 02/04/2024: changed since the extraction"},
        BetweenExtractAndAssign{"ChangedTo5", false, [](StaleExtraction& test, int i) { test.changeTo(i, 5); },
                                "Kedai Runcit Ah Seng, invoice IV00012 dated 02/04/2024: changed since the extraction"}),
    [](const ::testing::TestParamInfo<BetweenExtractAndAssign>& i) { return std::string(i.param.name); });

// An invoice whose consigned goods came from several creditors' receipts is
// accounted share by share, each creditor's numbered sale its own.
// Cancelling or deleting one share marks the invoice not processed; Extract
// then takes up that share alone (of each item, what the standing sales do
// not account, from the invoice's lines in their order), so the shares left
// standing are not sold twice. After it is numbered again every receipt
// holds what it held, open what is at home (less what was sold beyond what
// was received, which no receipt ever held), and goes back to its creditor;
// a rebuild moves nothing, and Extract and Assign once more number nothing.
struct ShareTakenBack {
    const char* name;
    std::vector<double> sold;  // the invoice's lines of the consigned goods
    double fromC001, fromC002;  // RC-A's and RC-B's receipts (0: none)
    const char* sale;           // the numbered sale taken back
    CsnAction action;
    const char* receipts;  // each receipt as the shares book it
    const char* shares;    // what the standing sales account, by creditor
    double home, oversold;
};

void PrintTo(const ShareTakenBack& c, std::ostream* os) { *os << c.name; }

class SplitInvoice : public ConsignmentRebuild, public ::testing::WithParamInterface<ShareTakenBack> {
public:
    // Every receipt: "number received/sold/returned", in order of entry.
    std::string receipts()
    {
        QStringList out;
        for (const db::Row& r : sql("select record, tranno from csncrct order by record").rows)
            out << r.value(1).toString() + QLatin1Char(' ') + QString::fromStdString(receiptLine(r.value(0).toLongLong()));
        return out.join(QStringLiteral(", ")).toStdString();
    }
    // What the standing numbered sales account: "creditor quantity".
    std::string shares()
    {
        QStringList out;
        for (const db::Row& r : sql("select c.arpcode, sum(a.qty) from csncsal2 a join csncsal b on (a.salerecno=b.record) "
                                    "join apdata c on (b.arprecno=c.record) where b.tranno<>'' and not b.cancelled "
                                    "group by c.arpcode order by c.arpcode")
                                    .rows)
            out << r.value(0).toString() + QLatin1Char(' ') + QString::number(r.value(1).toDouble());
        return out.join(QStringLiteral(", ")).toStdString();
    }
    double open()
    {
        return scalar("select coalesce(sum(qty-qtysold-qtyretn),0) from csncrct2 where stkrecno=:s", {{"s", consigned}})
            .toDouble();
    }
};

TEST_P(SplitInvoice, ExtractTakesUpTheShareTakenBackAlone)
{
    const ShareTakenBack& c = GetParam();
    const int c002 = party("apdata", "C002", "Kilang Kedua");
    const qint64 rcA = saveCsn(CsnKind::CreditorReceipt, "RC-A", {csnLine(CsnKind::CreditorReceipt, consigned, c.fromC001)},
                               -5, QDate(2024, 3, 1));
    const qint64 rcB = c.fromC002 > 0 ? saveCsn(CsnKind::CreditorReceipt, "RC-B",
                                                {csnLine(CsnKind::CreditorReceipt, consigned, c.fromC002)}, -5,
                                                QDate(2024, 3, 2), c002)
                                      : 0;
    QVector<DocLine> lines;
    for (const double q : c.sold) lines << line(consigned, q, 20.00, SR);
    DocumentSaveRequest invoice = request(DocKind::SalesInvoice, "D001", lines);
    invoice.header.date = QDate(2024, 4, 1);
    const int ig1 = save(invoice).record;
    extract();
    assign();
    ASSERT_EQ(receipts(), c.receipts);
    ASSERT_EQ(shares(), c.shares);
    ASSERT_DOUBLE_EQ(atHome(), c.home);

    const qint64 sale = scalar("select record from csncsal where tranno=:t", {{"t", c.sale}}).toLongLong();
    ASSERT_EQ(CsnActionRefusal(CsnKind::CreditorSale, ReadCsnHeader(CsnKind::CreditorSale, sale), c.action), QString());
    ApplyCsnAction(CsnKind::CreditorSale, sale, c.action, QStringLiteral("csnscratch.dat"));
    EXPECT_FALSE(scalar("select csncproc from sales where record=:i", {{"i", ig1}}).toBool());
    EXPECT_NE(shares(), c.shares);

    extract(QDate(2024, 5, 31));
    assign();
    EXPECT_EQ(receipts(), c.receipts);
    EXPECT_EQ(shares(), c.shares);
    EXPECT_DOUBLE_EQ(atHome(), c.home);
    EXPECT_DOUBLE_EQ(open(), c.home + c.oversold);
    EXPECT_TRUE(scalar("select csncproc from sales where record=:i", {{"i", ig1}}).toBool());

    // Once more: nothing is left to take up, and nothing is numbered.
    const QStringList sales = everyRow().filter(QStringLiteral("csncsal"));
    const ui::JobResult again = job(
        [](ui::JobReport& rep) { ExtractCreditorConsignmentSales(rep, QDate(2024, 6, 1), QStringLiteral("csnextract.dat")); });
    ASSERT_TRUE(again.committed());
    EXPECT_TRUE(again.finishAsError);
    EXPECT_EQ(again.finishText, open() > 0 ? "No sales invoices found with stock items sold from consignments received"
                                           : "No consignments with open quantities found");
    const ui::JobResult none = job([](ui::JobReport& rep) { AssignCreditorConsignmentSaleNumbers(rep); });
    EXPECT_EQ(none.finishText, "0 Records Assigned");
    EXPECT_EQ(testsupport::rowDifferences(sales, everyRow().filter(QStringLiteral("csncsal"))), "");
    EXPECT_EQ(receipts(), c.receipts);
    rebuildMovesNothing();

    double home = atHome();
    for (const qint64 receipt : {rcA, rcB}) {
        if (receipt <= 0 || openOnReceipt(receipt) <= 0) continue;
        home -= openOnReceipt(receipt);
        returnWhatIsOpen(receipt, QDate(2024, 6, 3), home);
    }
    EXPECT_DOUBLE_EQ(open(), 0);
    rebuildMovesNothing();
}

INSTANTIATE_TEST_SUITE_P(
    Shares, SplitInvoice,
    ::testing::Values(
        ShareTakenBack{"FirstCancelled", {5}, 3, 10, "CSNCS00001", CsnAction::Cancel, "RC-A 3/3/0, RC-B 10/2/0",
                       "C001 3, C002 2", 8, 0},
        ShareTakenBack{"FirstDeleted", {5}, 3, 10, "CSNCS00001", CsnAction::Delete, "RC-A 3/3/0, RC-B 10/2/0",
                       "C001 3, C002 2", 8, 0},
        ShareTakenBack{"SecondCancelled", {5}, 3, 10, "CSNCS00002", CsnAction::Cancel, "RC-A 3/3/0, RC-B 10/2/0",
                       "C001 3, C002 2", 8, 0},
        ShareTakenBack{"SecondDeleted", {5}, 3, 10, "CSNCS00002", CsnAction::Delete, "RC-A 3/3/0, RC-B 10/2/0",
                       "C001 3, C002 2", 8, 0},
        // Lines of 2 and 3: C001's sale holds 2 of the first and 1 of the
        // second, C002's 2 of the second.
        ShareTakenBack{"TwoLinesFirstCancelled", {2, 3}, 3, 10, "CSNCS00001", CsnAction::Cancel,
                       "RC-A 3/3/0, RC-B 10/2/0", "C001 3, C002 2", 8, 0},
        ShareTakenBack{"TwoLinesSecondDeleted", {2, 3}, 3, 10, "CSNCS00002", CsnAction::Delete,
                       "RC-A 3/3/0, RC-B 10/2/0", "C001 3, C002 2", 8, 0},
        ShareTakenBack{"TwoLinesAcrossBothCancelled", {4, 1}, 3, 10, "CSNCS00002", CsnAction::Cancel,
                       "RC-A 3/3/0, RC-B 10/2/0", "C001 3, C002 2", 8, 0},
        // 8 sold of the 7 received: the 1 beyond them is no creditor's.
        ShareTakenBack{"OversoldCancelled", {8}, 7, 0, "CSNCS00001", CsnAction::Cancel, "RC-A 7/7/0", "C001 7", -1, 1}),
    [](const ::testing::TestParamInfo<ShareTakenBack>& i) { return std::string(i.param.name); });

// The closing that condenses and Clear Invoice Data read the same rule as
// Extract: after one share of a split invoice is cancelled, that share alone
// is not yet accounted, and they wait for Extract and Assign; then the
// closing removes the invoice and each receipt keeps what its shares sold.
TEST_F(SplitInvoice, TheClosingAndTheClearingWaitForTheShareTakenBack)
{
    readyForClosing();
    const int c002 = party("apdata", "C002", "Kilang Kedua");
    saveCsn(CsnKind::CreditorReceipt, "RC-A", {csnLine(CsnKind::CreditorReceipt, consigned, 3)}, -5, QDate(2024, 3, 1));
    saveCsn(CsnKind::CreditorReceipt, "RC-B", {csnLine(CsnKind::CreditorReceipt, consigned, 10)}, -5, QDate(2024, 3, 2),
            c002);
    sell(5);
    extract(QDate(2025, 1, 2));
    assign();
    ApplyCsnAction(CsnKind::CreditorSale, scalar("select record from csncsal where tranno='CSNCS00001'").toLongLong(),
                   CsnAction::Cancel, QStringLiteral("csnscratch.dat"));
    ASSERT_EQ(PlanCreditorConsignmentSales().size(), 1);
    EXPECT_EQ(PlanCreditorConsignmentSales().first().qty, 3);
    const std::string unaccounted =
        "These invoices sold creditors' consignment goods not yet accounted to their creditors and cannot be removed:\n"
        "Kedai Runcit Ah Seng, invoice IV00012 dated 02/04/2024: ";
    for (const bool extracted : {false, true}) {
        SCOPED_TRACE(extracted ? "extracted" : "not extracted");
        if (extracted) extract(QDate(2025, 1, 3));
        const QStringList before = everyRow();
        const ui::JobResult closing = condenseYear();
        EXPECT_EQ(closing.message.toStdString(),
                  unaccounted + (extracted ? "extracted, not yet numbered" : "not yet extracted") +
                      "\nRun Extract and Assign in Manage Creditor Consignment Sales first");
        // The clearing refuses first for the share still standing.
        EXPECT_EQ(ClearInvoiceData(QDate(2024, 1, 1), QDate(2024, 12, 31)).error.toStdString(),
                  "This invoice number is currently in use by another module and cannot be deleted\n"
                  "Kedai Runcit Ah Seng, invoice IV00012 dated 02/04/2024: creditor's consignment sale CSNCS00002\n"
                  "Delete or cancel that consignment sale first, or choose other dates");
        EXPECT_EQ(testsupport::rowDifferences(before, everyRow()), "");
    }
    EXPECT_EQ(StaleCreditorConsignmentExtractionRefusal(), QString());
    assign();
    const ui::JobResult closed = condenseYear();
    ASSERT_TRUE(closed.committed()) << closed.message.toStdString();
    EXPECT_EQ(scalar("select count(*) from sales").toInt(), 0);
    EXPECT_EQ(receipts(), "RC-A 3/3/0, RC-B 10/2/0");
    EXPECT_EQ(shares(), "C001 3, C002 2");
    EXPECT_DOUBLE_EQ(atHome(), 8);
    rebuildKeepsEverything();
}

// A numbered sale names each invoice by the number the invoice has when the
// sale is numbered: one renumbered between Extract and Assign (accepted,
// since nothing holds it yet) is named, and printed on the creditor's
// statement of sales, by its new number.
TEST_F(ConsignmentRebuild, AssignNamesEachInvoiceByTheNumberItHasThen)
{
    rc1 = saveCsn(CsnKind::CreditorReceipt, "RC-001", {csnLine(CsnKind::CreditorReceipt, consigned, 10)});
    const int invoice = sell(3);
    const int other = sell(2);
    extract();
    ASSERT_EQ(scalar("select invno from csncsal2 where invrecno=:i", {{"i", invoice}}).toString(), QStringLiteral("IV00012"));
    DocumentSaveRequest change = storedInvoice(invoice);
    change.header.invno = QStringLiteral("IVX0001");
    save(change);
    EXPECT_EQ(StaleCreditorConsignmentExtractionRefusal(), QString());
    assign();
    EXPECT_EQ(sql("select invno from csncsal2 order by record").rows,
              (QVector<db::Row>{{QStringLiteral("IVX0001")}, {QStringLiteral("IV00013")}}));
    EXPECT_EQ(scalar("select invno from sales where record=:i", {{"i", other}}).toString(), QStringLiteral("IV00013"));
    EXPECT_EQ(receiptLine(rc1), "10/5/0");
}

// A refusal naming the invoices it is about names the first twenty, then how
// many more there are, so that its box fits on a screen.
TEST(NamedInvoiceLines, NamesTheFirstTwentyThenHowManyMore)
{
    const auto lines = [](int n) {
        QStringList out;
        for (int i = 1; i <= n; ++i) out << QStringLiteral("invoice %1").arg(i);
        return out;
    };
    const struct {
        int count;
        int named;
        const char* more;
    } cases[] = {{0, 0, ""}, {1, 1, ""}, {20, 20, ""}, {21, 20, "\n... and 1 more invoice"},
                 {2000, 20, "\n... and 1,980 more invoices"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        QString expected;
        for (const QString& l : lines(c.named)) expected += QLatin1Char('\n') + l;
        EXPECT_EQ(NamedInvoiceLines(lines(c.count)).toStdString(), (expected + QLatin1String(c.more)).toStdString());
    }
}

// The roads' refusals with 22 invoices: the closing's of invoices not yet
// extracted, Assign's of an extraction a changed receipt has left behind, Clear
// Invoice Data's of invoices a numbered sale holds, and the cancellation's
// of a sale whose invoices a closing removed. Each names the first twenty
// (by date, then for the last by number) and how many more.
TEST_F(ConsignmentRebuild, RefusalsNamingManyInvoicesFitOnAScreen)
{
    readyForClosing();
    rc1 = saveCsn(CsnKind::CreditorReceipt, "RC-001", {csnLine(CsnKind::CreditorReceipt, consigned, 22)}, -5,
                  QDate(2024, 3, 1));
    // Entered latest first: IV00012 is dated 22/04/2024, IV00033 01/04/2024.
    QStringList byDate;
    for (int i = 0; i < 22; ++i) {
        DocumentSaveRequest r = request(DocKind::SalesInvoice, "D001", {line(consigned, 1, 20.00, SR)});
        r.header.date = QDate(2024, 4, 22 - i);
        const QString number = save(r).number;
        byDate.prepend(QStringLiteral("Kedai Runcit Ah Seng, invoice ") + number + QStringLiteral(" dated ") +
                       DateToStr(r.header.date));
    }
    const auto named = [](const QStringList& lines, const QString& says, const char* more) {
        QString text;
        for (int i = 0; i < 20; ++i) text += QLatin1Char('\n') + lines.at(i) + says;
        return (text + QLatin1String(more)).toStdString();
    };

    const ui::JobResult closing = condenseYear();
    ASSERT_FALSE(closing.committed());
    EXPECT_EQ(closing.message.toStdString(),
              "These invoices sold creditors' consignment goods not yet accounted to their creditors and cannot be "
              "removed:" +
                  named(byDate, QStringLiteral(": not yet extracted"), "\n... and 2 more invoices") +
                  "\nRun Extract and Assign in Manage Creditor Consignment Sales first");

    extract(QDate(2025, 1, 2));  // the sale outlives the closed year
    // The receipt changed to 1 received: only the earliest invoice's
    // allocation still holds.
    const auto receive = [&](double qty) {
        saveCsn(CsnKind::CreditorReceipt, "RC-001", {csnLine(CsnKind::CreditorReceipt, consigned, qty)}, rc1,
                QDate(2024, 3, 1));
    };
    receive(1);
    EXPECT_EQ(StaleCreditorConsignmentExtractionRefusal().toStdString(),
              "The creditors' consignment sales extracted no longer agree with their invoices:" +
                  named(byDate.mid(1), QStringLiteral(": changed since the extraction"), "\n... and 1 more invoice") +
                  "\nRun Extract again, then Assign");
    receive(22);
    assign();

    const ClearSalesOutcome cleared = ClearInvoiceData(QDate(2024, 1, 1), QDate(2024, 12, 31));
    ASSERT_TRUE(cleared.refused);
    EXPECT_EQ(cleared.error.toStdString(),
              "This invoice number is currently in use by another module and cannot be deleted" +
                  named(byDate, QStringLiteral(": creditor's consignment sale CSNCS00001"), "\n... and 2 more invoices") +
                  "\nDelete or cancel that consignment sale first, or choose other dates");

    const ui::JobResult closed = condenseYear();
    ASSERT_TRUE(closed.committed()) << closed.message.toStdString();
    QStringList numbers;
    for (int i = 12; i < 32; ++i) numbers << QStringLiteral("IV000%1").arg(i);
    expectRefused(CsnKind::CreditorSale, scalar("select record from csncsal").toLongLong(), CsnAction::Cancel,
                  "This transaction cannot be cancelled: invoices " + numbers.join(QStringLiteral(", ")).toStdString() +
                      " and 2 more it accounts to the creditor are no longer stored, and the goods could never be "
                      "extracted again");
}

// The closing that condenses and Clear Invoice Data remove invoices but keep
// their postings: neither removes one whose creditors' consignment goods are
// not yet accounted, extracted or not, and nothing is written. Extracted and
// numbered, the invoice goes with the closing and the receipt keeps what it
// sold. The numbered sale then names an invoice no longer stored: it is
// neither cancelled nor deleted, since its goods could never be extracted
// again. A rebuild after the closing moves nothing.
TEST_F(ConsignmentRebuild, NoRoadRemovesAnInvoiceWhoseConsignedGoodsAreNotYetAccounted)
{
    readyForClosing();
    rc1 = saveCsn(CsnKind::CreditorReceipt, "RC-001", {csnLine(CsnKind::CreditorReceipt, consigned, 10)}, -5,
                  QDate(2024, 3, 1));
    sell(3);
    ASSERT_EQ(receiptLine(rc1), "10/0/0");
    ASSERT_DOUBLE_EQ(atHome(), 7);
    const std::string unaccounted =
        "These invoices sold creditors' consignment goods not yet accounted to their creditors and cannot be removed:\n"
        "Kedai Runcit Ah Seng, invoice IV00012 dated 02/04/2024: ";
    const std::string extractFirst = "\nRun Extract and Assign in Manage Creditor Consignment Sales first";
    struct Road {
        const char* name;
        std::function<std::string()> refusal;
        std::string advice;
    };
    const Road roads[] = {
        {"closing that condenses",
         [&] {
             const ui::JobResult r = condenseYear();
             return r.committed() ? std::string("not refused") : r.message.toStdString();
         },
         ""},
        {"Clear Invoice Data",
         [] {
             const ClearSalesOutcome o = ClearInvoiceData(QDate(2024, 1, 1), QDate(2024, 12, 31));
             return o.refused ? o.error.toStdString() : "not refused";
         },
         ", or choose other dates"},
    };
    for (const bool extracted : {false, true}) {
        if (extracted) extract(QDate(2025, 1, 2));
        const QStringList before = everyRow();
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(road.name) + (extracted ? ", extracted" : ""));
            EXPECT_EQ(road.refusal(), unaccounted + (extracted ? "extracted, not yet numbered" : "not yet extracted") +
                                          extractFirst + road.advice);
            EXPECT_EQ(testsupport::rowDifferences(before, everyRow()), "");
        }
    }
    YearEndOptions keeping;
    keeping.CloseDate = QDate(2024, 12, 31);
    EXPECT_EQ(YearEndClosingRefusal(keeping), QString());  // removes no invoice

    assign();
    const QString sale = scalar("select tranno from csncsal").toString();
    ASSERT_EQ(sale, QStringLiteral("CSNCS00001"));
    const ui::JobResult closed = condenseYear();
    ASSERT_TRUE(closed.committed()) << closed.message.toStdString();
    EXPECT_EQ(scalar("select count(*) from sales").toInt(), 0);
    EXPECT_EQ(receiptLine(rc1), "10/3/0");
    EXPECT_DOUBLE_EQ(atHome(), 7);
    rebuildKeepsEverything();

    const qint64 record = scalar("select record from csncsal").toLongLong();
    const QStringList before = everyRow();
    for (const CsnAction action : {CsnAction::Cancel, CsnAction::Delete}) {
        SCOPED_TRACE(CsnActionWord(action).toStdString());
        expectRefused(CsnKind::CreditorSale, record, action,
                      "This transaction cannot be " + CsnActionWord(action).toStdString() +
                          ": invoice IV00012 it accounts to the creditor is no longer stored, and the goods could "
                          "never be extracted again");
        EXPECT_EQ(testsupport::rowDifferences(before, everyRow()), "");
    }
    // Nothing left to extract; what is open goes back to the creditor.
    const ui::JobResult nothing = job(
        [](ui::JobReport& rep) { ExtractCreditorConsignmentSales(rep, QDate(2025, 1, 2), QStringLiteral("csnextract.dat")); });
    ASSERT_TRUE(nothing.committed());
    EXPECT_TRUE(nothing.finishAsError);
    EXPECT_EQ(nothing.finishText, "No sales invoices found with stock items sold from consignments received");
    EXPECT_EQ(receiptLine(rc1), "10/3/0");
    returnWhatIsOpen(rc1, QDate(2025, 1, 3));
    rebuildKeepsEverything();
}

// Invoices Extract would never take up hold no closing: one of a
// creditors' consignment item dated before the earliest receipt with an
// open balance, and one of an item no receipt holds open.
TEST_F(ConsignmentRebuild, AClosingIsNotHeldByAnInvoiceExtractWouldNeverTakeUp)
{
    readyForStockJobs(QStringLiteral("FIFO"));
    account("RE", "RE");
    const int other = stock("CONS2", 20.00);
    sql("update stokdat set iscsnc=True where record=:r", {{"r", other}});
    DocumentSaveRequest early = request(DocKind::SalesInvoice, "D001", {line(consigned, 2, 20.00, SR)});
    early.header.date = QDate(2024, 2, 15);
    save(early);
    rc1 = saveCsn(CsnKind::CreditorReceipt, "RC-001", {csnLine(CsnKind::CreditorReceipt, consigned, 10)}, -5,
                  QDate(2024, 3, 1));
    save(request(DocKind::SalesInvoice, "D001", {line(other, 1, 20.00, SR)}));
    EXPECT_TRUE(PlanCreditorConsignmentSales().isEmpty());
    const ui::JobResult closed = condenseYear();
    ASSERT_TRUE(closed.committed()) << closed.message.toStdString();
    EXPECT_EQ(scalar("select count(*) from sales").toInt(), 0);
    EXPECT_EQ(receiptLine(rc1), "10/0/0");
    rebuildKeepsEverything();
}


// The windows give these refusals before anything is asked: the creditors'
// sales manager's Assign before its confirmation window opens, the closing
// window before its job starts; nothing is written.
TEST_F(ConsignmentRebuild, TheWindowsRefuseBeforeAnythingIsAsked)
{
    readyForStockJobs(QStringLiteral("FIFO"));
    account("RE", "RE");
    sql("update prefer set csncsaledate='2024-01-01'");
    sql("insert into mnpsmain (name, realname, modules) values ('ADMIN', 'Admin', '_3000005_2000230_')");
    CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
    ui::setAccessCheck([](int) { return true; });
    QStringList opened;
    ui::WindowHookScope hook([&](const ui::WindowRequest& r) -> std::optional<int> {
        opened << r.formClass;
        return ui::ModalOk;
    });
    rc1 = saveCsn(CsnKind::CreditorReceipt, "RC-001", {csnLine(CsnKind::CreditorReceipt, consigned, 10)});
    const int invoice = sell(3);
    extract();
    const ManagerKindInfo& invoices = *ManagerKindOfTag(1000900);
    ASSERT_TRUE(DeleteDocument(invoices, ReadDocumentRow(invoices, invoice), QString::fromLatin1(invoices.caption)));
    sell(2);  // not yet extracted
    const QStringList before = everyRow();
    {
        TfrmCsn manager(2000200);
        manager.show();
        ASSERT_GT(manager.currentRecord(), 0);
        testsupport::saveShot(&manager, "consignment-assign-stale.png");
        manager.cmdValidate->click();  // captioned "A&ssign"
        ASSERT_EQ(prompter_.records().size(), 1);
        EXPECT_EQ(prompter_.records()[0].message.kind, ui::MessageKind::Warning);
        EXPECT_EQ(prompter_.messages()[0].toStdString(), StaleCreditorConsignmentExtractionRefusal().toStdString());
        EXPECT_TRUE(prompter_.messages()[0].contains(QStringLiteral("invoice IV00012: deleted since the extraction")));
        EXPECT_FALSE(opened.contains(QStringLiteral("TfrmAssigncsnc")));
        manager.reject();
    }
    prompter_.clear();
    {
        TfrmClosegl closing;
        closing.show();
        closing.edtYes->setText("YES");
        QTest::mouseClick(closing.cmdBackup, Qt::LeftButton);
        closing.chkValidated->setChecked(true);
        closing.chkKeep->setChecked(false);
        closing.datDate->setText(QStringLiteral("31/12/2024"));
        closing.checkDate();
        ASSERT_TRUE(closing.cmdOK->isEnabled());
        closing.cmdOKClick();
        ASSERT_EQ(prompter_.records().size(), 1);
        EXPECT_EQ(prompter_.records()[0].message.kind, ui::MessageKind::Warning);
        EXPECT_EQ(prompter_.messages()[0].toStdString(),
                  "These invoices sold creditors' consignment goods not yet accounted to their creditors and cannot be "
                  "removed:\nKedai Runcit Ah Seng, invoice IV00013 dated 02/04/2024: not yet extracted\nRun Extract and "
                  "Assign in Manage Creditor Consignment Sales first");
        EXPECT_FALSE(closing.jobRunning());
        EXPECT_TRUE(closing.cmdOK->isEnabled());
        closing.reject();
    }
    ui::setAccessCheck({});
    EXPECT_EQ(testsupport::rowDifferences(before, everyRow()), "");
}


// The debtors' side of a closing that condenses: the invoice made from a
// debtors' consignment sale goes with the closed year, but the sale stays,
// books what it sold and, naming that invoice, is neither deleted nor
// cancelled (its goods would be back with the debtor to return). What the
// debtor still holds goes back. A rebuild moves nothing.
TEST_F(ConsignmentRebuild, AClosingKeepsWhatADebtorsConsignmentSaleSold)
{
    readyForClosing();
    delivery = save(request(DocKind::Consignment, "D001", {line(item1, 10, 50.00, SR)})).number;
    const qint64 sale = saveCsn(CsnKind::DebtorSale, {}, {csnLine(CsnKind::DebtorSale, item1, 4, delivery)});
    generateInvoices();
    ToggleCsnLock(CsnKind::DebtorSale, sale);  // the generation locked it
    ASSERT_EQ(deliveryLines(), Lines{deliveryLine("ITEM1 10/4/0")});
    const double home = DocFixture::onHand(item1);
    const ui::JobResult closed = condenseYear();
    ASSERT_TRUE(closed.committed()) << closed.message.toStdString();
    EXPECT_EQ(scalar("select count(*) from sales").toInt(), 0);
    EXPECT_EQ(deliveryLines(), Lines{deliveryLine("ITEM1 10/4/0")});
    EXPECT_DOUBLE_EQ(DocFixture::onHand(item1), home);
    rebuildKeepsEverything();
    for (const CsnAction action : {CsnAction::Delete, CsnAction::Cancel}) {
        SCOPED_TRACE(CsnActionWord(action).toStdString());
        expectRefused(CsnKind::DebtorSale, sale, action,
                      "This transaction cannot be " + CsnActionWord(action).toStdString() + " because it being used");
    }
    EXPECT_EQ(checked(CsnKind::DebtorReturn, {csnLine(CsnKind::DebtorReturn, item1, 7, delivery)}),
              "Quantity exceeds consignment bal. of 6.00");
    saveCsn(CsnKind::DebtorReturn, {}, {csnLine(CsnKind::DebtorReturn, item1, 6, delivery)}, -5, QDate(2025, 1, 3));
    EXPECT_EQ(deliveryLines(), Lines{deliveryLine("ITEM1 10/4/6")});
    EXPECT_DOUBLE_EQ(DocFixture::onHand(item1), home + 6);
    rebuildKeepsEverything();
}

}  // namespace
