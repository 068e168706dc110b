// A rebuild of intact books changes nothing: a company filled only through
// the program's own saves (documents of every kind, a stock adjustment,
// consignments, a receipt and a payment with applications, a journal with
// GST, a bank reconciliation) is rebuilt, and every ledger row must come
// back as it was, with its cleared mark and date.

#include "tests/documents/docfixture.h"
#include "tests/ledger/glfixture.h"
#include "tests/support/rowdiff.h"

#include "app/preferences.h"
#include "assets/claiminvoices.h"
#include "assets/expensepayments.h"
#include "assets/expenseposting.h"
#include "core/dtaqry3.h"
#include "core/utils.h"
#include "documents/consignmentjobs.h"
#include "documents/consignments.h"
#include "documents/documentchecks.h"
#include "documents/documentoperations.h"
#include "documents/itemsposting.h"
#include "documents/stockadjustments.h"
#include "ledger/bankrec.h"
#include "ledger/cheques.h"
#include "ledger/gltransactions.h"
#include "maintenance/rebuild.h"
#include "maintenance/stockrefresh.h"
#include "maintenance/yearend.h"
#include "platform/ui/jobrunner.h"
#include "services/opentables.h"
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
        // Goods on consignment from the creditor, part of them sent back.
        CsnHeader in;
        in.arprecno = creditor;
        in.date = QDate(2024, 4, 22);
        in.tranno = QStringLiteral("CR-1");
        CsnLine got;
        got.stkrecno = item2;
        got.qty = 5;
        const CsnSaveResult received = SaveConsignmentDocument(CsnKind::CreditorReceipt, in, {got}, true);
        CsnHeader out = in;
        out.tranno.clear();
        out.date = QDate(2024, 4, 23);
        CsnLine sent = got;
        sent.qty = 2;
        sent.csnrecno = static_cast<int>(received.record);
        SaveConsignmentDocument(CsnKind::CreditorReturn, out, {sent}, true);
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
        payment.header.prnchq = true;
        payment.creditorApps << application(-1, creditor, QStringLiteral("PI-1"), 150);
        saveGL(payment);
        GLTranLine expense = glLine(expenses, 100, 0);
        expense.taxrecno = TX;
        expense.taxdebit = 6;
        expense.desc = QStringLiteral("Rent April\r\nShop 3");
        saveGL(glTran("1", {expense, glLine(bank, 0, 106)}, "Rent"));
        fillClaims();
        // The bank reconciliation: the receipt, the cash sale, the rent, the
        // expense voucher and the expense payment.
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

    // Expense claims: one paid through an expense-claim payment (generated,
    // then numbered by Assign), one posted to a cheque-printing voucher
    // paid from the bank, with GST on one line. A warranty-claim invoice
    // with a discount, numbered by Assign.
    void fillClaims()
    {
        const int staff = account("STAFF");
        // The entry-date check reads the preferences' query.
        if (dtaQry3->qryPrefer.active()) dtaQry3->qryPrefer.close();
        ASSERT_TRUE(OpenQueries(QStringLiteral("prefer"), true));
        sql("insert into employee (eno, ename) values ('E1', 'Ann')");
        auto claim = [&](const char* no, int payAccount, std::initializer_list<std::pair<double, double>> lines) {
            sql("insert into exclaim (emprecno, tranno, trandate, sdesc, payglrecno, paytype) values ((select record from "
                "employee where eno='E1'), :n, :d, 'Trip', :p, 'PV')",
                {{"n", no}, {"d", QDate(2024, 4, 8)}, {"p", payAccount}});
            const int c = scalar("select max(record) from exclaim").toInt();
            for (const auto& [amt, tax] : lines) {
                sql("insert into exclaim2 (exrecno, glrecno, trandate, \"desc\", amt, taxamt, taxrecno, verifiedrecno, "
                    "approvedrecno) values (:c, :g, :d, 'Taxi', :a, :t, :x, 1, 1)",
                    {{"c", c}, {"g", expenses}, {"d", QDate(2024, 4, 8)}, {"a", amt}, {"t", tax}, {"x", tax > 0 ? TX : -1}});
            }
        };
        ExPostOptions post;
        post.trandate = QDate(2024, 4, 10);
        post.prnchq = true;
        claim("EX0001", staff, {{40.0, 0.0}});
        ASSERT_TRUE(PostExpenseClaims(post).success);
        ExPayGeneration pay;
        pay.trantype = QStringLiteral("3");
        pay.paydate = QDate(2024, 4, 15);
        pay.glcode = QStringLiteral("BANK");
        ASSERT_EQ(GenerateExpensePayments(pay).created, 1);
        ASSERT_TRUE(AssignExpensePayments().message.contains("successfully"));
        claim("EX0002", bank, {{53.0, 3.0}, {20.0, 0.0}});
        ASSERT_TRUE(PostExpenseClaims(post).success);
        sql("update exclaim2 set epvrecno=-1");  // nothing more to pay
        sql("insert into wcbill (arprecno, \"date\", ctrlrecno, netamt, cdiscamt) values (:d, :t, :c, 45, 5)",
            {{"d", debtor}, {"t", QDate(2024, 4, 12)}, {"c", DCTRL}});
        sql("insert into wcbill2 (salerecno, stkrecno, glrecno, qty, total) values ((select max(record) from wcbill), :i, "
            ":s, 1, 45)",
            {{"i", item1}, {"s", S}});
        ASSERT_TRUE(AssignClaimInvoices().message.contains("successfully"));
    }

    // An expense claim payment of Ann's (clearing her posted claim from the
    // bank) and a warranty claim invoice to the debtor, as the generation
    // jobs leave them: dated Date, unnumbered, unposted. Returns the
    // payment's record.
    int unassignedClaimDocuments(const QDate& date, double amount)
    {
        const int staff = scalar("select record from glac where glcode='STAFF'").toInt();
        sql("insert into expay (trantype, trandate, payee, \"desc\", amt, userrecno, tranno, trannoassigned) values "
            "('3', :d, 'Ann', 'Expense Claims Payment', :a, 1, '', False)",
            {{"d", date}, {"a", amount}});
        const int payment = scalar("select max(record) from expay").toInt();
        sql("insert into expay2 (gltranrecno, glrecno, \"desc\", debit, credit) values (:p, :s, 'Taxi', :a, 0), "
            "(:p, :b, 'Payment for expense claims', 0, :a)",
            {{"p", payment}, {"s", staff}, {"b", bank}, {"a", amount}});
        sql("insert into wcbill (arprecno, \"date\", ctrlrecno, netamt, cdiscamt) values (:d, :t, :c, :a, 0)",
            {{"d", debtor}, {"t", date}, {"c", DCTRL}, {"a", amount}});
        sql("insert into wcbill2 (salerecno, stkrecno, glrecno, qty, total) values ((select max(record) from wcbill), :i, "
            ":s, 1, :a)",
            {{"i", item1}, {"s", S}, {"a", amount}});
        return payment;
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
    // returned quantities of the consignments and the quantities on hand,
    // sorted.
    QStringList ledgers()
    {
        QStringList out;
        for (const QString t : {"gledger", "arledger", "apledger", "stokmove", "consign2", "csncrct2", "stokdat"}) {
            const db::Result r = sql(t == "stokdat"  ? "select code, qtyonhand from stokdat"
                                     : t.startsWith("c") ? "select salerecno, stkrecno, qty, qtysold, qtyretn from " + t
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

    static std::string differences(const QStringList& before, const QStringList& after)
    {
        return testsupport::rowDifferences(before, after);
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

    QStringList stockOnHand()
    {
        QStringList out;
        for (const db::Row& r : sql("select code, qtyonhand from stokdat order by code").rows)
            out << r[0].toString() + QStringLiteral(" %1").arg(r[1].toDouble(), 0, 'f', 2);
        return out;
    }

    void refreshCosts()
    {
        ui::SyncJobRunner runner;
        ASSERT_TRUE(runner.run(options, [](ui::JobReport& r) { RefreshStockCostsJob(r, true, false); }).committed());
    }

    // After a change the stock on hand is one figure whichever job ran last:
    // the change's, the cost refresh's or the rebuild's; and the rebuild
    // changes no row but the zeroed rows a cancelled invoice keeps
    // (Cancelled), which it does not post.
    void agreeAfter(const char* change, int Cancelled = 0)
    {
        SCOPED_TRACE(change);
        const QStringList held = stockOnHand();
        refreshCosts();
        EXPECT_EQ(stockOnHand(), held);
        const auto posted = [Cancelled](QStringList rows) {
            const QString of = QStringLiteral("|tranrecno=%1|").arg(Cancelled);
            rows.removeIf([&](const QString& r) {
                return Cancelled > 0 && r.contains(of) &&
                       (r.contains(QLatin1String("|trantype=INV|")) || r.contains(QLatin1String("|trantype=CSNS|")));
            });
            return rows;
        };
        const QStringList before = posted(ledgers());
        ASSERT_TRUE(rebuild().committed());
        EXPECT_EQ(stockOnHand(), held);
        EXPECT_EQ(differences(before, ledgers()), "");
    }

    void closeYear(const QDate& date, bool keep)
    {
        YearEndOptions o;
        o.CloseDate = date;
        o.KeepClosedData = keep;
        o.RERecNo = re;
        ui::SyncJobRunner runner;
        ASSERT_TRUE(runner.run(options, [o](ui::JobReport& r) { YearEndClosingJob(r, o); }).committed());
    }

    // The balance of each account, the trial balance.
    QStringList trialBalance()
    {
        QStringList out;
        for (const db::Row& r : sql("select a.glcode, sum(g.debit-g.credit) from gledger g join glac a on "
                                    "a.record=g.glrecno group by a.glcode order by a.glcode")
                                    .rows) {
            if (RoundDecimals(2, r[1].toDouble()) != 0)
                out << r[0].toString() + QStringLiteral(" %1").arg(r[1].toDouble(), 0, 'f', 2);
        }
        return out;
    }

    // The balance of each account up to a date.
    QStringList trialBalanceUpTo(const QDate& date)
    {
        QStringList out;
        for (const db::Row& r : sql("select a.glcode, sum(g.debit-g.credit) from gledger g join glac a on "
                                    "a.record=g.glrecno where g.trandate<=:d group by a.glcode order by a.glcode",
                                    {{"d", date}})
                                    .rows)
            out << r[0].toString() + QStringLiteral(" %1").arg(r[1].toDouble(), 0, 'f', 2);
        return out;
    }

    // The balance sheet balances when the ledger's rows add up to nothing:
    // the assets equal the liabilities, the equity and the year's result.
    double ledgerTotal() { return RoundDecimals(2, scalar("select coalesce(sum(debit-credit),0) from gledger").toDouble()); }

    // What the profit-and-loss accounts hold up to a date.
    double profitAndLossUpTo(const QDate& date)
    {
        return RoundDecimals(2, scalar("select coalesce(sum(g.debit-g.credit),0) from gledger g join glac a on "
                                       "a.record=g.glrecno where a.gltype='PL' and g.trandate<=:d",
                                       {{"d", date}})
                                    .toDouble());
    }

    // The main window rebuilds after a closing, and the user may rebuild any
    // time after: two rebuilds change no ledger row and no balance, and the
    // books balance before and after.
    void expectRebuildsChangeNothing()
    {
        // The saves and the closing leave the costs of stock movements to the
        // cost refresh, which the rebuild runs too.
        ui::SyncJobRunner refresh;
        ASSERT_TRUE(refresh.run(options, [](ui::JobReport& r) { RefreshStockCostsJob(r, true, false); }).committed());
        const QStringList rows = ledgers();
        const QStringList balances = trialBalance();
        const QStringList marks = cleared();
        EXPECT_EQ(ledgerTotal(), 0.0);
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            ASSERT_TRUE(rebuild().committed());
            EXPECT_EQ(differences(rows, ledgers()), "");
            EXPECT_EQ(trialBalance(), balances);
            EXPECT_EQ(cleared(), marks);
            EXPECT_EQ(ledgerTotal(), 0.0);
        }
    }

    ui::JobOptions options;
    int bank = 0, expenses = 0, re = 0;
    QString invoiceNo, receiptNo, futureNo;
    int itemsRecord = 0;
};

TEST_F(Integrity, ARebuildOfBooksFilledThroughSavesChangesNoRow)
{
    // Every kind posted something: the fill is what it claims to be.
    for (const char* t : {"INV", "ARCN", "ARDN", "APINV", "APCN", "APDN", "GLTRAN", "EXPAY", "WCINV"})
        EXPECT_GT(scalar("select count(*) from gledger where trantype=:t", {{"t", t}}).toInt(), 0) << t;
    for (const char* t : {"CSN", "CSNR", "CSNS", "CSNCRCT", "CSNCR", "STADJDECQTY", "STADJINCQTY", "WCINV"})
        EXPECT_GT(scalar("select count(*) from stokmove where trantype=:t", {{"t", t}}).toInt(), 0) << t;
    EXPECT_EQ(scalar("select count(*) from sales where fromcsn").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from arledger where trantype='GLTRAN'").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from apledger where trantype='GLTRAN'").toInt(), 1);
    const QStringList marks = cleared();
    ASSERT_EQ(marks.size(), 5);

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
    // The claims' rows gone too, all but the cleared ones, whose marks must
    // survive the rebuild.
    sql("delete from gledger where trantype in ('EXPAY', 'WCINV') and not cleared");
    sql("delete from arledger where trantype='WCINV'");
    sql("delete from stokmove where trantype='WCINV'");
    ASSERT_NE(differences(saved, ledgers()), "");
    ASSERT_TRUE(rebuild().committed());
    EXPECT_EQ(differences(saved, ledgers()), "");
    EXPECT_EQ(cleared(), marks);
}

// A generated consignment invoice cancelled and its sale invoiced again,
// cheques written for a claim voucher and a GL payment, a consignment return
// cancelled and un-cancelled: each leaves the books as the rebuild writes
// them.
TEST_F(Integrity, CancelsChequesAndUncancelsLeaveTheBooksAsTheRebuildWritesThem)
{
    const int invoice = scalar("select record from sales where fromcsn").toInt();
    const int sale = scalar("select record from csnsale").toInt();
    const QString soldOfItem2 = "select qtysold from consign2 where stkrecno=:i";
    const QVariantMap item{{"i", item2}};
    ASSERT_EQ(scalar(soldOfItem2, item).toDouble(), 1.0);
    const QStringList held = stockOnHand();

    // The generated invoice cancelled in the document manager: the delivery
    // line has its quantity back, the sale is free to be invoiced again, and
    // the goods stay with the consignee.
    const ManagerKindInfo& invoices = *ManagerKindOfTag(1000900);
    ASSERT_TRUE(CancelDocumentWithLog(invoices, ReadDocumentRow(invoices, invoice), "Manage Debtors' Invoices"));
    EXPECT_EQ(scalar(soldOfItem2, item).toDouble(), 0.0);
    const db::Result freed = sql("select invno, invrecno, locked from csnsale where record=:s", {{"s", sale}});
    EXPECT_EQ(freed.value(0, "invno").toString(), "");
    EXPECT_EQ(freed.value(0, "invrecno").toInt(), 0);
    EXPECT_FALSE(freed.value(0, "locked").toBool());
    EXPECT_EQ(stockOnHand(), held);
    agreeAfter("invoice cancelled", invoice);

    // The sale invoiced again.
    ui::SyncJobRunner generator;
    const ConsignmentInvoiceCriteria criteria{{}, {}, QDate(2024, 1, 1), QDate(2024, 12, 31), 3, "Generate Invoices"};
    ASSERT_TRUE(generator.run(options, [&](ui::JobReport& r) { GenerateConsignmentInvoices(r, criteria); }).committed());
    const int again = scalar("select record from sales where fromcsn and not cancelled").toInt();
    EXPECT_NE(again, invoice);
    EXPECT_EQ(scalar("select invrecno from csnsale where record=:s", {{"s", sale}}).toInt(), again);
    EXPECT_EQ(scalar(soldOfItem2, item).toDouble(), 1.0);
    EXPECT_EQ(stockOnHand(), held);
    agreeAfter("sale invoiced again", invoice);

    // Cheques for the claim voucher (its bank row reconciled) and the GL
    // payment (paying an invoice): their rows carry the numbers at once, the
    // reconciliation's marks stay.
    const QStringList marks = cleared();
    sql("insert into cwbank (bankname, chqprefix, chqformat, payee1width, word1width, glrecno) values ('Bank', 'BS', "
        "'BANK', 40, 70, :g)",
        {{"g", bank}});
    sql("insert into cwchq (cwbankrecno, chequeno, used) values ((select record from cwbank), '000101', False), "
        "((select record from cwbank), '000102', False)");
    const ChequeBank chequeBank = FindChequeBank("BANK");
    QList<ChequeRow> rows = LoadChequeList(bank);
    ASSERT_EQ(rows.size(), 2);
    for (ChequeRow& r : rows) r.printchq = true;
    PrepareChequeRows(rows, chequeBank, false, {}, {});
    const ChequeRunResult written = WriteCheques(
        rows, chequeBank, "BANK", "000101", [](const ChequeRow&, const QString&, const ChequeWriter&) { return ChequeChoice::Write; },
        [](const ChequeRow&) { return ChequePrint::Printed; });
    ASSERT_EQ(written.written, 2);
    for (const ChequeRow& r : rows) {
        SCOPED_TRACE(r.tranno.toStdString());
        const QVariantMap tran{{"r", r.record}, {"c", r.addref}};
        EXPECT_GT(scalar("select count(*) from gledger where trantype='GLTRAN' and tranrecno=:r and addref=:c", tran).toInt(), 0);
        EXPECT_EQ(scalar("select count(*) from gledger where trantype='GLTRAN' and tranrecno=:r and coalesce(addref,'')<>:c",
                         tran)
                      .toInt(),
                  0);
    }
    EXPECT_EQ(scalar("select ckoref from apledger where trantype='GLTRAN'").toString(), "BS 000102");
    EXPECT_EQ(cleared(), marks);
    agreeAfter("cheques written");
    EXPECT_EQ(cleared(), marks);

    // The consignment return cancelled: its goods are with the consignee
    // again. Un-cancelled (after unlocking), it stays without quantity and
    // the rebuild adds no movement for it.
    const qint64 ret = scalar("select record from csnretn").toLongLong();
    ApplyCsnAction(CsnKind::DebtorReturn, ret, CsnAction::Cancel, "nc0001.dat");
    EXPECT_NE(stockOnHand(), held);
    agreeAfter("return cancelled");
    const QStringList afterCancel = stockOnHand();
    ToggleCsnLock(CsnKind::DebtorReturn, ret);
    ApplyCsnAction(CsnKind::DebtorReturn, ret, CsnAction::Uncancel, "nc0001.dat");
    agreeAfter("return un-cancelled");
    EXPECT_EQ(stockOnHand(), afterCancel);
    EXPECT_EQ(scalar("select count(*) from stokmove where trantype='CSNR'").toInt(), 0);

    // And a last rebuild changes no row at all.
    const QStringList settled = ledgers();
    ASSERT_TRUE(rebuild().committed());
    EXPECT_EQ(differences(settled, ledgers()), "");
}

TEST_F(Integrity, ClearedMarksSurviveRebuildsAndTheYearEnd)
{
    const QStringList marks = cleared();
    ASSERT_EQ(marks.size(), 5);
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

// The main window rebuilds after every closing: the closed year must come
// out of it, and out of every rebuild after it, as the closing left it.
class ClosedYear : public Integrity, public ::testing::WithParamInterface<bool> {};

TEST_P(ClosedYear, StaysClosedThroughRebuilds)
{
    const QDate close(2024, 4, 30);
    const double profit = profitAndLossUpTo(close);
    ASSERT_NE(profit, 0.0);
    closeYear(close, GetParam());
    // The consolidation's opening stock movements too come back as the
    // closing wrote them, with every field.
    expectRebuildsChangeNothing();
    EXPECT_EQ(profitAndLossUpTo(close), 0.0);
    // The year's profit sits on the retained earnings, as one sum (kept) or
    // as its opening row (brought forward).
    EXPECT_NEAR(scalar("select coalesce(sum(debit-credit),0) from gledger where glrecno=:r", {{"r", re}}).toDouble(), profit,
                0.005);
}

// Books closed before the closings were recorded: the upgrade records the
// last closing in the way the closing left the ledgers.
TEST_P(ClosedYear, TheUpgradeRecordsAClosingOfEarlierBooks)
{
    closeYear(QDate(2024, 4, 30), GetParam());
    sql("delete from glclose");
    for (int run = 1; run <= 2; ++run) {
        RunStructureUpgrade(QStringLiteral("MyData"));
        const db::Result r = sql("select closedate, keepdata from glclose");
        ASSERT_EQ(r.rows.size(), 1);
        EXPECT_EQ(r.rows[0][0].toDate(), QDate(2024, 4, 30));
        EXPECT_EQ(r.rows[0][1].toBool(), GetParam());
    }
    expectRebuildsChangeNothing();
}

// The same when nothing the closing wrote is left as it wrote it: the
// opening rows saved again with a later date (as the opening-balance windows
// write them). A keep-data closing leaves its year's postings; a
// bring-forward closing leaves none, and nothing of its year is posted again.
TEST_P(ClosedYear, TheUpgradeTellsAnEarlierClosingByItsPostingsNotByItsOpeningRows)
{
    const QDate close(2024, 4, 30);
    closeYear(close, GetParam());
    ASSERT_TRUE(rebuild().committed());
    for (const char* ledger : {"gledger", "arledger", "apledger", "stokmove"})
        sql(QStringLiteral("update %1 set trandate='2025-01-01' where ob").arg(QLatin1String(ledger)));
    sql("delete from glclose");
    RunStructureUpgrade(QStringLiteral("MyData"));
    const db::Result r = sql("select closedate, keepdata from glclose");
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].toDate(), close);
    EXPECT_EQ(r.rows[0][1].toBool(), GetParam());
    const QStringList balances = trialBalance();
    const int kept = scalar("select count(*) from gledger where trandate<=:d", {{"d", close}}).toInt();
    ASSERT_TRUE(rebuild().committed());
    EXPECT_EQ(trialBalance(), balances);
    EXPECT_EQ(scalar("select count(*) from gledger where trandate<=:d", {{"d", close}}).toInt(), kept);
    EXPECT_EQ(kept > 0, GetParam());
}

// Keeping the closed data, and bringing the balances forward.
INSTANTIATE_TEST_SUITE_P(BothWays, ClosedYear, ::testing::Bool());

// Claim documents generated while their date was open, then the year
// closed (either way) or the period GST-locked: Assign numbers and posts
// none of them, and says which it left and why; a document dated after
// is numbered and posted as ever.
struct ShutPeriod {
    const char* name;
    enum { KeptClosing, BroughtForwardClosing, GstLock } way;
    const char* why;
};

class AssignIntoAShutPeriod : public Integrity, public ::testing::WithParamInterface<ShutPeriod> {};

TEST_P(AssignIntoAShutPeriod, LeavesTheDocumentsDatedThereUnnumberedAndUnposted)
{
    const QDate shut(2024, 12, 31);
    const int before = unassignedClaimDocuments(QDate(2024, 12, 20), 40.00);
    switch (GetParam().way) {
    case ShutPeriod::KeptClosing:
    case ShutPeriod::BroughtForwardClosing:
        closeYear(shut, GetParam().way == ShutPeriod::KeptClosing);
        ASSERT_TRUE(rebuild(true).committed());
        break;
    case ShutPeriod::GstLock:
        sql("update prefer set entrydate2='2025-12-31'");
        Settings[slot::GstLockOn] = true;
        Settings[slot::GstLockDate] = shut;
        break;
    }
    // The payments' check reads the allowed dates from the preferences' query.
    if (dtaQry3->qryPrefer.active()) dtaQry3->qryPrefer.close();
    ASSERT_TRUE(OpenQueries(QStringLiteral("prefer"), true));
    const int after = unassignedClaimDocuments(QDate(2025, 1, 5), 25.00);
    const QStringList closedFigures = trialBalanceUpTo(shut);
    const int closedRows = scalar("select count(*) from gledger where trandate<=:d", {{"d", shut}}).toInt();
    const int partyRows = scalar("select count(*) from arledger where trandate<=:d", {{"d", shut}}).toInt();

    const AssignOutcome paid = AssignExpensePayments();
    const AssignOutcome billed = AssignClaimInvoices();
    const QString why = QString::fromLatin1(GetParam().why);
    EXPECT_EQ(paid.message, "1 expense claim payment number assigned successfully\n1 expense claim payment left "
                            "unassigned:\nAnn, 20/12/2024, 40.00: " + why);
    EXPECT_EQ(billed.message, "1 warranty claim invoice number assigned successfully\n1 warranty claim invoice left "
                              "unassigned:\nKedai Runcit Ah Seng, 20/12/2024, 40.00: " + why);
    EXPECT_EQ(paid.left, 1);
    EXPECT_EQ(billed.left, 1);
    // Nothing numbered or posted for the documents of the shut period...
    EXPECT_EQ(scalar("select count(*) from expay where record=:r and tranno='' and not trannoassigned", {{"r", before}}).toInt(),
              1);
    EXPECT_EQ(scalar("select count(*) from wcbill where \"date\"='2024-12-20' and invno='' and not invnoassigned").toInt(),
              1);
    EXPECT_EQ(scalar("select count(*) from gledger where trantype='EXPAY' and tranrecno=:r", {{"r", before}}).toInt(), 0);
    EXPECT_EQ(trialBalanceUpTo(shut), closedFigures);
    EXPECT_EQ(scalar("select count(*) from gledger where trandate<=:d", {{"d", shut}}).toInt(), closedRows);
    EXPECT_EQ(scalar("select count(*) from arledger where trandate<=:d", {{"d", shut}}).toInt(), partyRows);
    // ...and those dated after are numbered and posted.
    EXPECT_EQ(scalar("select count(*) from expay where record=:r and trannoassigned", {{"r", after}}).toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from gledger where trantype='EXPAY' and tranrecno=:r", {{"r", after}}).toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from wcbill where \"date\"='2025-01-05' and invnoassigned").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from arledger where trantype='WCINV' and trandate='2025-01-05'").toInt(), 1);

    // Run again, Assign finds only the left ones, and leaves them again.
    const AssignOutcome again = AssignExpensePayments();
    EXPECT_EQ(again.assigned, 0);
    EXPECT_EQ(again.message, "No expense claim payment numbers assigned\n1 expense claim payment left unassigned:\nAnn, "
                             "20/12/2024, 40.00: " + why);
    EXPECT_EQ(scalar("select valerror from expay where record=:r", {{"r", before}}).toString(), why.left(50));
    EXPECT_EQ(trialBalanceUpTo(shut), closedFigures);
}

INSTANTIATE_TEST_SUITE_P(
    Shut, AssignIntoAShutPeriod,
    ::testing::Values(ShutPeriod{"KeptClosing", ShutPeriod::KeptClosing, "Date cannot be earlier than 01/01/2025"},
                      ShutPeriod{"BroughtForwardClosing", ShutPeriod::BroughtForwardClosing,
                                 "Date cannot be earlier than 01/01/2025"},
                      ShutPeriod{"GstLock", ShutPeriod::GstLock,
                                 "Date must be after the last GST ending tax period of 31/12/2024"}),
    [](const ::testing::TestParamInfo<ShutPeriod>& p) { return std::string(p.param.name); });

// The preferences window's save, with the fields changed as a user types them
// (batches off, as the fixture's saves keep none).
void savePreferences(const QVariantMap& Changes)
{
    PreferencesEdit e = ReadPreferencesForEdit();
    e.values[QStringLiteral("batches")] = false;
    for (auto it = Changes.cbegin(); it != Changes.cend(); ++it) e.values[it.key()] = it.value();
    ASSERT_EQ(SavePreferences(e, false), PreferencesSaveResult::Saved);
}

// A year closed keeping its data, changes to earlier years off, and the
// current year then moved back in the preferences: the fiscal year starts
// before the closing again, but the closing keeps its period shut. Cancel,
// Remove Cancellation, Lock and a new save dated there are refused in the
// windows and by the routines behind them, and the closed figures stay.
TEST_F(Integrity, AKeptClosedPeriodStaysShutWhenTheCurrentYearIsMovedBack)
{
    const ManagerKindInfo& invoices = *ManagerKindOfTag(1000900);
    const QString m = QStringLiteral("Manage Debtors' Invoices");
    // An invoice cancelled (and unlocked) before the closing.
    DocumentSaveRequest early = request(DocKind::SalesInvoice, "D001", {line(item2, 1, 12.55, SR)});
    early.header.date = QDate(2024, 5, 10);
    const int cancelled = save(early).record;
    ASSERT_TRUE(CancelDocumentWithLog(invoices, ReadDocumentRow(invoices, cancelled), m));
    ASSERT_TRUE(SetDocumentLocked(invoices, ReadDocumentRow(invoices, cancelled), false, m));
    const QDate close(2024, 6, 30);
    closeYear(close, true);
    ASSERT_TRUE(rebuild().committed());
    savePreferences({{"currentyear", 2024}});
    ASSERT_EQ(Settings[slot::FiscalYearStart].toDate(), QDate(2024, 1, 1));
    ASSERT_FALSE(Settings[slot::AllowPrevYearUpdate].toBool());

    const QStringList figures = trialBalanceUpTo(close);
    const QStringList rows = ledgers();
    const QVariant counter = scalar("select nextinvno from prefer");
    const int headers = count("sales");
    const int invoice = scalar("select record from sales where invno=:n", {{"n", invoiceNo}}).toInt();
    const QString cancellation =
        "Cancellation status changes not allowed for transactions with dates earlier than 01/07/2024";
    const QString lock = "Lock status changes not allowed for transactions with dates earlier than 01/07/2024";
    SaveResult why;

    EXPECT_EQ(CancelRefusal(invoices, ReadDocumentRow(invoices, invoice)), cancellation);
    EXPECT_FALSE(CancelDocumentWithLog(invoices, ReadDocumentRow(invoices, invoice), m, &why));
    EXPECT_EQ(why.message, cancellation);
    EXPECT_EQ(CancelRefusal(invoices, ReadDocumentRow(invoices, cancelled)), cancellation);
    EXPECT_FALSE(RemoveCancellation(invoices, ReadDocumentRow(invoices, cancelled), m, &why));
    EXPECT_EQ(why.message, cancellation);
    EXPECT_EQ(LockRefusal(invoices, ReadDocumentRow(invoices, invoice)), lock);
    EXPECT_FALSE(SetDocumentLocked(invoices, ReadDocumentRow(invoices, invoice), true, m, &why));
    EXPECT_EQ(why.message, lock);

    DocumentSaveRequest late = request(DocKind::SalesInvoice, "D001", {line(item2, 1, 12.55, SR)});
    late.header.date = QDate(2024, 5, 15);
    EXPECT_EQ(CheckDocumentDate(DocKind::SalesInvoice, late.header.date, false), "Date cannot be earlier than 01/07/2024");
    const DocumentSaveResult refused = SaveDocument(late);
    EXPECT_EQ(refused.outcome, DocumentSaveResult::Refused);
    EXPECT_EQ(refused.message, "Date cannot be earlier than 01/07/2024");

    EXPECT_EQ(scalar("select nextinvno from prefer"), counter);
    EXPECT_EQ(count("sales"), headers);
    EXPECT_TRUE(ReadDocumentRow(invoices, cancelled).cancelled);
    EXPECT_EQ(trialBalanceUpTo(close), figures);
    EXPECT_EQ(differences(rows, ledgers()), "");
}

// A year closed bringing its balances forward, changes to earlier years on
// and the allowed entry dates widened back over it in the preferences:
// nothing dated there would post again, so a save dated there is refused,
// nothing numbered; one dated after the closing posts as ever.
TEST_F(Integrity, ABroughtForwardYearTakesNoSaveWhenTheEntryDatesAreWidenedBack)
{
    closeYear(QDate(2024, 12, 31), false);
    ASSERT_TRUE(rebuild(true).committed());
    savePreferences({{"allowprevyrupd", true}, {"entrydate1", QDate(2024, 1, 1)}});
    ASSERT_TRUE(Settings[slot::AllowPrevYearUpdate].toBool());

    const QStringList rows = ledgers();
    const QVariant invoices = scalar("select nextinvno from prefer");
    const QVariant adjustments = scalar("select nextsano from prefer");
    const int headers = count("sales");
    const QString shut = "Date cannot be earlier than 01/01/2025";

    DocumentSaveRequest late = request(DocKind::SalesInvoice, "D001", {line(item2, 1, 12.55, SR)});
    late.header.date = QDate(2024, 5, 15);
    EXPECT_EQ(CheckDocumentDate(DocKind::SalesInvoice, late.header.date, false), shut);
    const DocumentSaveResult refused = SaveDocument(late);
    EXPECT_EQ(refused.outcome, DocumentSaveResult::Refused);
    EXPECT_EQ(refused.message, shut);
    StockAdjustmentHeader stockCount;
    stockCount.date = late.header.date;
    stockCount.desc = QStringLiteral("Count");
    const StockAdjustmentSaveResult adjusted = SaveStockAdjustment(
        stockCount, {StockAdjustmentLine{.stkrecno = item1, .qty = 1, .isdecqty = true}}, true, QStringLiteral("Stock Adjustments"));
    EXPECT_FALSE(adjusted.saved);
    EXPECT_EQ(adjusted.error, shut);

    EXPECT_EQ(scalar("select nextinvno from prefer"), invoices);
    EXPECT_EQ(scalar("select nextsano from prefer"), adjustments);
    EXPECT_EQ(count("sales"), headers);
    EXPECT_EQ(scalar("select count(*) from stokadj where \"date\"=:d", {{"d", late.header.date}}).toInt(), 0);
    EXPECT_EQ(differences(rows, ledgers()), "");

    late.header.date = QDate(2025, 1, 15);
    const DocumentSaveResult saved = save(late);
    EXPECT_GT(scalar("select count(*) from gledger where trantype='INV' and tranrecno=:r", {{"r", saved.record}}).toInt(), 0);
}

TEST_F(Integrity, AConsignmentInvoiceGeneratedIntoAKeptClosedYearPostsItsProfitAndLossToRE)
{
    // A consignment sale of the closed year, invoiced after the closing; its
    // invoice rounds to five sen, on a profit-and-loss account.
    sql("update prefer set defroundingadj=:r, allowprevyrupd=True", {{"r", account("ROUNDING", "PL")}});
    Settings[slot::AllowPrevYearUpdate] = true;
    CsnHeader h;
    h.arprecno = debtor;
    h.date = QDate(2024, 4, 28);
    CsnLine sold;
    sold.stkrecno = item2;
    sold.qty = 1;
    sold.unitp = 12.56;
    sold.taxrecno = SR;
    sold.glrecno = S;
    sold.csnrecno = scalar("select max(record) from consign").toInt();
    ComputeCsnSaleLineAmounts(sold, 6.0);
    ASSERT_GT(SaveConsignmentDocument(CsnKind::DebtorSale, h, {sold}, true).record, 0);
    const QDate close(2024, 4, 30);
    closeYear(close, true);
    ASSERT_TRUE(rebuild().committed());
    const double retained = scalar("select sum(debit-credit) from gledger where glrecno=:r", {{"r", re}}).toDouble();

    ui::SyncJobRunner generator;
    const ConsignmentInvoiceCriteria criteria{{}, {}, QDate(2024, 1, 1), QDate(2024, 12, 31), 3, "Generate Invoices"};
    ASSERT_TRUE(generator.run(options, [&](ui::JobReport& r) { GenerateConsignmentInvoices(r, criteria); }).committed());
    const QVariantMap invoice{{"r", scalar("select invrecno from csnsale where \"date\"=:d", {{"d", h.date}})}};
    ASSERT_GT(invoice.value("r").toInt(), 0);
    // The sale and its rounding went to the retained earnings, nothing of the
    // closed year to a profit-and-loss account.
    EXPECT_EQ(scalar("select count(*) from gledger where trantype='INV' and tranrecno=:r and debit+credit=0.01", invoice)
                  .toInt(),
              1);
    EXPECT_EQ(profitAndLossUpTo(close), 0.0);
    EXPECT_NEAR(scalar("select sum(debit-credit) from gledger where glrecno=:r", {{"r", re}}).toDouble(),
                retained - 12.56 + 0.01, 0.005);
    expectRebuildsChangeNothing();
}

TEST_F(Integrity, ABroughtForwardYearStaysCarriedAfterALaterKeptClosing)
{
    // The year brought forward holds the expense payment and the warranty
    // claim invoice, which live on past the closing; the next year holds
    // the receipt, the payment and the rent.
    const QDate first(2024, 4, 30), second(2024, 12, 31);
    closeYear(first, false);
    ASSERT_TRUE(rebuild().committed());
    const QStringList carried = trialBalance();
    closeYear(second, true);
    expectRebuildsChangeNothing();
    // Nothing of the first year was posted again; the second year's result
    // sits on the retained earnings.
    for (const char* ledger : {"gledger", "arledger", "apledger"}) {
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where trandate<=:d and not ob").arg(ledger), {{"d", first}})
                      .toInt(),
                  0)
            << ledger;
    }
    EXPECT_EQ(scalar("select count(*) from stokmove where trandate<=:d and not trantype in ('CSN', 'CSNS', 'CSNR', "
                     "'CSNCRCT', 'CSNCR')",
                     {{"d", first}})
                  .toInt(),
              0);
    EXPECT_EQ(profitAndLossUpTo(second), 0.0);
    EXPECT_NE(trialBalance(), carried);
}

// Opening rows changed after a bring-forward closing in mid-year: the
// opening-balance window writes them all again with its own date (the first
// day of the fiscal year after the closing), or a user re-dated them or gave
// them another reference. The closing is known from its own record.
TEST_F(Integrity, ABroughtForwardYearStaysCarriedWhateverItsOpeningRowsBecome)
{
    const struct {
        const char* what;
        const char* change;
    } cases[] = {
        {"saved again by the opening-balance window", "update gledger set trandate='2025-01-01' where ob"},
        {"re-dated", "update gledger set trandate='2024-12-31' where ob"},
        {"re-referenced", "update gledger set tranno='OPENING' where ob"},
    };
    const QDate close(2024, 4, 30);
    closeYear(close, false);
    ASSERT_TRUE(rebuild().committed());
    ASSERT_GT(scalar("select count(*) from gledger where tranno='*BFOB*'").toInt(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sql(c.change);
        expectRebuildsChangeNothing();
        EXPECT_EQ(scalar("select count(*) from gledger where trandate<=:d", {{"d", close}}).toInt(), 0);
        EXPECT_EQ(scalar("select count(*) from arledger where trandate<=:d", {{"d", close}}).toInt(), 0);
    }
}

TEST_F(Integrity, ABroughtForwardClosingWithEveryBalanceZeroStaysCarried)
{
    // The expense payment moved into the year before, paid from and to the
    // bank: that year's balances are all zero, and the closing writes no
    // opening row.
    sql("update expay set trandate='2023-12-20'");
    sql("update expay2 set glrecno=:b", {{"b", bank}});
    ASSERT_TRUE(rebuild().committed());
    const QDate close(2023, 12, 31);
    ASSERT_GT(scalar("select count(*) from gledger where trandate<=:d", {{"d", close}}).toInt(), 0);
    closeYear(close, false);
    ASSERT_EQ(scalar("select count(*) from gledger where tranno='*BFOB*'").toInt(), 0);
    expectRebuildsChangeNothing();
    EXPECT_EQ(scalar("select count(*) from gledger where trandate<=:d", {{"d", close}}).toInt(), 0);
}

TEST_F(Integrity, TheUpgradeMendsClearedRowsStoredWithoutTheirLine)
{
    // As books reconciled before every row carried its source line: the GL
    // transaction rows without their line, the cash sale's bank row rebuilt
    // without the document's record.
    const QStringList marks = cleared();
    sql("update gledger set tranrecno2=-1 where trantype in ('GLTRAN', 'EXPAY')");
    sql("update gledger set tranrecno2=0 where trantype='INV' and glrecno=:b", {{"b", bank}});
    RunStructureUpgrade(QStringLiteral("MyData"));
    // Only the cleared rows were given their key.
    EXPECT_EQ(scalar("select count(*) from gledger where trantype='GLTRAN' and tranrecno2=-1 and not cleared").toInt(),
              scalar("select count(*) from gledger where trantype='GLTRAN' and not cleared").toInt());
    ASSERT_TRUE(rebuild().committed());
    EXPECT_EQ(cleared(), marks);
}

// A closed period is judged by its recorded closing, whatever the
// preferences say (saved as a user saves them).
class ClosedPeriodRoads : public Integrity {
protected:
    QStringList rowsOf(const char* select)
    {
        QStringList out;
        for (const db::Row& r : sql(select).rows) {
            QStringList cells;
            for (const QVariant& v : r) cells << v.toString();
            out << cells.join('|');
        }
        return out;
    }

    int gltranOf(const QString& tranno)
    {
        return scalar("select record from gltran where tranno=:n", {{"n", tranno}}).toInt();
    }

    GLTranSave journal(const QDate& date, double amount)
    {
        GLTranSave s = glTran("3", {glLine(expenses, amount, 0), glLine(bank, 0, amount)}, "Accrued expenses");
        s.header.trandate = date;
        return s;
    }
};

// A year closed keeping its data, changes to earlier years off; the user
// then moves "Current Yr." back to the closed year. The journals of the
// closed period stay as the closing left them: no cancel, removal of the
// cancellation, lock, change or delete, and no new journal dated there.
TEST_F(ClosedPeriodRoads, AKeptClosedPeriodStaysClosedWhenTheCurrentYearIsMovedBack)
{
    const int open = gltranOf(saveGL(journal(QDate(2024, 5, 15), 50)).tranno);
    const int rent = scalar("select record from gltran where \"desc\"='Rent'").toInt();
    ASSERT_TRUE(CancelGLTran(rent));
    ASSERT_TRUE(ToggleGLTranLock(rent, true));  // a cancelled one is locked
    const QDate close(2024, 6, 30);
    closeYear(close, true);
    ASSERT_TRUE(rebuild().committed());
    savePreferences({{"currentyear", 2024}, {"entrydate1", QDate(2024, 1, 1)}, {"entrydate2", QDate(2025, 12, 31)}});
    ASSERT_EQ(Settings[slot::FiscalYearStart].toDate(), QDate(2024, 1, 1));
    ASSERT_FALSE(Settings[slot::AllowPrevYearUpdate].toBool());

    const QStringList figures = trialBalanceUpTo(close);
    const QStringList headers = rowsOf("select record, trandate, tranno, amt, locked, cancelled from gltran order by record");
    const QStringList counters = rowsOf("select * from prefer");  // the numbering counters among them
    const QString cancelWords = "Cancellation status changes not allowed for transactions with dates earlier than 01/07/2024";
    const QString lockWords = "Lock status changes not allowed for transactions with dates earlier than 01/07/2024";
    const QString changeWords = "Changes not allowed for transactions with dates earlier than 01/07/2024";
    const QString deleteWords = "Deletions not allowed for transactions with dates earlier than 01/07/2024";
    // What the manager says before it asks anything...
    EXPECT_EQ(GLTranRefusalOf(GLTranOperation::Cancel, ReadGLTranStatus(open)), cancelWords);
    EXPECT_EQ(GLTranRefusalOf(GLTranOperation::Cancel, ReadGLTranStatus(rent)), cancelWords);
    EXPECT_EQ(GLTranRefusalOf(GLTranOperation::Lock, ReadGLTranStatus(open)), lockWords);
    EXPECT_EQ(GLTranRefusalOf(GLTranOperation::Change, ReadGLTranStatus(open)), changeWords);
    EXPECT_EQ(GLTranRefusalOf(GLTranOperation::Delete, ReadGLTranStatus(open)), deleteWords);
    // ...and what the routines behind the buttons say, with nothing written.
    const auto refused = [](const char* what, bool done, const SaveResult& outcome, const QString& words) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(done);
        EXPECT_EQ(outcome.outcome, SaveOutcome::Refused);
        EXPECT_EQ(outcome.message, words);
    };
    SaveResult outcome;
    refused("cancel", CancelGLTran(open, &outcome), outcome, cancelWords);
    refused("remove the cancellation", UncancelGLTran(rent, &outcome), outcome, cancelWords);
    refused("lock", ToggleGLTranLock(open, false, &outcome), outcome, lockWords);
    refused("delete", DeleteGLTransaction(open, "Delete GL Tran", "DELETE", std::nullopt, &outcome), outcome, deleteWords);
    GLTranSave added = journal(QDate(2024, 5, 20), 30);
    const GLTranSaveResult add = SaveGLTransaction(added);
    refused("a new journal", add.ok, add.outcome, "Date cannot be earlier than 01/07/2024");
    EXPECT_FALSE(add.numberAssigned);
    // Moved out of the closed period, the journal would take its figures
    // with it.
    GLTranSave moved = journal(QDate(2024, 7, 15), 50);
    moved.adding = false;
    moved.header.record = open;
    moved.header.tranno = scalar("select tranno from gltran where record=:r", {{"r", open}}).toString();
    const GLTranSaveResult change = SaveGLTransaction(moved);
    refused("a change", change.ok, change.outcome, changeWords);

    EXPECT_EQ(trialBalanceUpTo(close), figures);
    EXPECT_EQ(rowsOf("select record, trandate, tranno, amt, locked, cancelled from gltran order by record"), headers);
    EXPECT_EQ(rowsOf("select * from prefer"), counters);
    // A journal of the open year is saved as ever.
    GLTranSave later = journal(QDate(2024, 7, 15), 30);
    EXPECT_TRUE(SaveGLTransaction(later).ok);
    // The payment's cheque of May, presented in July, is reconciled: a
    // cleared mark changes no figure of the closed period.
    QList<BankRecRow> marks = ExtractBankRec(bank, QDate(2024, 7, 1), QDate(2024, 7, 31), BankRecStatus::Uncleared);
    const auto cheque = std::find_if(marks.begin(), marks.end(), [](const BankRecRow& r) { return r.credit == 150; });
    ASSERT_NE(cheque, marks.end());
    TickBankRecRow(*cheque);
    cheque->cleardate = QDate(2024, 7, 5);
    EXPECT_TRUE(SaveBankRec(marks).saved());
    EXPECT_EQ(trialBalanceUpTo(close), figures);
}

// A year closed bringing its balances forward, changes to earlier years on,
// the allowed entry dates widened back to the closed year: a journal dated
// there would never be posted (the rebuild drops what the closing carried).
// It is refused, and nothing is numbered or written.
TEST_F(ClosedPeriodRoads, AJournalOfABroughtForwardYearIsRefusedUnnumbered)
{
    closeYear(QDate(2024, 12, 31), false);
    ASSERT_TRUE(rebuild(true).committed());
    savePreferences({{"allowprevyrupd", true}, {"entrydate1", QDate(2024, 1, 1)}});
    ASSERT_TRUE(Settings[slot::AllowPrevYearUpdate].toBool());
    const QStringList counters = rowsOf("select * from prefer");  // the numbering counters among them
    const int headers = scalar("select count(*) from gltran").toInt();
    const int rows = scalar("select count(*) from gledger").toInt();

    GLTranSave s = journal(QDate(2024, 5, 15), 40);
    const GLTranSaveResult r = SaveGLTransaction(s);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.outcome.outcome, SaveOutcome::Refused);
    EXPECT_EQ(r.outcome.message, "Date cannot be earlier than 01/01/2025");
    EXPECT_FALSE(r.numberAssigned);
    EXPECT_EQ(rowsOf("select * from prefer"), counters);
    EXPECT_EQ(scalar("select count(*) from gltran").toInt(), headers);
    EXPECT_EQ(scalar("select count(*) from gledger").toInt(), rows);
    // The first day after the closing takes it.
    s.header.trandate = QDate(2025, 1, 1);
    EXPECT_TRUE(SaveGLTransaction(s).ok);
    EXPECT_NE(rowsOf("select * from prefer"), counters);
}

}  // namespace
