// The GST summary sheets: the sign rule of GL lines and the sheets over a
// company's documents, run from the print and list dialog.

#include "core/dtaqry.h"
#include "reports/forms/frmreports.h"
#include "platform/ui/widgets/edits.h"
#include "reports/gstanalysis.h"
#include "tests/reports/reportfixture.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Fixture that adds creditor C to apdata. Its helpers each write one document or GL journal dated
// in April 2024, then run a GST sheet over that month through the report dialog.
class GstSummary : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // Gives apdata a creditor, which document() takes through its "limit 1" subquery as the
        // party of each creditors' document.
        sql("insert into apdata (arpcode, arpname) values ('C', 'Creditor C')");
    }
    // Maps a tax code such as "TX" to its taxcode record number, which the line tables store in
    // taxrecno.
    qint64 code(const char* c) { return scalar("select record from taxcode where code=:c", {{"c", c}}).toLongLong(); }
    // Writes one header and one line, both for the full total and tax. The header has taxrecno and
    // htaxamt of 0, so the tax is carried only on the line. The date of 10 April falls inside the
    // period that sheet() selects.
    void document(const QString& header, const QString& lines, const QString& party, const QString& invno, const char* tax,
                  double total, double taxamt)
    {
        // The party is the first record of the given party table: apdata for creditors' documents,
        // ardata for debtors'.
        sql("insert into " + header + " (arprecno, date, invno, taxrecno, htaxamt, netamt, taxamt) values "
            "((select record from " + party + " limit 1), '2024-04-10', :i, 0, 0, :n, :t)",
            {{"i", invno}, {"n", total}, {"t", taxamt}});
        // max(record) ties the line to the header written just before, so a header and its line
        // must be written before the next document is.
        sql("insert into " + lines + " (salerecno, taxrecno, total, taxamt) values ((select max(record) from " + header + "), :x, :n, :t)",
            {{"x", code(tax)}, {"n", total}, {"t", taxamt}});
    }
    // Writes a GLTRAN journal JV1 dated 15 April with one line carrying the given tax code.
    // taxdebit is 0, so the line adds no tax to the sheet.
    void glLine(const char* tax, double debit, double credit)
    {
        sql("insert into gltran (trantype, trandate, tranno) values ('GLTRAN', '2024-04-15', 'JV1')");
        sql("insert into gltran2 (gltranrecno, debit, credit, taxrecno, taxdebit) values ((select max(record) from gltran), :d, :c, :x, 0)",
            {{"d", debit}, {"c", credit}, {"x", code(tax)}});
    }
    // The sheet's rows of the codes shown as "order code value tax".
    QStringList sheet(int tag, const QStringList& shown)
    {
        // The tag picks which report the dialog runs. Showing it and processing events lets it
        // finish setting up before the dates are typed.
        auto f = std::make_unique<TfrmReports>(tag);
        f->show();
        QApplication::processEvents();
        f->datStarting->setDate(QDate(2024, 4, 1));
        f->datEnding->setDate(QDate(2024, 4, 30));
        // Runs the report, which leaves the sheet's rows in the scratch table "nc0001.dat" that is
        // read below.
        f->cmdOKClick();
        QStringList out;
        // Only the codes asked for are kept, so other codes of the fixture do not change the
        // expected list. The code is trimmed, and the amounts are printed with two decimals, such
        // as "1000.00".
        for (const db::Row& r : sql("select sortorder, code, tranamt, taxamt from \"nc0001.dat\" order by sortorder, code").rows)
            if (shown.contains(r.value(1).toString().trimmed())) out << QStringLiteral("%1 %2 %3 %4").arg(r.value(0).toString(), r.value(1).toString().trimmed(),
                                                   QString::number(r.value(2).toDouble(), 'f', 2), QString::number(r.value(3).toDouble(), 'f', 2));
        // Closes the dialog before the unique_ptr frees it.
        f->reject();
        return out;
    }
};

}  // namespace

// Checks SummaryGlAmounts(type, code, debit, credit, taxdebit, isdebit) case by case. The tax
// follows the sign of the amount. For example, a PS line with a credit of 100 and tax of 6 gives
// -100 and -6.
TEST(GstSummarySign, GlLinesAgainstTheirCode)
{
    struct Case {
        const char* type;
        const char* code;
        double debit, credit, taxdebit;
        bool isdebit;
        double tranamt, taxamt;
    };
    // Each row gives the type, code, debit, credit, taxdebit and isdebit flag, then the expected
    // tranamt and taxamt. Only a line with neither debit nor credit falls back to the flag.
    const Case cases[] = {
        {"PS", "TX", 100, 0, 6, false, 100, 6},      // purchase on the debit side
        {"PS", "TX", 0, 100, 6, false, -100, -6},    // purchase on the credit side runs against
        {"SS", "SR", 0, 100, 6, false, 100, 6},      // supply on the credit side
        {"SS", "SR", 100, 0, 6, false, -100, -6},    // supply on the debit side runs against
        {"SS", "AJS", 0, 50, 3, false, 50, 3},       // adjustment: the absolute value
        {"PS", "AJP", 0, 0, 2, true, 0, 2},          // a zero line decides by its flag
        {"PS", "AJP", 0, 0, 2, false, 0, -2},
    };
    for (const Case& c : cases) {
        const gstanalysis::GlAmounts a = gstanalysis::SummaryGlAmounts(c.type, c.code, c.debit, c.credit, c.taxdebit, c.isdebit);
        // The failure message names the case by its code and sides.
        EXPECT_DOUBLE_EQ(a.tranamt, c.tranamt) << c.code << " " << c.debit << " " << c.credit;
        EXPECT_DOUBLE_EQ(a.taxamt, c.taxamt) << c.code << " " << c.debit << " " << c.credit;
    }
}

// Writes a creditor's invoice, credit note and debit note, a debtors' credit note and a GL line.
// Then it checks the purchase sheet and the supply sheet against them.
TEST_F(GstSummary, NotesAndGlLinesInBothSheets)
{
    document("apinv", "apinv2", "apdata", "P1", "TX", 1060, 60);
    document("apcn", "apcn2", "apdata", "PC1", "TX", 106, 6);
    document("apdn", "apdn2", "apdata", "PD1", "TX", 212, 12);
    document("arcn", "arcn2", "ardata", "CN1", "SR", 53, 3);
    glLine("SR", 200, 0);
    // Credit notes add to acquisitions, debit notes lower them; AJP has no
    // transaction and shows zeros.
    EXPECT_EQ(sheet(4000800, {"TX", "AJP"}), (QStringList{"A TX 1000.00 60.00", "B AJP 0.00 0.00", "B TX -100.00 -6.00"}));
    // Neither run shows a message.
    EXPECT_EQ(prompter_.messages(), QStringList{});
    // The invoices of the fixture are dated March; in April a debtors' credit
    // note and a supply code on the debit side both count negative.
    EXPECT_EQ(sheet(4000805, {"SR", "ES"}), (QStringList{"A ES 0.00 0.00", "A SR -200.00 0.00", "B SR -50.00 -3.00"}));
    // Each of the two sheets opened one preview.
    EXPECT_EQ(previews_, 2);
}

// Runs report tag 4000925 over June to September 2023, then over January 2030, where no interval
// falls.
TEST_F(GstSummary, CgaListsAssetsWithAnIntervalHoldingEitherDate)
{
    // A1 has an interval holding the starting date; B2's interval lies wholly
    // between the dates and holds neither.
    sql("insert into asset (code, sname) values ('A1', 'Lorry')");
    sql("insert into asset (code, sname) values ('B2', 'Forklift')");
    // Writes one numbered interval of an asset with its two dates.
    const auto interval = [this](const char* asset, int n, const char* d1, const char* d2) {
        sql("insert into cgacalc (assrecno, interval, intdate1, intdate2) values ((select record from asset where code=:a), :n, :d1, :d2)",
            {{"a", asset}, {"n", n}, {"d1", d1}, {"d2", d2}});
    };
    interval("A1", 1, "2023-01-01", "2023-12-31");
    interval("A1", 2, "2024-01-01", "2024-12-31");
    interval("B2", 1, "2023-07-01", "2023-08-31");
    // The same form is run twice, so the second run also checks how a reused dialog handles empty
    // criteria.
    auto f = std::make_unique<TfrmReports>(4000925);
    f->show();
    QApplication::processEvents();
    f->datStarting->setDate(QDate(2023, 6, 1));
    f->datEnding->setDate(QDate(2023, 9, 30));
    f->cmdOKClick();
    EXPECT_EQ(prompter_.messages(), QStringList{});
    EXPECT_EQ(previews_, 1);
    QStringList listed;
    // The selected assets land in "nc0002.dat" and their interval rows in "nc0001.dat". A1 lists
    // its 2024 interval too, so once an asset qualifies, all of its intervals come out.
    for (const db::Row& r : sql("select code, interval from \"nc0001.dat\" where assrecno in (select assrecno from \"nc0002.dat\") order by code, interval").rows)
        listed << r.value(0).toString() + "/" + r.value(1).toString();
    EXPECT_EQ(listed, (QStringList{"A1/1", "A1/2"}));
    // The heading prints the dates as dd/MM/yyyy.
    EXPECT_TRUE(lastText_.contains("And Interval Periods Covering 01/06/2023 To 30/09/2023"));
    EXPECT_FALSE(lastText_.contains("Forklift"));

    // Dates in no interval at all: nothing to print.
    f->datStarting->setDate(QDate(2030, 1, 1));
    f->datEnding->setDate(QDate(2030, 1, 31));
    f->cmdOKClick();
    // The earlier run showed no message, so the last message is the one from this run.
    EXPECT_EQ(prompter_.messages().last(), "No data available within criteria selected");
    f->reject();
}

// Runs report tag 4000820 for April 2024 over two bad debts whose first claim periods fall in
// April and in May.
TEST_F(GstSummary, BadDebtsByFirstClaimPeriod)
{
    // INV9's first claim period starts on 1 April, inside the dates. INV8's starts in May, so it
    // is left out.
    sql("insert into bdebts (arprecno, invref, invamt, taxperiodclaim1, taxperiodclaim2) values (1, 'INV9', 530, '2024-04-01', '2024-04-30')");
    sql("insert into bdebts (arprecno, invref, invamt, taxperiodclaim1, taxperiodclaim2) values (1, 'INV8', 100, '2024-05-01', '2024-05-31')");
    auto f = std::make_unique<TfrmReports>(4000820);
    f->show();
    QApplication::processEvents();
    f->datStarting->setDate(QDate(2024, 4, 1));
    f->datEnding->setDate(QDate(2024, 4, 30));
    f->cmdOKClick();
    EXPECT_EQ(prompter_.messages(), QStringList{});
    EXPECT_TRUE(lastText_.contains("Bad Debts Working Sheet For Tax Dates From 01/04/2024 To 30/04/2024"));
    EXPECT_TRUE(lastText_.contains("INV9"));
    EXPECT_FALSE(lastText_.contains("INV8"));
    f->reject();
}

// Runs the list of one tax code range and the list of lines without a tax code, over two
// creditors' documents and one journal.
TEST_F(GstSummary, TransactionListsByTaxCodeAndWithout)
{
    document("apinv", "apinv2", "apdata", "P1", "TX", 1060, 60);
    document("apdn", "apdn2", "apdata", "PD1", "TX", 212, 12);
    // A line without a tax code on a profit-and-loss account, and one on a
    // balance-sheet account that the list without codes leaves out.
    sql("insert into glac (glcode, glname, gltype) values ('6000', 'Postage', 'PL')");
    sql("insert into glac (glcode, glname, gltype) values ('1000', 'Bank', 'BS')");
    sql("insert into gltran (trantype, trandate, tranno) values ('GLTRAN', '2024-04-15', 'JV7')");
    // Both lines are debits of 40 with taxrecno 0. They differ only in whether the account is
    // profit and loss or balance sheet.
    for (const char* gl : {"6000", "1000"})
        sql("insert into gltran2 (gltranrecno, glrecno, debit, credit, taxrecno) values ((select max(record) from gltran),"
            " (select record from glac where glcode=:g), 40, 0, 0)",
            {{"g", gl}});
    // Runs the list with the code range typed into the two edits and the April dates, then reads
    // "nc0002.dat".
    const auto list = [this](int tag, const QString& from, const QString& to) {
        auto f = std::make_unique<TfrmReports>(tag);
        f->show();
        QApplication::processEvents();
        f->edtStarting->setText(from);
        f->edtEnding->setText(to);
        f->datStarting->setDate(QDate(2024, 4, 1));
        f->datEnding->setDate(QDate(2024, 4, 30));
        f->cmdOKClick();
        QStringList out;
        for (const db::Row& r : sql("select code, transrce, tranref, tranamt, gstamt from \"nc0002.dat\" order by code, transrce, tranref").rows)
            out << QStringLiteral("%1 %2 %3 %4 %5").arg(r.value(0).toString().trimmed(), r.value(1).toString().trimmed(),
                                                       r.value(2).toString().trimmed(), QString::number(r.value(3).toDouble(), 'f', 2),
                                                       QString::number(r.value(4).toDouble(), 'f', 2));
        f->reject();
        return out;
    };
    // Each amount is the total less its tax. PD1's 212 with 12 tax is a debit note, so it gives
    // -200 and -12. P1 gives 1000 and 60.
    EXPECT_EQ(list(4000860, "TX", "TX"), (QStringList{"TX APDN PD1 -200.00 -12.00", "TX APINV P1 1000.00 60.00"}));
    EXPECT_TRUE(lastText_.contains("For Tax Codes From TX To TX And Dates From 01/04/2024 To 30/04/2024"));
    // Empty code edits select every line. Only JV7's postage line is listed, under code NONE with
    // no tax. The bank line on the balance-sheet account is dropped.
    EXPECT_EQ(list(4000870, "", ""), (QStringList{"NONE GLTRAN JV7 40.00 0.00"}));
    EXPECT_TRUE(lastText_.contains("Transactions Without Tax Codes"));
}

// Runs the debtors' note working sheet for April 2024 over two credit notes and one debit note of
// debtor ABC.
TEST_F(GstSummary, NoteWorkingSheetFindsTheReferencedInvoices)
{
    // CN1 refers to INV001 (an SR line of 21.20 with 1.20 tax and an exempt
    // line of 50.00); CN2 to an invoice number beginning "!"; DN1, a debit
    // note of the second pass, to another debtor's invoice, so none is found.
    const auto note = [this](const QString& header, const QString& lines, const QString& invno, const QString& ref) {
        sql("insert into " + header + " (arprecno, date, invno, taxrecno, htaxamt, netamt, taxamt) values "
            "((select record from ardata where arpcode='ABC'), '2024-04-10', :i, 0, 0, 10.60, 0.60)",
            {{"i", invno}});
        sql("insert into " + lines + " (salerecno, taxrecno, total, taxamt, invno) values ((select max(record) from " + header + "), :x, 10.60, 0.60, :r)",
            {{"x", code("SR")}, {"r", ref}});
    };
    note("arcn", "arcn2", "CN1", "INV001");
    note("arcn", "arcn2", "CN2", "!OLD");
    note("ardn", "ardn2", "DN1", "INV002");
    auto f = std::make_unique<TfrmReports>(4000815);
    f->show();
    QApplication::processEvents();
    f->datStarting->setDate(QDate(2024, 4, 1));
    f->datEnding->setDate(QDate(2024, 4, 30));
    f->cmdOKClick();
    EXPECT_EQ(prompter_.messages(), QStringList{});
    QStringList rows;
    // A null invoice date formats as an empty string, which gives the trailing space in the rows
    // of CN2 and DN1.
    for (const db::Row& r : sql("select codetype, invoice, invref, invamt, gstpaid, invdateref from \"nc0001.dat\" order by codetype, invoice").rows)
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                                                         QString::number(r.value(3).toDouble(), 'f', 2), QString::number(r.value(4).toDouble(), 'f', 2),
                                                         r.value(5).toDate().toString("dd/MM/yyyy"));
    // CN1's invamt of 71.20 sums INV001's two lines, 21.20 and 50.00. Only the SR line's 1.20
    // counts as GST paid, and 05/03/2024 is INV001's date. The notes with nothing found show
    // zeros.
    EXPECT_EQ(rows, (QStringList{"arcn CN1 INV001 71.20 1.20 05/03/2024", "arcn CN2 !OLD 0.00 0.00 ", "ardn DN1 INV002 0.00 0.00 "}));
    EXPECT_TRUE(lastText_.contains("Debtors' Credit/Debit Note Working Sheet For The Taxable Period From 01/04/2024 To 30/04/2024"));
    f->reject();
}
