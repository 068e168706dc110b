/*
 * Tests ImportConsignments, which takes the invoice marks, C for a delivery and S for a
 * consignment sale, and rebuilds consign, consign2, csnsale and csnsale2 from the marked invoices.
 * invoice() writes one single-line invoice per call, each dated a day after the last, and appends
 * its CsnMark. The tests pass the marks, a starting sale number, a confirmation callback and
 * sometimes a progress log. They check that sold quantities are matched to deliveries in order,
 * and that the import is refused without a DN batch or when declined. They also check marks across
 * reloads and refusals that remove and copy nothing.
 */
#include "core/globals.h"
#include "maintenance/importcsn.h"
#include "tests/support/companyfixture.h"
#include "tests/support/progresslog.h"

class ImportCsnTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // prefer holds the next sale number at 1, and debtor D1 carries every invoice.
        sql("insert into prefer (coname, nextcsnsaleno) values ('Test Co', 1)");
        sql("insert into ardata (arpcode, arpname) values ('D1', 'First Debtor')");
        debtor_ = scalar("select record from ardata where arpcode='D1'").toLongLong();
    }
    // Inserts a stock item whose code is also its name and returns its record number.
    qint64 item(const QString& Code)
    {
        sql("insert into stokdat (code, name) values (:c, :c)", {{"c", Code}});
        return scalar("select record from stokdat where code=:c", {{"c", Code}}).toLongLong();
    }
    // An invoice with one line of the item, marked as given.
    void invoice(const QString& No, qint64 Item, double Qty, const QString& Mark)
    {
        // The date counts days from 2024-01-01 by the marks already made: the first invoice falls
        // on 2024-01-01, the second on 2024-01-02, and so on.
        sql("insert into sales (arprecno, date, invno, netamt) values (:a, :d, :n, 10)",
            {{"a", debtor_}, {"d", QDate(2024, 1, 1).addDays(static_cast<int>(marks_.size()))}, {"n", No}});
        const qint64 rec = scalar("select record from sales where invno=:n", {{"n", No}}).toLongLong();
        sql("insert into salesdet (salerecno, invno, stkrecno, qty) values (:r, :n, :s, :q)", {{"r", rec}, {"n", No}, {"s", Item}, {"q", Qty}});
        CsnMark m;
        m.record = rec;
        m.invno = No;
        m.imptype = Mark;
        marks_ << m;
    }
    // Record of the delivery copied from invoice No; the checks for removed deliveries expect 0
    // when there is none.
    qint64 delivery(const QString& No) { return scalar("select record from consign where invno=:n", {{"n", No}}).toLongLong(); }
    // Quantity the import accounts as sold from the delivery copied from invoice No.
    double sold(const QString& No)
    {
        return scalar("select b.qtysold from consign a join consign2 b on (a.record=b.salerecno) where a.invno=:n", {{"n", No}}).toDouble();
    }
    // First line of the consignment sale from invoice No: the delivery it names, the line's error
    // and the header's error.
    db::Row saleLine(const QString& No)
    {
        return sql("select b.csnrecno, b.valerror, a.valerror from csnsale a join csnsale2 b on (a.record=b.salerecno) where a.invno=:n", {{"n", No}})
            .rows.value(0);
    }
    qint64 debtor_ = 0;
    QVector<CsnMark> marks_;
};

TEST_F(ImportCsnTest, SoldQuantitiesAreMatchedAgainstDeliveriesInOrder)
{
    // A DN batch is required; without one the import stops, as the next test shows.
    sql("insert into batch (batchid, module) values ('DN1', 'DN')");
    const qint64 a = item("A"), b = item("B"), c = item("C"), d = item("D");
    // A has deliveries of 6 and 8 and a sale of 10. B has 6, 8 (marked with lower-case c, still a
    // delivery) and 3, and a sale of 5. C has 3 and a sale of 5. D has only a sale, and N1 has no
    // mark and is not copied.
    invoice("A1", a, 6, "C");
    invoice("A2", a, 8, "C");
    invoice("B1", b, 6, "C");
    invoice("B2", b, 8, "c");
    invoice("B3", b, 3, "C");
    invoice("C1", c, 3, "C");
    invoice("SA", a, 10, "S");
    invoice("SB", b, 5, "S");
    invoice("SC", c, 5, "S");
    invoice("SD", d, 1, "S");
    invoice("N1", d, 1, "");
    // A delivery stored before the import, which the removal step must take away.
    sql("insert into consign (invno) values ('OLD')");

    bool asked = false;
    testsupport::ProgressLog progress;
    // The callback sets asked and returns true, allowing the removal. 7 is the first sale number,
    // so SA, the first sale, becomes CSNS00007.
    const CsnImportOutcome o = ImportConsignments(marks_, 7, [&] { return asked = true; }, progress);
    ASSERT_EQ(o.result, CsnImportOutcome::Done) << o.error.toStdString();
    EXPECT_EQ(progress.steps, (QStringList{"Removing Data From Consignments And Consignment Sales...", "Preparing To Import...",
                                           "Importing...", "Assigning Consignment Numbers To Consignment Sales...",
                                           "Completed"}));
    EXPECT_EQ(progress.gauge, progress.gaugeMax);
    EXPECT_TRUE(asked);
    // The 10 records are six deliveries and four sales; the 2 errors are SC's oversale and SD's
    // missing delivery.
    EXPECT_EQ(o.added, 10);
    EXPECT_EQ(o.errors, 2);
    // The message uses the singular record and error for counts of 1.
    EXPECT_EQ(ConsignmentImportMessage(o.added, o.errors), "10 records added. 2 errors encountered in consignment sales.");
    EXPECT_EQ(ConsignmentImportMessage(1, 1), "1 record added. 1 error encountered in consignment sales.");
    EXPECT_EQ(delivery("OLD"), 0);

    // 10 against 6 and 8: 6 and 4, the sale names the second delivery.
    EXPECT_EQ(sold("A1"), 6.0);
    EXPECT_EQ(sold("A2"), 4.0);
    EXPECT_EQ(saleLine("SA").value(0).toLongLong(), delivery("A2"));
    // 5 against 6, 8 and 3: the first supplies it all.
    EXPECT_EQ(sold("B1"), 5.0);
    EXPECT_EQ(sold("B2"), 0.0);
    EXPECT_EQ(saleLine("SB").value(0).toLongLong(), delivery("B1"));
    // 5 against 3: oversold on the last delivery.
    EXPECT_EQ(sold("C1"), 5.0);
    // The excess, 5 minus 3, is named on the line, and the header notes an error in its body.
    EXPECT_EQ(saleLine("SC").value(1).toString(), "Quantity sold exceeds consigned quantity by 2");
    EXPECT_EQ(saleLine("SC").value(2).toString(), "Error(s) found in body section");
    // No delivery at all.
    EXPECT_EQ(saleLine("SD").value(1).toString(), "Consignment number is not valid");

    // Only the four S-marked invoices are flagged fromcsn, and deliveries carry the DN batch's
    // record.
    EXPECT_EQ(scalar("select count(*) from sales where fromcsn").toInt(), 4);
    EXPECT_EQ(scalar("select batchrecno from consign where invno='A1'").toLongLong(), scalar("select record from batch where module='DN'").toLongLong());
    EXPECT_EQ(scalar("select tranno from csnsale where invno='SA'").toString(), "CSNS00007");
}

TEST_F(ImportCsnTest, WithoutADeliveryBatchNothingIsRemoved)
{
    sql("insert into consign (invno) values ('OLD')");
    invoice("A1", item("A"), 6, "C");
    bool asked = false;
    // Without a DN batch the result is NoBatch before the callback is asked, and the old delivery
    // stays. NextConsignmentSaleNumber() then reads the 42 passed in, not the 1 SetUp stored.
    const CsnImportOutcome o = ImportConsignments(marks_, 42, [&] { return asked = true; });
    EXPECT_EQ(o.result, CsnImportOutcome::NoBatch);
    EXPECT_FALSE(asked);
    EXPECT_EQ(count("consign"), 1);
    EXPECT_EQ(NextConsignmentSaleNumber(), 42);

    sql("insert into batch (batchid, module) values ('DN1', 'DN')");
    // With a batch, a callback returning false gives Declined, and still nothing is removed.
    EXPECT_EQ(ImportConsignments(marks_, 42, [] { return false; }).result, CsnImportOutcome::Declined);
    EXPECT_EQ(count("consign"), 1);
}

TEST_F(ImportCsnTest, MarksSurviveByInvoiceNumber)
{
    const qint64 a = item("A");
    invoice("I1", a, 1, "C");
    invoice("I2", a, 1, "X");
    invoice("I3", a, 1, "s");
    // Loads the three invoices, copies in the marks given by invoice(), and saves them.
    QVector<CsnMark> m = LoadConsignmentMarks();
    ASSERT_EQ(m.size(), 3);
    for (int i = 0; i < 3; ++i) m[i].imptype = marks_[i].imptype;
    SaveConsignmentMarks(m);
    // After I1's invoice number changes, its mark is gone, since marks are matched by number. X is
    // not kept, and s comes back as S.
    sql("update sales set invno='I1B' where invno='I1'");
    const QVector<CsnMark> back = LoadConsignmentMarks();
    QStringList marks;
    for (const CsnMark& k : back) marks << k.invno + "=" + k.imptype;
    EXPECT_EQ(marks, QStringList({"I1B=", "I2=", "I3=S"}));
    // Each loaded mark also carries the debtor's name.
    EXPECT_EQ(back.at(0).arpname, "First Debtor");
}

// A closing kept on 01/01/2024 with changes to earlier years off: an
// invoice of that day marked for the import refuses it by its line, and so
// do consignment data of that day the import would remove; nothing is
// removed or copied.
TEST_F(ImportCsnTest, AClosedPeriodRefusesTheImport)
{
    sql("insert into batch (batchid, module) values ('DN1', 'DN')");
    // A closing on 2024-01-01 that keeps data, with AllowPrevYearUpdate off, makes 02/01/2024 the
    // earliest date allowed.
    sql("insert into glclose (closedate, keepdata) values ('2024-01-01', True)");
    Settings[slot::AllowPrevYearUpdate] = false;
    const qint64 a = item("A");
    // A1 falls on 2024-01-01; A2 and SA fall on the next two days, so only A1's mark can touch the
    // closed day.
    invoice("A1", a, 6, "");
    invoice("A2", a, 6, "C");
    invoice("SA", a, 2, "S");
    struct Case {
        const char* what;
        const char* mark;     // the mark of A1, dated 01/01/2024
        const char* earlier;  // a delivery stored before the import
        const char* error;
    };
    const Case cases[] = {
        {"a delivery of the closed day", "C", "2024-01-02", "Line 1, field date: Date cannot be earlier than 02/01/2024"},
        {"a sale of the closed day", "S", "2024-01-02", "Line 1, field date: Date cannot be earlier than 02/01/2024"},
        {"a delivery of the closed day to remove", "", "2024-01-01",
         "Consignment data dated in a closed period cannot be removed: Date cannot be earlier than 02/01/2024"},
        {"nothing of the closed day", "", "2024-01-02", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from empty consignment tables and one old delivery carrying the case's
        // date.
        for (const char* t : {"consign", "consign2", "csnsale", "csnsale2"}) sql(QStringLiteral("delete from ") + t);
        sql("insert into consign (invno, date) values ('OLD', :d)", {{"d", QString::fromLatin1(c.earlier)}});
        marks_[0].imptype = QString::fromLatin1(c.mark);
        const CsnImportOutcome o = ImportConsignments(marks_, 1, {});
        EXPECT_EQ(o.error, QString::fromLatin1(c.error));
        // A non-empty expected error means a refusal: the old delivery stays, and it is the only
        // row across consign and csnsale.
        if (*c.error) {
            EXPECT_EQ(o.result, CsnImportOutcome::Failed);
            EXPECT_GT(delivery("OLD"), 0);                       // nothing removed
            EXPECT_EQ(count("consign") + count("csnsale"), 1);  // nothing copied
        } else {
            // Otherwise the old delivery of 2024-01-02 is removed and A2 is copied.
            EXPECT_EQ(o.result, CsnImportOutcome::Done);
            EXPECT_EQ(delivery("OLD"), 0);
            EXPECT_GT(delivery("A2"), 0);
        }
    }
}

// A delivery holds each item on one line: an invoice marked "C" with an item
// on two lines refuses the import by its line, and nothing is removed or
// copied. Marked "S", or with two items, it is taken.
TEST_F(ImportCsnTest, AnInvoiceHoldingAnItemTwiceIsNoDelivery)
{
    sql("insert into batch (batchid, module) values ('DN1', 'DN')");
    const qint64 a = item("A"), b = item("B");
    invoice("A1", a, 6, "C");
    invoice("A2", a, 6, "C");
    // Record of A2's sales row, whose lines each case rebuilds.
    const qint64 second = marks_[1].record;
    sql("insert into consign (invno) values ('OLD')");
    struct Case {
        qint64 item;       // a second line of A2
        const char* mark;  // A2's mark
        const char* error;
    };
    const Case cases[] = {
        {a, "C", "Line 2, field imptype: Duplicate stock code found"},
        {a, "S", ""},
        {b, "C", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        // Keeps only A2's first line and then adds the case's second line of 4, so each case sees
        // exactly two lines whatever the case before left.
        sql("delete from salesdet where salerecno=:r and record<>(select min(record) from salesdet where salerecno=:r)",
            {{"r", second}});
        sql("insert into salesdet (salerecno, invno, stkrecno, qty) values (:r, 'A2', :s, 4)", {{"r", second}, {"s", c.item}});
        marks_[1].imptype = QString::fromLatin1(c.mark);
        const CsnImportOutcome o = ImportConsignments(marks_, 1, {});
        EXPECT_EQ(o.error, QString::fromLatin1(c.error));
        if (*c.error) {
            EXPECT_EQ(o.result, CsnImportOutcome::Failed);
            EXPECT_GT(delivery("OLD"), 0);
            EXPECT_EQ(count("consign"), 1);
            // On refusal only the old delivery header remains, and no delivery lines or sales are
            // written.
            EXPECT_EQ(count("consign2") + count("csnsale"), 0);
        } else {
            EXPECT_EQ(o.result, CsnImportOutcome::Done);
            EXPECT_EQ(delivery("OLD"), 0);
            EXPECT_GT(delivery("A1"), 0);
        }
    }
}

// An invoice whose goods a numbered creditors' consignment sale accounts as
// sold is not marked a consignment sale (it would take them back from a
// consignee instead of selling them from stock): the import is refused by
// its line and nothing is removed. Copied into a delivery ("C"), it is left
// as it is; a cancelled or unnumbered sale holds nothing.
TEST_F(ImportCsnTest, AnInvoiceANumberedCreditorSaleHoldsIsNoConsignmentSale)
{
    sql("insert into batch (batchid, module) values ('DN1', 'DN')");
    invoice("A1", item("A"), 3, "S");
    sql("insert into consign (invno) values ('OLD')");
    // A numbered creditors' consignment sale whose line of 3 names A1 by number and record; each
    // case rewrites its tranno and cancelled state.
    sql("insert into csncsal (tranno) values ('CSNCS00001')");
    sql("insert into csncsal2 (salerecno, qty, invno, invrecno) values ((select max(record) from csncsal), 3, 'A1', :i)",
        {{"i", marks_[0].record}});
    struct Case {
        const char* mark;
        const char* sale;  // the sale's state
        const char* error;
    };
    const Case cases[] = {
        {"S", "tranno='CSNCS00001', cancelled=False",
         "Line 1, field imptype: This invoice number is currently in use by another module and cannot be marked as a "
         "consignment sale"},
        {"C", "tranno='CSNCS00001', cancelled=False", ""},
        {"S", "tranno='CSNCS00001', cancelled=True", ""},
        {"S", "tranno='', cancelled=False", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mark) + " " + c.sale);
        // The case's state text goes straight into the update's SET clause.
        sql(QStringLiteral("update csncsal set ") + QLatin1String(c.sale));
        marks_[0].imptype = QString::fromLatin1(c.mark);
        const CsnImportOutcome o = ImportConsignments(marks_, 1, {});
        EXPECT_EQ(o.error, QString::fromLatin1(c.error));
        if (*c.error) {
            EXPECT_EQ(o.result, CsnImportOutcome::Failed);
            EXPECT_GT(delivery("OLD"), 0);
            // Refused, so A1 is not flagged fromcsn.
            EXPECT_FALSE(scalar("select fromcsn from sales where invno='A1'").toBool());
        } else {
            EXPECT_EQ(o.result, CsnImportOutcome::Done);
            // Accepted: fromcsn is set only when A1 is marked S.
            EXPECT_EQ(scalar("select fromcsn from sales where invno='A1'").toBool(), *c.mark == 'S');
        }
    }
}
