// A rebuild of intact books changes nothing: a company filled only through
// the program's own saves (documents of every kind, a stock adjustment,
// consignments, a receipt and a payment with applications, a journal with
// GST, a bank reconciliation) is rebuilt, and every ledger row must come
// back as it was, with its cleared mark and date.

#include "tests/documents/docfixture.h"
#include "tests/ledger/glfixture.h"

#include "documents/consignmentjobs.h"
#include "documents/consignments.h"
#include "documents/itemsposting.h"
#include "documents/stockadjustments.h"
#include "ledger/bankrec.h"
#include "ledger/gltransactions.h"
#include "maintenance/rebuild.h"
#include "maintenance/stockrefresh.h"
#include "maintenance/yearend.h"
#include "platform/ui/jobrunner.h"
#include "services/tableupgrade.h"

#include <algorithm>

namespace {

using testsupport::glLine;

class Integrity : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        Settings[slot::ScratchName1] = QStringLiteral("nc0001.dat");
        options.databaseName = QStringLiteral("MyData");
        bank = account("BANK");
        expenses = account("EXPENSES", "PL");
        re = account("RE", "RE");
        // Cash sales go straight to the bank; the stock comes in through a
        // creditors' invoice.
        sql("update prefer set defcashsale=:b, fiscalmonth1=1, currentyear=2024", {{"b", bank}});
        sql("update stokdat set qtyonhand=0");
        fill();
    }

    DocumentSaveResult save(DocumentSaveRequest r)
    {
        const DocumentSaveResult res = SaveDocument(r);
        EXPECT_EQ(res.outcome, DocumentSaveResult::Saved) << res.message.toStdString();
        return res;
    }

    GLTranSaveResult saveGL(GLTranSave s)
    {
        const GLTranSaveResult res = SaveGLTransaction(s);
        EXPECT_TRUE(res.ok);
        return res;
    }

    static GLTranSave glTran(const QString& type, const QList<GLTranLine>& lines, const QString& desc)
    {
        return testsupport::glTransaction(type, lines, 3, desc);
    }

    static GLApplication application(int tempNo, int party, const QString& invref, double amt)
    {
        GLApplication a;
        a.gltranrecno2 = tempNo;
        a.arprecno = party;
        a.invref = invref;
        a.invdate = QDate(2024, 4, 2);
        a.amt = amt;
        return a;
    }

    void fill()
    {
        // Goods in: a creditors' invoice with tax and a header discount.
        DocumentSaveRequest pi =
            request(DocKind::ApInvoice, "C001", {line(item1, 20, 20.00, TX, PUR), line(item2, 10, 10.00, TX, PUR)}, "PI-1");
        pi.header.discamt = 10;
        totals(pi);
        save(pi);
        // A debtors' invoice, a cash sale and a delivery order for future
        // supply.
        DocumentSaveRequest inv = request(DocKind::SalesInvoice, "D001", {line(item1, 2, 50.00, SR), line(item2, 1, 12.55, SR)});
        invoiceNo = save(inv).number;
        DocumentSaveRequest cash = request(DocKind::SalesInvoice, "!CASH", {line(item2, 1, 30.00, SR)});
        cash.cashSale = true;
        save(cash);
        DocumentSaveRequest future = request(DocKind::SalesInvoice, "D001", {line(item1, 1, 50.00, SR)});
        future.do4supp = true;
        futureNo = save(future).number;
        // Items to invoice: saved unnumbered in a batch of their own, they
        // post once, when the posting numbers them.
        DocumentSaveRequest items = request(DocKind::SalesInvoice, "D001", {line(item2, 2, 12.55, SR)}, "!?");
        items.itemsToInvoice = true;
        items.header.batchrecno = 99;
        const DocumentSaveResult unnumbered = save(items);
        EXPECT_EQ(scalar("select count(*) from gledger where tranrecno=:r and trantype='INV'", {{"r", unnumbered.record}})
                      .toInt(),
                  0);
        EXPECT_TRUE(PostItemsToInvoice(99, 3, QStringLiteral("Items To Invoice")).posted);
        itemsRecord = unnumbered.record;
        // Notes of both sides; the credit note with a header discount.
        DocLine back = line(item1, 1, 50.00, SR, SRET);
        back.invno = invoiceNo;
        DocumentSaveRequest cn = request(DocKind::ArCreditNote, "D001", {back, back});
        cn.header.discamt = 2;
        totals(cn);
        save(cn);
        DocLine more = line(item2, 1, 12.55, SR);
        more.invno = invoiceNo;
        save(request(DocKind::ArDebitNote, "D001", {more}));
        DocLine ret = line(item1, 1, 20.00, TX, PRET);
        ret.invno = QStringLiteral("PI-1");
        save(request(DocKind::ApCreditNote, "C001", {ret}, "SCN-4"));
        save(request(DocKind::ApDebitNote, "C001", {ret}));
        // A consignment delivery and a return of part of it.
        const DocumentSaveResult delivery =
            save(request(DocKind::Consignment, "D001", {line(item1, 3, 50.00, 0), line(item2, 2, 12.50, 0)}));
        CsnHeader h;
        h.arprecno = debtor;
        h.date = QDate(2024, 4, 20);
        CsnLine l;
        l.stkrecno = item1;
        l.qty = 1;
        l.csnrecno = delivery.record;
        SaveConsignmentDocument(CsnKind::DebtorReturn, h, {l}, true);
        // A sale of part of it, invoiced by the invoice generation.
        CsnLine sold;
        sold.stkrecno = item2;
        sold.qty = 1;
        sold.unitp = 12.50;
        sold.taxrecno = SR;
        sold.glrecno = S;
        sold.csnrecno = delivery.record;
        ComputeCsnSaleLineAmounts(sold, 6.0);
        h.date = QDate(2024, 4, 21);
        SaveConsignmentDocument(CsnKind::DebtorSale, h, {sold}, true);
        ui::SyncJobRunner generator;
        const ConsignmentInvoiceCriteria criteria{{}, {}, QDate(2024, 1, 1), QDate(2024, 12, 31), 3, "Generate Invoices"};
        ASSERT_TRUE(generator.run(options, [&](ui::JobReport& r) { GenerateConsignmentInvoices(r, criteria); }).committed());
        // A stock count: one item written down, the other up.
        StockAdjustmentHeader adj;
        adj.date = QDate(2024, 4, 25);
        adj.tranno = QStringLiteral("SA001");
        adj.desc = QStringLiteral("Count");
        StockAdjustmentLine down{.stkrecno = item1, .qty = 1, .isdecqty = true};
        StockAdjustmentLine up{.stkrecno = item2, .qty = 2, .unitamt = 9.50, .netamt = 19.00, .isincqty = true};
        EXPECT_TRUE(SaveStockAdjustment(adj, {down, up}, true, QStringLiteral("Stock Adjustments")).saved);
        // A receipt and a payment with their applications, and a journal
        // with GST.
        GLTranSave receipt = glTran("2", {glLine(bank, 80, 0, -1), glLine(DCTRL, 0, 80, -2)}, "Receipt");
        receipt.debtorApps << application(-2, debtor, invoiceNo, -80);
        receiptNo = saveGL(receipt).tranno;
        GLTranSave payment = glTran("3", {glLine(CCTRL, 150, 0, -1), glLine(bank, 0, 150, -2)}, "Payment");
        payment.creditorApps << application(-1, creditor, QStringLiteral("PI-1"), 150);
        saveGL(payment);
        GLTranLine expense = glLine(expenses, 100, 0);
        expense.taxrecno = TX;
        expense.taxdebit = 6;
        expense.desc = QStringLiteral("Rent April\r\nShop 3");
        saveGL(glTran("1", {expense, glLine(bank, 0, 106)}, "Rent"));
        // The bank reconciliation: the receipt, the cash sale and the rent.
        QList<BankRecRow> rows = ExtractBankRec(bank, QDate(2024, 1, 1), QDate(2024, 12, 31), BankRecStatus::All);
        for (BankRecRow& r : rows) {
            if (r.credit == 150) continue;  // the payment's cheque is still out
            TickBankRecRow(r);
            r.cleardate = r.trandate.addDays(3);
        }
        ASSERT_TRUE(SaveBankRec(rows).saved());
        // The saves leave the costs of what went out to the refresh.
        ui::SyncJobRunner runner;
        ASSERT_TRUE(runner.run(options, [](ui::JobReport& r) { RefreshStockCostsJob(r, true, false); }).committed());
    }

    ui::JobResult rebuild(bool nextYear = false)
    {
        RebuildOptions o;
        o.NextFiscalYear = nextYear;
        o.FirstDateOfNextYear = QDate(2025, 1, 1);
        ui::SyncJobRunner runner;
        return runner.run(options, [o](ui::JobReport& r) { RebuildLedgersJob(r, o); });
    }

    // Every row of every ledger, all fields but `record`, with the sold and
    // returned quantities of the consignments, sorted.
    QStringList ledgers()
    {
        QStringList out;
        for (const QString t : {"gledger", "arledger", "apledger", "stokmove", "consign2"}) {
            const db::Result r = sql(t == "consign2" ? "select salerecno, stkrecno, qty, qtysold, qtyretn from consign2"
                                                     : "select * from " + t);
            for (const db::Row& row : r.rows) {
                QStringList cells;
                for (int i = 0; i < row.size(); ++i) {
                    if (r.columns.at(i).compare("record", Qt::CaseInsensitive) == 0) continue;
                    cells << r.columns.at(i).toLower() + "=" + row[i].toString();
                }
                out << t + ":" + cells.join('|');
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // The rows only one side holds, "- " before and "+ " after.
    static std::string differences(const QStringList& before, const QStringList& after)
    {
        QStringList out;
        QStringList a = before, b = after;
        for (const QString& row : before) {
            if (b.removeOne(row)) a.removeOne(row);
        }
        for (const QString& row : a) out << "- " + row;
        for (const QString& row : b) out << "+ " + row;
        return out.join('\n').toStdString();
    }

    QStringList cleared()
    {
        QStringList out;
        for (const db::Row& r : sql("select tranno, trantype, debit, credit, cleardate from gledger where cleared").rows) {
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(r[0].toString(), r[1].toString())
                       .arg(r[2].toDouble(), 0, 'f', 2)
                       .arg(r[3].toDouble(), 0, 'f', 2)
                       .arg(r[4].toDate().toString(Qt::ISODate));
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    ui::JobOptions options;
    int bank = 0, expenses = 0, re = 0;
    QString invoiceNo, receiptNo, futureNo;
    int itemsRecord = 0;
};

TEST_F(Integrity, ARebuildOfBooksFilledThroughSavesChangesNoRow)
{
    // Every kind posted something: the fill is what it claims to be.
    for (const char* t : {"INV", "ARCN", "ARDN", "APINV", "APCN", "APDN", "GLTRAN"})
        EXPECT_GT(scalar("select count(*) from gledger where trantype=:t", {{"t", t}}).toInt(), 0) << t;
    for (const char* t : {"CSN", "CSNR", "CSNS", "STADJDECQTY", "STADJINCQTY"})
        EXPECT_GT(scalar("select count(*) from stokmove where trantype=:t", {{"t", t}}).toInt(), 0) << t;
    EXPECT_EQ(scalar("select count(*) from sales where fromcsn").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from arledger where trantype='GLTRAN'").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from apledger where trantype='GLTRAN'").toInt(), 1);
    const QStringList marks = cleared();
    ASSERT_EQ(marks.size(), 3);

    // Rebuilt by another user: the rows stay those of the users who saved.
    const QStringList saved = ledgers();
    CurrentUserRecNo = 2;
    ASSERT_TRUE(rebuild().committed());
    EXPECT_EQ(differences(saved, ledgers()), "");
    // The delivery order for future supply stays out of the GL and the
    // debtors' ledger on both roads; its stock went out.
    const QVariantMap future{{"n", futureNo}};
    EXPECT_EQ(scalar("select count(*) from gledger where tranno=:n", future).toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from arledger where invref=:n", future).toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from stokmove where ref=:n", future).toInt(), 1);
    // The items invoiced were posted once, under their number.
    const QVariantMap items{{"r", itemsRecord}};
    EXPECT_EQ(scalar("select count(*) from stokmove where trantype='INV' and tranrecno=:r", items).toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from arledger where trantype='INV' and tranrecno=:r", items).toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from gledger where tranno='!?'").toInt(), 0);

    // A damaged book is put back: an amount changed, a party row and a stock
    // movement gone.
    sql("update gledger set debit=debit+1 where trantype='INV' and glrecno=:d", {{"d", DCTRL}});
    sql("delete from arledger where trantype='ARCN'");
    sql("delete from stokmove where trantype='CSNR'");
    ASSERT_NE(differences(saved, ledgers()), "");
    ASSERT_TRUE(rebuild().committed());
    EXPECT_EQ(differences(saved, ledgers()), "");
    EXPECT_EQ(cleared(), marks);
}

TEST_F(Integrity, ClearedMarksSurviveRebuildsAndTheYearEnd)
{
    const QStringList marks = cleared();
    ASSERT_EQ(marks.size(), 3);
    ASSERT_TRUE(rebuild().committed());
    ASSERT_TRUE(rebuild().committed());
    EXPECT_EQ(cleared(), marks);

    YearEndOptions o;
    o.CloseDate = QDate(2024, 12, 31);
    o.KeepClosedData = true;
    o.RERecNo = re;
    ui::SyncJobRunner runner;
    ASSERT_TRUE(runner.run(options, [o](ui::JobReport& r) { YearEndClosingJob(r, o); }).committed());
    ASSERT_TRUE(rebuild(true).committed());
    EXPECT_EQ(cleared(), marks);
}

TEST_F(Integrity, TheUpgradeMendsClearedRowsStoredWithoutTheirLine)
{
    // As books reconciled before every row carried its source line: the GL
    // transaction rows without their line, the cash sale's bank row rebuilt
    // without the document's record.
    const QStringList marks = cleared();
    sql("update gledger set tranrecno2=-1 where trantype='GLTRAN'");
    sql("update gledger set tranrecno2=0 where trantype='INV' and glrecno=:b", {{"b", bank}});
    RunStructureUpgrade(QStringLiteral("MyData"));
    // Only the cleared rows were given their key.
    EXPECT_EQ(scalar("select count(*) from gledger where trantype='GLTRAN' and tranrecno2=-1 and not cleared").toInt(),
              scalar("select count(*) from gledger where trantype='GLTRAN' and not cleared").toInt());
    ASSERT_TRUE(rebuild().committed());
    EXPECT_EQ(cleared(), marks);
}

}  // namespace
