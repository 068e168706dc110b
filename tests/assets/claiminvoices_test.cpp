// Warranty claim invoices: the billing pass over the warranty limits, one
// invoice per debtor, Clear, Assign with its postings, Cancel and Delete.

#include "assets/claimdocuments.h"
#include "assets/claiminvoices.h"
#include "core/globals.h"
#include "maintenance/yearend.h"
#include "platform/ui/jobrunner.h"
#include "tests/assets/claimsfixture.h"

#include <gtest/gtest.h>

namespace {

class ClaimInvoiceTest : public ClaimsFixture {
protected:
    void SetUp() override
    {
        ClaimsFixture::SetUp();
        CurrentUserRecNo = 2;
        sql("insert into ardata (arpcode, arpname) values ('D1', 'Debtor one'), ('D2', 'Debtor two')");
        sql("insert into stokdat (code, name, baseprice, qtyonhand) values ('P1', 'Pump', 80.00, 10), ('P2', 'Seal', 5.00, 10)");
        sql("insert into glac (glcode, glname, gltype) values ('5000', 'Claim sales', 'PL'), ('3100', 'Debtors', 'DL'), "
            "('6900', 'Discount allowed', 'PL')");
        // Invoice numbers take the prefix IV and five digits from nextinvno 7, so IV00007 would be
        // the first number; new invoices post to 3100 as the control account and discounts to
        // 6900.
        sql("update prefer set defdrctrl=:d, defdiscallowed=:x, invprefix='IV', invlpad=5, nextinvno=7",
            {{"d", gl("3100")}, {"x", gl("6900")}});
    }
    // Generation passes over the claims of a locked warranty, as the WC6 check below shows.
    int warranty(const char* wno, const char* debtor, bool locked = false)
    {
        sql("insert into warranty (wno, arprecno, pdate, enddate, locked) values (:w, :d, '2024-01-01', '2024-12-31', :l)",
            {{"w", QString::fromUtf8(wno)}, {"d", rec("ardata", "arpcode", QString::fromUtf8(debtor))}, {"l", locked}});
        return scalar("select max(record) from warranty").toInt();
    }
    // A limit allows maxqty units of an item at unitcost each up to its end date; claims after
    // that date are billed in full.
    void limitFor(int w, const char* item, double maxqty, double unitcost, const QDate& end = QDate(2024, 12, 31))
    {
        sql("insert into wperiod (wrecno, stkrecno, maxqty, unitcost, enddate) values (:w, :s, :q, :u, :e)",
            {{"w", w}, {"s", rec("stokdat", "code", QString::fromUtf8(item))}, {"q", maxqty}, {"u", unitcost}, {"e", end}});
    }
    // An invrecno of −1 marks a claim not yet invoiced; any other value counts it as invoiced
    // before.
    int claim(int w, const char* tranno, const char* item, double cost, const QDate& date, int invrecno = -1)
    {
        sql("insert into wclaims (wrecno, tranno, stkrecno, trandate, totalcost, tobill, invrecno, \"desc\") values "
            "(:w, :t, :s, :d, :c, True, :i, 'Fixed')",
            {{"w", w}, {"t", QString::fromUtf8(tranno)}, {"s", rec("stokdat", "code", QString::fromUtf8(item))}, {"d", date},
             {"c", cost}, {"i", invrecno}});
        return scalar("select max(record) from wclaims").toInt();
    }
    // Invoices are dated 31/12/2024, take claims up to that date and credit sales on 5000; with
    // clear set, unnumbered invoices are removed first.
    GenerationOutcome generate(bool clear = false)
    {
        WcInvoiceGeneration g;
        g.clear = clear;
        g.enddate = QDate(2024, 12, 31);
        g.invdate = QDate(2024, 12, 31);
        g.glcode = QStringLiteral("5000");
        return GenerateClaimInvoices(g);
    }
    // Finds a claim's billing by the tranno written into each line's added description, so a claim
    // that was not billed gives 0.
    double billedFor(int claim)
    {
        return scalar("select coalesce(sum(total), 0) from wcbill2 where adddesc like '%' || (select tranno from wclaims "
                      "where record=:c) || '%'",
                      {{"c", claim}})
            .toDouble();
    }
    double net(const char* glcode)
    {
        return scalar("select coalesce(sum(debit) - sum(credit), 0) from gledger where glrecno=:g", {{"g", gl(glcode)}})
            .toDouble();
    }
};

TEST_F(ClaimInvoiceTest, ClaimsBeyondTheLimitAreBilledForTheExcess)
{
    const int w = warranty("WN1", "D1");
    // The limit is 2 × 50 = 100. WC1 and WC2 use 60 + 30 = 90 of it; WC3 brings the total to 130,
    // so only its excess of 30 is billed.
    limitFor(w, "P1", 2, 50.00);
    const int a = claim(w, "WC1", "P1", 60.00, QDate(2024, 2, 1));
    const int b = claim(w, "WC2", "P1", 30.00, QDate(2024, 3, 1));
    const int c = claim(w, "WC3", "P1", 40.00, QDate(2024, 4, 1));
    const GenerationOutcome out = generate();
    EXPECT_EQ(billedFor(a), 0.0);
    EXPECT_EQ(billedFor(b), 0.0);
    EXPECT_EQ(billedFor(c), 30.00);
    EXPECT_EQ(out.log.filter("billed for amount exceeding limit.").size(), 1);
    EXPECT_TRUE(out.log.contains("WClaim # WC3 billed for amount exceeding limit."));
    EXPECT_EQ(out.message, QStringLiteral("Generation process completed. 1 invoice created."));
    // The line description joins the warranty and claim numbers, a CRLF, and the claim's own
    // description.
    EXPECT_EQ(scalar("select adddesc from wcbill2").toString(), QStringLiteral("Warranty # WN1, Claim # WC3\r\nFixed"));
}

TEST_F(ClaimInvoiceTest, LateUnlimitedAndEarlierInvoicedClaims)
{
    const int w = warranty("WN1", "D1");
    // A limit ending 30/06 covers a claim on that day but not one on 01/07, which is billed in
    // full.
    limitFor(w, "P1", 2, 50.00, QDate(2024, 6, 30));
    const int onEnd = claim(w, "WC1", "P1", 20.00, QDate(2024, 6, 30));
    const int late = claim(w, "WC2", "P1", 20.00, QDate(2024, 7, 1));
    const int w2 = warranty("WN2", "D1");
    limitFor(w2, "P1", 2, 50.00);
    // WC3, already invoiced at 150, has used up WN2's limit of 100, so WC4 is billed, but only up
    // to its own 10.
    claim(w2, "WC3", "P1", 150.00, QDate(2024, 2, 1), 99);  // invoiced before
    const int small = claim(w2, "WC4", "P1", 10.00, QDate(2024, 3, 1));
    // P2 has no limit on WN2, so WC5 is billed in full.
    const int noLimit = claim(w2, "WC5", "P2", 7.00, QDate(2024, 3, 1));
    const int lockedW = warranty("WN3", "D2", true);
    const int skipped = claim(lockedW, "WC6", "P2", 9.00, QDate(2024, 3, 1));
    const GenerationOutcome out = generate();
    EXPECT_EQ(billedFor(onEnd), 0.0);
    EXPECT_EQ(billedFor(late), 20.00);
    EXPECT_EQ(billedFor(small), 10.00);  // at most its own cost
    EXPECT_EQ(billedFor(noLimit), 7.00);
    EXPECT_TRUE(out.log.contains("WClaim # WC5 billed in full."));
    EXPECT_EQ(billedFor(skipped), 0.0);
    // All of one debtor on one invoice.
    ASSERT_EQ(count("wcbill"), 1);
    const db::Result inv = sql("select * from wcbill");
    // One invoice for D1 of 20 + 10 + 7 = 37; the locked D2 warranty gives none, and the number
    // stays empty until Assign.
    EXPECT_EQ(inv.value(0, "grossamt").toDouble(), 37.00);
    EXPECT_EQ(inv.value(0, "netamt").toDouble(), 37.00);
    EXPECT_EQ(inv.value(0, "invno").toString(), QString());
    EXPECT_EQ(inv.value(0, "ctrlrecno").toInt(), gl("3100"));
    EXPECT_EQ(scalar("select count(*) from wcbill2 where qty=1").toInt(), 3);
    // Each billed claim now points at the invoice, which is how Clear can free them again.
    for (int c : {late, small, noLimit})
        EXPECT_EQ(scalar("select invrecno from wclaims where record=:c", {{"c", c}}), inv.value(0, "record"));

    // Clear takes only unnumbered invoices and frees their claims.
    sql("insert into wcbill (invno, invnoassigned) values ('IV00001', True)");
    generate(true);
    EXPECT_EQ(count("wcbill"), 2);
    sql("update wclaims set tobill=False");
    EXPECT_EQ(generate(true).message, QStringLiteral("Generation process completed. 0 invoices created."));
    EXPECT_EQ(count("wcbill"), 1);
    EXPECT_EQ(scalar("select invrecno from wclaims where record=:c", {{"c", late}}).toInt(), -1);
}

TEST_F(ClaimInvoiceTest, GenerationReportsItsSteps)
{
    // The steps in order, and the gauge's positions while creating.
    struct Sink : ui::ProgressSink {
        void step(const QString& text) override { steps << text; }
        void position(int at, int) override
        {
            if (steps.last() == QLatin1String("Creating...")) creating << at;
        }
        void logLine(const QString&) override {}
        QStringList steps;
        QVector<int> creating;
    } sink;
    WcInvoiceGeneration g;
    g.clear = true;
    g.enddate = g.invdate = QDate(2024, 12, 31);
    g.glcode = QStringLiteral("5000");
    g.progress = sink;
    // With clear on and nothing to bill, Removing runs and Updating does not.
    GenerateClaimInvoices(g);  // nothing to bill: nothing to update
    EXPECT_EQ(sink.steps, (QStringList{"Preparing...", "Removing...", "Processing...", "Creating...", "Completed"}));
    const int w = warranty("WN1", "D1");
    claim(w, "WC1", "P1", 10.00, QDate(2024, 2, 1));
    claim(w, "WC2", "P1", 20.00, QDate(2024, 3, 1));
    sink.steps.clear();
    sink.creating.clear();
    g.clear = false;
    EXPECT_EQ(GenerateClaimInvoices(g).created, 1);
    // With clear off, Removing is skipped, and the invoice created brings an Updating step.
    EXPECT_EQ(sink.steps, (QStringList{"Preparing...", "Processing...", "Creating...", "Updating...", "Completed"}));
    // The gauge moves with each claim billed.
    EXPECT_EQ(sink.creating, (QVector<int>{0, 1, 2}));
}

TEST_F(ClaimInvoiceTest, AssignNumbersAndPostsTheInvoice)
{
    // With no unnumbered invoice, Assign only reports that.
    EXPECT_EQ(AssignClaimInvoices().message, QStringLiteral("No unassigned warranty claim invoices available"));
    const int w = warranty("WN1", "D1");
    claim(w, "WC1", "P1", 125.00, QDate(2024, 2, 1));
    generate();
    // The line and header are edited to two units at 125, 250 gross with a cash discount of 10, so
    // the postings below can be traced.
    sql("update wcbill2 set qty=2, unitp=125, total=250");
    sql("update wcbill set grossamt=250, netamt=250, cdiscamt=10");
    // IV00007 is already used by a sale, so it is skipped: the invoice takes IV00008 and the
    // counter moves to 9.
    sql("insert into sales (invno) values ('IV00007')");
    EXPECT_EQ(AssignClaimInvoices().message, QStringLiteral("1 warranty claim invoice number assigned successfully"));
    const int inv = scalar("select record from wcbill").toInt();
    EXPECT_EQ(scalar("select invno from wcbill").toString(), QStringLiteral("IV00008"));
    EXPECT_EQ(scalar("select nextinvno from prefer").toInt(), 9);
    // The debtor is charged 250 − 10 = 240, stock falls by two units from 10 to 8, sales are
    // credited 250 and the discount debited 10, three GL rows in all.
    EXPECT_EQ(scalar("select debit from arledger where trantype='WCINV'").toDouble(), 240.00);
    EXPECT_EQ(scalar("select batchrecno from arledger where trantype='WCINV'").toInt(), -1);
    EXPECT_EQ(scalar("select qtyonhand from stokdat where code='P1'").toDouble(), 8.0);
    EXPECT_EQ(net("5000"), -250.00);
    EXPECT_EQ(net("3100"), 240.00);
    EXPECT_EQ(net("6900"), 10.00);
    EXPECT_EQ(scalar("select count(*) from gledger where trantype='WCINV' and batchrecno=0").toInt(), 3);

    const ClaimDocKind k = ClaimDocKind::Invoice;
    // Cancelling also locks the invoice, returns the stock, removes the debtor row, leaves no
    // non-zero GL amount, zeroes the net and frees the claim.
    CancelClaimInvoice(inv);
    EXPECT_TRUE(ReadClaimDoc(k, inv).cancelled && ReadClaimDoc(k, inv).locked);
    EXPECT_EQ(scalar("select qtyonhand from stokdat where code='P1'").toDouble(), 10.0);
    EXPECT_EQ(scalar("select count(*) from arledger where trantype='WCINV'").toInt(), 0);
    EXPECT_EQ(scalar("select sum(abs(debit)) + sum(abs(credit)) from gledger").toDouble(), 0.0);
    EXPECT_EQ(scalar("select netamt from wcbill").toDouble(), 0.0);
    EXPECT_EQ(scalar("select invrecno from wclaims").toInt(), -1);
    // Once unlocked, a second Cancel removes the cancelled status, but the zeroed amounts are not
    // restored.
    ToggleClaimDocLock(k, inv);
    CancelClaimInvoice(inv);  // removes the status; the zeros stay
    EXPECT_FALSE(ReadClaimDoc(k, inv).cancelled);
    EXPECT_EQ(scalar("select netamt from wcbill").toDouble(), 0.0);
    DeleteClaimInvoice(inv);
    // Delete takes the header, its lines and any GL rows with it.
    EXPECT_EQ(count("wcbill") + count("wcbill2") + count("gledger"), 0);
}

// Numbered, an invoice posts its stock movements on its date, which a stock
// bring-forward shuts to them though it leaves the GL open: Assign leaves
// it unnumbered and unposted, and says why.
TEST_F(ClaimInvoiceTest, AssignLeavesAnInvoiceOfAConsolidatedStockPeriodUnnumbered)
{
    claim(warranty("WN1", "D1"), "WC1", "P1", 10.00, QDate(2024, 2, 1));
    generate();
    ui::SyncJobRunner runner;
    // The bring-forward to 31/12/2024 runs synchronously and commits, closing stock dates up to
    // then while the GL stays open.
    ASSERT_TRUE(runner.run({}, [](ui::JobReport& r) {
                          StockBringForwardJob(r, QDate(2024, 12, 31), "Bring Forward Stock Ledger");
                      }).committed());
    const double onHand = scalar("select qtyonhand from stokdat where code='P1'").toDouble();
    const AssignOutcome out = AssignClaimInvoices();
    // Assign skips the invoice and lists it with its debtor, date, amount and reason; no number,
    // counter change, posting or stock movement follows.
    EXPECT_EQ(out.assigned, 0);
    EXPECT_EQ(out.left, 1);
    EXPECT_EQ(out.message, "No warranty claim invoice numbers assigned\n1 warranty claim invoice left unassigned:\n"
                           "Debtor one, 31/12/2024, 10.00: Date cannot be earlier than 01/01/2025");
    EXPECT_EQ(scalar("select invno from wcbill").toString().trimmed(), QString());
    EXPECT_EQ(scalar("select nextinvno from prefer").toInt(), 7);
    for (const char* t : {"stokmove", "gledger", "arledger"}) EXPECT_EQ(count(QString::fromLatin1(t)), 0) << t;
    EXPECT_EQ(scalar("select qtyonhand from stokdat where code='P1'").toDouble(), onHand);
}

TEST_F(ClaimInvoiceTest, FailureAtTheSecondInvoiceLeavesItUnnumbered)
{
    claim(warranty("WN1", "D1"), "WC1", "P1", 10.00, QDate(2024, 2, 1));
    claim(warranty("WN2", "D2"), "WC2", "P1", 20.00, QDate(2024, 2, 1));
    generate();
    // The trigger aborts the GL posting of the second invoice only, picked out by its number
    // IV00008.
    native("CREATE TRIGGER failgl BEFORE INSERT ON gledger WHEN NEW.tranno='IV00008' "
           "BEGIN SELECT RAISE(ABORT, 'forced'); END");
    // The exception escapes Assign, yet the first invoice keeps IV00007 with its two GL rows, one
    // debtor row and one unit taken from stock. Each invoice is therefore committed on its own,
    // and the failing one stays unnumbered.
    EXPECT_THROW(AssignClaimInvoices(), std::exception);
    const db::Result rows = sql("select invno, invnoassigned from wcbill order by record");
    EXPECT_EQ(rows.value(0, "invno").toString(), QStringLiteral("IV00007"));
    EXPECT_EQ(rows.value(1, "invno").toString(), QString());
    EXPECT_FALSE(rows.value(1, "invnoassigned").toBool());
    EXPECT_EQ(scalar("select count(*) from gledger where tranno='IV00007'").toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from arledger").toInt(), 1);
    EXPECT_EQ(scalar("select qtyonhand from stokdat where code='P1'").toDouble(), 9.0);
}

// Two invoices posted on 31/12/2024, one of them cancelled and unlocked;
// then a closing kept on that day, changes to earlier years off. Each road
// of the manager refuses them, its routine too, and nothing moves.
TEST_F(ClaimInvoiceTest, TheRoadsOfAnInvoiceOfAClosedPeriodAreRefused)
{
    claim(warranty("WN1", "D1"), "WC1", "P1", 10.00, QDate(2024, 2, 1));
    claim(warranty("WN2", "D2"), "WC2", "P1", 20.00, QDate(2024, 2, 1));
    generate();
    AssignClaimInvoices();
    const int posted = scalar("select min(record) from wcbill").toInt();
    const int cancelled = scalar("select max(record) from wcbill").toInt();
    const ClaimDocKind k = ClaimDocKind::Invoice;
    // The second invoice is cancelled, which locks it, and then unlocked, so it ends cancelled and
    // unlocked as the header says.
    ASSERT_TRUE(CancelClaimInvoice(cancelled).isEmpty());
    ASSERT_TRUE(ToggleClaimDocLock(k, cancelled).isEmpty());
    // A kept closing on 31/12/2024 with changes to earlier years off makes 01/01/2025 the first
    // open date.
    sql("insert into glclose (closedate, keepdata) values ('2024-12-31', True)");
    Settings[slot::AllowPrevYearUpdate] = false;
    // Counts of every table an invoice touches, plus each header's amount and its cancelled and
    // locked flags, compared before and after the roads are tried.
    const auto state = [&] {
        QStringList out;
        for (const char* t : {"wcbill", "wcbill2", "gledger", "arledger", "stokmove"})
            out << QString::fromLatin1(t) + "=" + QString::number(count(QString::fromLatin1(t)));
        for (const db::Row& r : sql("select record, netamt, cancelled, locked from wcbill order by record").rows)
            out << r.value(0).toString() + "|" + r.value(1).toString() + "|" + r.value(2).toString() + "|" +
                       r.value(3).toString();
        return out;
    };
    const QStringList before = state();
    const QString why = "Date cannot be earlier than 01/01/2025";
    struct Road {
        const char* what;
        QString says;
        QString expected;
    };
    // The refusal functions return the message a manager button would show; the routines return
    // the same text and change nothing.
    const Road roads[] = {
        {"Change", ClaimDocChangeRefusal(k, ReadClaimDoc(k, posted)), "Changes not allowed for invoices: " + why},
        {"Delete", ClaimDocDeleteRefusal(k, ReadClaimDoc(k, posted)), "Deletions not allowed for invoice data: " + why},
        {"Cancel", ClaimDocCancelRefusal(k, ReadClaimDoc(k, posted)), "Cancellations not allowed for invoice data: " + why},
        {"Remove the cancellation", ClaimDocCancelRefusal(k, ReadClaimDoc(k, cancelled)),
         "Cancellations not allowed for invoice data: " + why},
        {"Lock", ClaimDocLockRefusal(k, ReadClaimDoc(k, posted)), "Lock status changes not allowed for invoice data: " + why},
        {"the delete routine", DeleteClaimInvoice(posted), "Deletions not allowed for invoice data: " + why},
        {"the cancel routine", CancelClaimInvoice(posted), "Cancellations not allowed for invoice data: " + why},
        {"the cancel routine, cancelled", CancelClaimInvoice(cancelled), "Cancellations not allowed for invoice data: " + why},
        {"the lock routine", ToggleClaimDocLock(k, posted), "Lock status changes not allowed for invoice data: " + why},
    };
    for (const Road& r : roads) EXPECT_EQ(r.says, r.expected) << r.what;
    EXPECT_EQ(state(), before);
    // Changes to earlier years open a kept year again.
    Settings[slot::AllowPrevYearUpdate] = true;
    // An empty string means no refusal; here the lock routine runs and returns no message.
    EXPECT_EQ(ClaimDocChangeRefusal(k, ReadClaimDoc(k, posted)), QString());
    EXPECT_EQ(ToggleClaimDocLock(k, posted), QString());
}

}  // namespace
