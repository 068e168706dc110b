// The three consignment jobs run headless through the synchronous job
// runner: invoices from debtors' consignment sales, the extraction of
// creditors' consignment sales and their numbering.

#include "core/globals.h"
#include "core/utils.h"
#include "documents/consignmentjobs.h"
#include "maintenance/yearend.h"
#include "platform/ui/jobrunner.h"
#include "tests/documents/consignmentfixture.h"

#include <gtest/gtest.h>

// Runs the three consignment jobs headless through ui::SyncJobRunner and checks the JobResult
// (commit state, end, message, finish text, error flag) together with the rows each job writes.
// Invoice generation turns open debtor consignment sales into numbered sales invoices, in date
// order, with five-sen rounding, GL, debtor-ledger and stock postings, and refuses the whole run
// when any sale's date is locked. Extraction allocates company invoice lines of stkX over open
// consignment receipts R1 and R2, replacing earlier unnumbered rows, and numbering then gives
// those rows CSNCS numbers and adds their quantities to the receipts' sold quantities. The fixture
// helpers seed sales and invoices and read sums and allocation rows back; failure cases add a
// trigger that aborts one insert, to show the run rolls back as a whole.
class ConsignmentJobTest : public ConsignmentFixture {
protected:
    // Each job runs to completion inside run(), so its rows and result can be checked on the very
    // next line.
    ui::SyncJobRunner runner;

    // A stored consignment sale of D1 with lines (stock, delivery, qty, unit price, tax code).
    struct SL {
        // stk is the stock record and csn the consignment delivery the quantity came from.
        int stk, csn;
        double qty, unitp;
        // A tax record number; zero means the line carries no tax.
        int tax;
    };
    int sale(const QString& tranno, QDate date, const QVector<SL>& ls)
    {
        // The header is always for debtor d1; each line's gross is qty times unit price rounded to
        // two places and its tax 6% of that gross, e.g. 3 × 10.005 gives 30.02 gross, 1.80 tax and
        // 31.82 total.
        const int rec = ins("csnsale", {{"arprecno", d1}, {"date", date}, {"tranno", tranno}});
        for (const SL& l : ls) {
            const double gross = RoundDecimals(2, l.qty * l.unitp);
            const double tax = l.tax ? RoundDecimals(2, gross * 0.06) : 0.0;
            ins("csnsale2", {{"salerecno", rec}, {"stkrecno", l.stk}, {"csnrecno", l.csn}, {"qty", l.qty},
                             {"unitp", l.unitp}, {"grossamt", gross}, {"taxrecno", l.tax}, {"taxamt", tax},
                             {"total", gross + tax}, {"maindesc", "Stock"}});
        }
        return rec;
    }
    ConsignmentInvoiceCriteria all()
    {
        // Empty code bounds with the whole of 2026; the tests show these bounds take in every sale
        // of d1 dated within 2026.
        return {QString(), QString(), QDate(2026, 1, 1), QDate(2026, 12, 31), batch, "Generate Invoices"};
    }
    ui::JobResult generate(const ConsignmentInvoiceCriteria& c)
    {
        // The lambda takes the criteria by reference, which holds because run() finishes the job
        // before it returns.
        return runner.run({}, [&](ui::JobReport& r) { GenerateConsignmentInvoices(r, c); });
    }
    double gl(int account, const char* side)
    {
        // The side is formatted into the SQL as a column name, while the account is bound; only
        // "debit" and "credit" are passed in.
        return num(QStringLiteral("select sum(%1) from gledger where glrecno=:g").arg(QString::fromUtf8(side)),
                   {{"g", account}});
    }

    // A company invoice of stock X.
    int invoice(const char* invno, QDate date, double qty, bool fromcsn = false)
    {
        // The fromcsn flag marks an invoice made from debtors' consignment sales; extraction
        // leaves such invoices out, as the FROMCSN invoice below shows.
        const int rec = ins("sales", {{"invno", invno}, {"date", date}, {"fromcsn", fromcsn}, {"arprecno", d1}});
        ins("salesdet", {{"salerecno", rec}, {"stkrecno", stkX}, {"qty", qty}, {"maindesc", "Stock X sold"}});
        return rec;
    }
    ui::JobResult extract()
    {
        return runner.run({}, [&](ui::JobReport& r) {
            // Every extraction uses 31 March 2026 as its date, which becomes the date of the
            // csncsal row it writes.
            ExtractCreditorConsignmentSales(r, QDate(2026, 3, 31), QStringLiteral("csnextract.dat"));
        });
    }
    ui::JobResult assign()
    {
        return runner.run({}, [&](ui::JobReport& r) { AssignCreditorConsignmentSaleNumbers(r); });
    }
    // The allocation rows: "qty receipt invno" in record order.
    QStringList allocations()
    {
        QStringList out;
        // The left join turns each allocation's receipt record into that receipt's tranno, and
        // ordering by record gives the order the rows were written, e.g. "3 R1 INVA".
        const db::Result r = sql("select a.qty, b.tranno, a.invno from csncsal2 a left join csncrct b on "
                                 "(a.csnrecno=b.record) order by a.record");
        for (const db::Row& row : r.rows)
            out << QStringLiteral("%1 %2 %3").arg(row.value(0).toDouble()).arg(row.value(1).toString(), row.value(2).toString());
        return out;
    }
};

TEST_F(ConsignmentJobTest, OneInvoicePerSaleDatedLikeItsSale)
{
    // S2 is dated earlier than S1, so date order hands S2 the first invoice number although S1 was
    // stored first.
    const int s1 = sale("S1", QDate(2026, 3, 2), {{stkA, csn1, 3, 10.005, tax6}});
    const int s2 = sale("S2", QDate(2026, 2, 20), {{stkB, csn1, 2, 2.0, 0}});
    EXPECT_EQ(CountConsignmentSalesToInvoice(all()), 2);
    const ui::JobResult r = generate(all());
    ASSERT_TRUE(r.committed()) << r.message.toStdString();
    EXPECT_EQ(r.finishText, "2 invoices generated");
    // Taken in order of date: the earlier sale gets the first number.
    auto invOf = [&](int s) { return scalar("select invno from csnsale where record=:s", {{"s", s}}).toString(); };
    // The fixture's next invoice number is 12, so the two invoices become IV00012 and IV00013.
    EXPECT_EQ(invOf(s2), "IV00012");
    EXPECT_EQ(invOf(s1), "IV00013");
    const db::Result inv =
        sql("select date, netamt, roundamt, fromcsn, attn, payrecno from sales where invno='IV00013'");
    EXPECT_EQ(inv.value(0, "date").toString(), "2026-03-02");
    // S1 totals 30.02 + 1.80 = 31.82, which rounds to 31.80, so the invoice keeps −0.02 as its
    // rounding amount.
    EXPECT_DOUBLE_EQ(inv.value(0, "netamt").toDouble(), 31.80);  // 31.82 to five sen
    EXPECT_DOUBLE_EQ(inv.value(0, "roundamt").toDouble(), -0.02);
    EXPECT_TRUE(inv.value(0, "fromcsn").toBool());
    EXPECT_EQ(inv.value(0, "attn").toString(), "Ali ( Tel: 03-1234)");
    EXPECT_GT(inv.value(0, "payrecno").toInt(), 0);
    EXPECT_TRUE(scalar("select locked from csnsale where record=:s", {{"s", s1}}).toBool());
    EXPECT_EQ(scalar("select invrecno from csnsale where record=:s", {{"s", s1}}).toInt(),
              scalar("select record from sales where invno='IV00013'").toInt());
    EXPECT_EQ(scalar("select count(*) from salesdet where csnsalerecno>0 and csnrecno=:c", {{"c", csn1}}).toInt(), 2);

    // Each line: a CSNS and an INV movement, on hand unchanged; the
    // delivery's sold quantity rises.
    EXPECT_EQ(count("stokmove"), 4);
    // Each of the two lines writes one CSNS and one INV movement, four in all; they offset one
    // another, so stkA's 100 on hand does not move.
    EXPECT_EQ(scalar("select count(*) from stokmove where trantype='CSNS'").toInt(), 2);
    EXPECT_DOUBLE_EQ(qtyOnHand(stkA), 100.0);
    EXPECT_DOUBLE_EQ(consign2("qtysold", csn1, stkA), 3.0);
    EXPECT_DOUBLE_EQ(consign2("qtysold", csn1, stkB), 2.0);

    // The books balance: control debits = sales + tax + rounding credits.
    EXPECT_DOUBLE_EQ(gl(glDebtors, "debit"), 31.80 + 4.00);
    // Debtors 35.80 debit plus rounding 0.02 debit equals sales 34.02 plus tax 1.80 credit: both
    // sides come to 35.82.
    EXPECT_DOUBLE_EQ(gl(glSales, "credit"), 30.02 + 4.00);
    EXPECT_DOUBLE_EQ(gl(glTax, "credit"), 1.80);
    EXPECT_DOUBLE_EQ(gl(glRound, "debit"), 0.02);
    EXPECT_DOUBLE_EQ(num("select sum(debit) from arledger"), 35.80);
    EXPECT_TRUE(scalar("select rfshcost from prefer").toBool());
    EXPECT_EQ(CountConsignmentSalesToInvoice(all()), 0);  // never invoiced twice
}

TEST_F(ConsignmentJobTest, FiveSenRoundingAndZeroGross)
{
    struct Case {
        const char* name;
        double unitp;
        double net, round, roundDebit, roundCredit;
    };
    // A positive rounding amount is credited to the rounding account and a negative one debited; a
    // net already at five sen posts none.
    const Case cases[] = {
        {"10.03 up to 10.05", 10.03, 10.05, 0.02, 0.0, 0.02},
        {"10.02 down to 10.00", 10.02, 10.00, -0.02, 0.02, 0.0},
        {"10.05 stays", 10.05, 10.05, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ledger is cleared every pass so the sums cover one case only; earlier sales are
        // invoiced by then, so each run takes only the new sale.
        sql("delete from gledger");
        const int s = sale("S", QDate(2026, 3, 2), {{stkB, csn1, 1, c.unitp, 0}});
        ASSERT_TRUE(generate(all()).committed());
        const int inv = scalar("select invrecno from csnsale where record=:s", {{"s", s}}).toInt();
        EXPECT_DOUBLE_EQ(num("select netamt from sales where record=:i", {{"i", inv}}), c.net);
        EXPECT_DOUBLE_EQ(num("select roundamt from sales where record=:i", {{"i", inv}}), c.round);
        EXPECT_DOUBLE_EQ(gl(glRound, "debit"), c.roundDebit);
        EXPECT_DOUBLE_EQ(gl(glRound, "credit"), c.roundCredit);
        EXPECT_DOUBLE_EQ(gl(glDebtors, "debit"), c.net);
    }
    sql("delete from gledger");
    // A sale at zero price still gets an invoice, but only the debtors control row is posted:
    // there is no sales, tax or rounding row.
    sale("Z", QDate(2026, 3, 2), {{stkB, csn1, 1, 0.0, 0}});
    ASSERT_TRUE(generate(all()).committed());
    EXPECT_EQ(count("gledger"), 1);  // the control row only
    EXPECT_EQ(scalar("select glrecno from gledger").toInt(), glDebtors);
}

TEST_F(ConsignmentJobTest, OnlyOpenSalesWithinTheCriteria)
{
    const int locked = sale("L", QDate(2026, 3, 2), {{stkB, csn1, 1, 1, 0}});
    const int cancelled = sale("C", QDate(2026, 3, 2), {{stkB, csn1, 1, 1, 0}});
    const int invoiced = sale("I", QDate(2026, 3, 2), {{stkB, csn1, 1, 1, 0}});
    sale("Late", QDate(2027, 1, 2), {{stkB, csn1, 1, 1, 0}});
    sql("update csnsale set locked=True where record=:r", {{"r", locked}});
    sql("update csnsale set cancelled=True where record=:r", {{"r", cancelled}});
    // A nonzero invrecno marks a sale as already invoiced; with the locked, cancelled and 2027
    // sales, none of the four counts.
    sql("update csnsale set invrecno=99 where record=:r", {{"r", invoiced}});
    EXPECT_EQ(CountConsignmentSalesToInvoice(all()), 0);
    const int open = sale("O", QDate(2026, 3, 2), {{stkB, csn1, 1, 1, 0}});
    EXPECT_EQ(CountConsignmentSalesToInvoice(all()), 1);
    ConsignmentInvoiceCriteria c = all();
    // A code with quotes and a bare % match nothing, so the bounds are compared as literal codes
    // rather than patterns or SQL text.
    for (const char* code : {"D2", "D1' or '1'='1", "%"}) {
        c.codeFrom = c.codeTo = QString::fromUtf8(code);
        EXPECT_EQ(CountConsignmentSalesToInvoice(c), 0) << code;
    }
    c.codeFrom = c.codeTo = "D1";
    EXPECT_EQ(CountConsignmentSalesToInvoice(c), 1);
    // Nothing matches: the job stops with its warning and writes nothing.
    c.codeFrom = c.codeTo = "D2";
    const ui::JobResult r = generate(c);
    // The no-match case ends uncommitted with its warning as the message, and the open sale keeps
    // invrecno 0.
    EXPECT_FALSE(r.committed());
    EXPECT_EQ(r.message, "There are no un-invoiced consignment sales that match the criteria you selected");
    EXPECT_EQ(scalar("select invrecno from csnsale where record=:r", {{"r", open}}).toInt(), 0);
}

TEST_F(ConsignmentJobTest, AFailureInTheSecondSaleRollsBackTheWholeRun)
{
    sale("S1", QDate(2026, 3, 1), {{stkA, csn1, 1, 10, tax6}});
    sale("S2", QDate(2026, 3, 2), {{stkB, csn1, 1, 2, 0}});
    // Only stkB lines fail, so S1, dated earlier, is written before S2 aborts; the checks below
    // show nothing of S1 survives.
    native(QStringLiteral("create trigger failb before insert on salesdet when new.stkrecno=%1 "
                          "begin select raise(abort, 'forced'); end")
               .arg(stkB));
    const ui::JobResult r = generate(all());
    EXPECT_EQ(r.end, ui::JobEnd::Failed);
    EXPECT_EQ(r.message, kConsignmentInvoiceFailure);
    EXPECT_EQ(prompter_.messages().size(), 1);
    for (const char* table : {"sales", "salesdet", "gledger", "arledger", "stokmove"}) EXPECT_EQ(count(table), 0) << table;
    // The invoice counter is rolled back too and stays at 12, so no number is used up by the
    // failed run.
    EXPECT_EQ(scalar("select nextinvno from prefer").toInt(), 12);
    EXPECT_EQ(scalar("select count(*) from csnsale where invrecno>0 or locked").toInt(), 0);
    EXPECT_DOUBLE_EQ(consign2("qtysold", csn1, stkA), 0.0);
}

// The invoices take their sales' dates: a sale dated where the entry
// windows refuse a date stops the run before anything is written.
TEST_F(ConsignmentJobTest, ASaleInALockedPeriodOrAClosedYearStopsTheRun)
{
    sale("S1", QDate(2026, 3, 1), {{stkA, csn1, 1, 10, tax6}});
    sale("S2", QDate(2026, 4, 30), {{stkB, csn1, 1, 2, 0}});
    // GST lock on 1 March refuses S1 dated that day; a year closed to 31 March refuses it when
    // earlier years may not change, and a brought-forward close refuses it even when they may.
    const struct {
        const char* why;
        QDate gstLock;
        QDate closedUpTo;
        bool broughtForward;
        bool earlierYears;
        QString message;
    } cases[] = {
        {"GST locked", QDate(2026, 3, 1), {}, false, false,
         "Date must be after the last GST ending tax period of 01/03/2026 (consignment sale S1)"},
        {"closed keeping its data", QDate(2025, 12, 31), QDate(2026, 3, 31), false, false,
         "Date cannot be earlier than 01/04/2026 (consignment sale S1)"},
        {"brought forward", QDate(2025, 12, 31), QDate(2026, 3, 31), true, true,
         "Date cannot be earlier than 01/04/2026 (consignment sale S1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Settings and glclose are reset every pass, because the previous case's values would
        // otherwise carry over.
        Settings[slot::GstLockOn] = true;
        Settings[slot::GstLockDate] = c.gstLock;
        Settings[slot::AllowPrevYearUpdate] = c.earlierYears;
        sql("delete from glclose");
        if (c.closedUpTo.isValid())
            sql("insert into glclose (closedate, keepdata) values (:d, :k)",
                {{"d", c.closedUpTo}, {"k", !c.broughtForward}});
        sql("delete from gledger");
        const ui::JobResult r = generate(all());
        EXPECT_FALSE(r.committed());
        // The message names the first sale refused, S1, and the run writes no invoice, ledger,
        // movement or sale lock.
        EXPECT_EQ(r.message, c.message);
        for (const char* table : {"sales", "salesdet", "arledger", "stokmove"}) EXPECT_EQ(count(table), 0) << table;
        EXPECT_EQ(scalar("select count(*) from csnsale where invrecno>0 or locked").toInt(), 0);
    }
    // A year kept with its data takes the invoices while earlier years may
    // be changed.
    Settings[slot::AllowPrevYearUpdate] = true;
    sql("delete from glclose");
    // The GST lock is still 31 December 2025 from the last case, so with a close that kept its
    // data and earlier years open, both sales are invoiced.
    sql("insert into glclose (closedate, keepdata) values ('2026-03-31', True)");
    ASSERT_TRUE(generate(all()).committed());
    EXPECT_EQ(count("sales"), 2);
}

// A stock bring-forward shuts no GL period, but its period to the
// movements an invoice of consigned stock makes (the goods taken back from
// the consignee and sent out): the run stops before anything is written.
TEST_F(ConsignmentJobTest, ASaleInAConsolidatedStockPeriodStopsTheRun)
{
    sale("S1", QDate(2026, 3, 1), {{stkA, csn1, 1, 10, tax6}});
    sale("S2", QDate(2026, 4, 30), {{stkB, csn1, 1, 2, 0}});
    // Bringing the stock ledger forward to 31 March consolidates stock up to that date; only the
    // stock movements of an invoice of consigned stock make S1 refused.
    ASSERT_TRUE(runner.run({}, [](ui::JobReport& r) {
                          StockBringForwardJob(r, QDate(2026, 3, 31), "Bring Forward Stock Ledger");
                      }).committed());
    // The user log count is kept so the refused run can be shown to log nothing.
    const QString log = scalar("select count(*) from userlog").toString();
    const ui::JobResult r = generate(all());
    EXPECT_FALSE(r.committed());
    EXPECT_EQ(r.message, "Date cannot be earlier than 01/04/2026 (consignment sale S1)");
    for (const char* table : {"sales", "salesdet", "arledger", "gledger", "stokmove"}) EXPECT_EQ(count(table), 0) << table;
    EXPECT_EQ(scalar("select count(*) from csnsale where invrecno>0 or locked").toInt(), 0);
    EXPECT_EQ(scalar("select nextinvno from prefer").toInt(), 12);
    EXPECT_EQ(scalar("select count(*) from userlog").toString(), log);
    // The sale after it is invoiced.
    sql("delete from csnsale2 where salerecno in (select record from csnsale where tranno='S1')");
    sql("delete from csnsale where tranno='S1'");
    ASSERT_TRUE(generate(all()).committed());
    EXPECT_EQ(count("sales"), 1);
}

TEST_F(ConsignmentJobTest, ExtractionAllocatesEachInvoiceLineOverOpenReceipts)
{
    invoice("INVA", QDate(2026, 2, 1), 3);
    invoice("INVB", QDate(2026, 2, 2), 4);
    // OLD predates the first open receipt and FROMCSN came from debtors' sales, so neither is
    // allocated.
    invoice("OLD", QDate(2026, 1, 4), 1);        // before the first open receipt
    invoice("FROMCSN", QDate(2026, 2, 3), 1, true);  // made from debtors' consignment sales
    ui::JobResult r = extract();
    ASSERT_TRUE(r.committed()) << r.message.toStdString();
    EXPECT_EQ(r.finishText, "1 Record Added Successfully");
    // Receipts are filled in order: R1's 5 open take INVA's 3 and 2 of INVB's 4, and the other 2
    // go to R2.
    const QStringList expected{"3 R1 INVA", "2 R1 INVB", "2 R2 INVB"};
    EXPECT_EQ(allocations(), expected);
    EXPECT_EQ(scalar("select date from csncsal").toString(), "2026-03-31");
    EXPECT_EQ(scalar("select arprecno from csncsal").toInt(), c1);
    // Again without numbering: the same rows, the first run's replaced.
    ASSERT_TRUE(extract().committed());
    EXPECT_EQ(allocations(), expected);
    EXPECT_EQ(count("csncsal"), 1);

    // A failed run keeps the earlier unnumbered rows.
    native("create trigger failx before insert on csncsal2 begin select raise(abort, 'forced'); end");
    r = extract();
    EXPECT_EQ(r.end, ui::JobEnd::Failed);
    EXPECT_EQ(r.message, kExtractionFailure);
    // The trigger aborts the new lines, and the deletion of the old ones is rolled back with them,
    // so the earlier rows are still there.
    EXPECT_EQ(allocations(), expected);
    native("drop trigger failx");

    r = assign();
    ASSERT_TRUE(r.committed()) << r.message.toStdString();
    EXPECT_EQ(r.finishText, "1 Record Assigned Successfully");
    EXPECT_EQ(scalar("select tranno from csncsal").toString(), "CSNCS00001");
    // Numbering adds each receipt's allocated quantities to its qtysold, 3 + 2 = 5 on R1 and 2 on
    // R2, and marks INVA and INVB as processed.
    EXPECT_DOUBLE_EQ(num("select qtysold from csncrct2 where salerecno=:r", {{"r", r1}}), 5.0);
    EXPECT_DOUBLE_EQ(num("select qtysold from csncrct2 where salerecno=:r", {{"r", r2}}), 2.0);
    EXPECT_EQ(scalar("select count(*) from sales where csncproc").toInt(), 2);
    // R2 keeps 2 open, but every invoice is processed: nothing to take up,
    // said as an error, and an earlier draft goes all the same.
    const int draft = ins("csncsal", {{"arprecno", c1}, {"tranno", ""}, {"date", QDate(2026, 3, 1)}});
    ins("csncsal2", {{"salerecno", draft}, {"stkrecno", stkX}, {"csnrecno", r2}, {"qty", 1.0}});
    r = extract();
    ASSERT_TRUE(r.committed()) << r.message.toStdString();
    EXPECT_TRUE(r.finishAsError);
    EXPECT_EQ(r.finishText, "No sales invoices found with stock items sold from consignments received");
    EXPECT_EQ(scalar("select count(*) from csncsal where tranno=''").toInt(), 0);
    // The draft's header and line are removed, leaving the three numbered lines, although the run
    // ends with an error message and adds nothing.
    EXPECT_EQ(scalar("select count(*) from csncsal2").toInt(), 3);
}

TEST_F(ConsignmentJobTest, QuantitySoldBeyondTheReceiptsStaysUnallocated)
{
    invoice("INVA", QDate(2026, 2, 1), 12);
    ASSERT_TRUE(extract().committed());
    // R1 has 5 open and R2 has 4, so of INVA's 12 units 9 are allocated and the other 3 stay
    // unallocated.
    EXPECT_EQ(allocations(), (QStringList{"5 R1 INVA", "4 R2 INVA"}));
    ASSERT_TRUE(assign().committed());
    EXPECT_TRUE(scalar("select csncproc from sales where invno='INVA'").toBool());
    // After numbering, both receipts are fully sold, so the extraction ends with this error
    // instead of the one about invoices.
    const ui::JobResult r = extract();  // every receipt line is used up
    ASSERT_TRUE(r.committed()) << r.message.toStdString();
    EXPECT_TRUE(r.finishAsError);
    EXPECT_EQ(r.finishText, "No consignments with open quantities found");
}

TEST_F(ConsignmentJobTest, NumberingSkipsUsedNumbers)
{
    // CSNCS00001 is already taken, so numbering starts from the next free number.
    ins("csncsal", {{"arprecno", c1}, {"tranno", "CSNCS00001"}, {"date", QDate(2026, 1, 1)}});
    const int a = ins("csncsal", {{"arprecno", c1}, {"tranno", ""}, {"date", QDate(2026, 3, 1)}});
    const int b = ins("csncsal", {{"arprecno", c1}, {"tranno", ""}, {"date", QDate(2026, 3, 2)}});
    ins("csncsal2", {{"salerecno", a}, {"stkrecno", stkX}, {"csnrecno", r1}, {"qty", 1.0}});
    ins("csncsal2", {{"salerecno", b}, {"stkrecno", stkX}, {"csnrecno", r1}, {"qty", 2.0}});
    const ui::JobResult r = assign();
    ASSERT_TRUE(r.committed());
    EXPECT_EQ(r.finishText, "2 Records Assigned Successfully");
    // The unnumbered headers are numbered in record order: a gets 00002 and b gets 00003.
    EXPECT_EQ(scalar("select tranno from csncsal where record=:r", {{"r", a}}).toString(), "CSNCS00002");
    EXPECT_EQ(scalar("select tranno from csncsal where record=:r", {{"r", b}}).toString(), "CSNCS00003");
    // R1's sold quantity is the total of both rows' lines, 1 + 2 = 3.
    EXPECT_DOUBLE_EQ(num("select qtysold from csncrct2 where salerecno=:r", {{"r", r1}}), 3.0);
    // At zero the messages drop "Successfully"; with more than one, "Record" becomes "Records", as
    // in the message checked above.
    EXPECT_EQ(AssignedMessage(0), "0 Records Assigned");
    EXPECT_EQ(ExtractedMessage(0), "0 Records Added");
}
