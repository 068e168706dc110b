// Printed pages a bookkeeper hands out: documents, statements and letters
// each on pages of their own with their own heading, page count and totals;
// the delivery order and tax invoice variants of the invoice; the
// "separate page" switches of the ledgers and lists.

#include "core/dtaqry3.h"
#include "reports/forms/frmrepdlgr.h"
#include "reports/forms/frmreports.h"
#include "services/reportcontrol.h"
#include "tests/reports/reportfixture.h"
#include "tests/support/golden.h"
#include "tests/support/shots.h"

#include "platform/ui/widgets/edits.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace {

// The text device's lines: page|band|element|x,y|wxh|kind|text.
struct Printed {
    // One line per printed item: page number in field 0, band in field 1, element name in field 2,
    // and the text is everything from field 6 on, so a text holding "|" is kept whole.
    QStringList lines;

    // Empty parts are dropped, so a trailing newline adds no line.
    explicit Printed(const QString& dump) : lines(dump.split('\n', Qt::SkipEmptyParts)) {}
    // The last line's page number is taken as the page count, which holds while the device lists
    // items page by page; for a last line "3|detail|dbtInvno|..." it gives 3, and an empty dump
    // gives 0.
    int pages() const { return lines.isEmpty() ? 0 : lines.last().section('|', 0, 0).toInt(); }
    // "page:text" of every item of the element.
    QStringList of(const QString& element) const
    {
        // Keeps the device's order, so items of one page come out together, for example
        // "2:INV002".
        QStringList out;
        for (const QString& l : lines)
            if (l.section('|', 2, 2) == element) out << l.section('|', 0, 0) + ":" + l.section('|', 6);
        return out;
    }
    QStringList textsOnPage(int page) const
    {
        // Texts only, without their element names, so a test can ask whether a value printed
        // anywhere on that page.
        QStringList out;
        for (const QString& l : lines)
            if (l.section('|', 0, 0).toInt() == page) out << l.section('|', 6);
        return out;
    }
    bool has(const QString& text) const
    {
        // Matches whole texts only: "PI001" is found as an item's complete text, never inside a
        // longer one.
        for (const QString& l : lines)
            if (l.section('|', 6) == text) return true;
        return false;
    }
};

// Runs pdfinfo on the file and waits with no time limit; if the tool cannot start, its output and
// so the result are empty.
QString pdfInfo(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The dump with the printing day and time left out, for golden files.
QString withoutClock(const QString& dump)
{
    // Split without dropping empty parts, so the rejoined dump keeps its blank and trailing lines.
    QStringList lines = dump.split('\n');
    for (QString& l : lines) {
        const QString name = l.section('|', 2, 2);
        // Keeps the first six fields of a clock item, page to kind, and writes "<sysDate>" or
        // "<sysTime>" as its text, so a golden file never holds a run's time.
        if (name == "sysDate" || name == "sysTime") l = l.section('|', 0, 5) + "|<" + name + ">";
    }
    return lines.join('\n');
}

class PrintedPages : public ReportFixture {
protected:
    void SetUp() override
    {
        // Points scratch slots 3 to 9 past ScratchName1 at nc0013.dat to nc0019.dat.
        ReportFixture::SetUp();
        for (int i = 3; i < 10; ++i) Settings[slot::ScratchName1 + i] = QStringLiteral("nc00%1.dat").arg(i + 10);
    }

    // Opens Form for the tag, lets setup fill it, runs it once and parses what the text device
    // printed; the run must produce exactly one preview.
    template <class Form>
    Printed run(int tag, const std::function<void(Form&)>& setup)
    {
        auto f = std::make_unique<Form>(tag);
        f->show();
        // Lets the window finish showing before setup touches its controls.
        QApplication::processEvents();
        if (setup) setup(*f);
        const int before = previews_;
        // Cleared so that a run which previews nothing yields an empty dump, not the previous
        // run's.
        lastText_.clear();
        f->cmdOKClick();
        // On failure, the tag and the prompter's messages tell which run failed and why.
        EXPECT_EQ(previews_, before + 1) << tag << " " << prompter_.messages().join("/").toStdString();
        // Closes the window; the form object itself is destroyed when f leaves scope.
        f->reject();
        return Printed(lastText_);
    }

    // Prints INV001 to INV005 on the invoice run; chkSummary chooses delivery orders and
    // chkTaxformat the tax invoice layout.
    Printed invoices(bool deliveryOrder, bool taxFormat)
    {
        return run<TfrmReports>(1000945, [&](TfrmReports& f) {
            f.edtStarting->setText("INV001");
            f.edtEnding->setText("INV005");
            // A box is clicked only when it differs from the wanted state, and clicked rather than
            // set, so its clicked handlers run as they would for a user.
            if (f.chkSummary->isChecked() != deliveryOrder) f.chkSummary->click();
            if (f.chkTaxformat->isChecked() != taxFormat) f.chkTaxformat->click();
        });
    }

    void taxInvoiceData()
    {
        // 4 x 250.00 less a 10% line discount, 6% tax: 954.00; a document
        // discount of 4.00 brings it to 950.00.
        invoice(5, "INV005", "2024-03-15", "ABC", 1, {{"PEN", 4, 250.00, "SR"}});
        // The line and document amounts are overwritten so the stored figures are exactly the ones
        // the tax invoice test expects to see.
        sql("update salesdet set cdiscamt=100, discprct=10, grossamt=1000, taxamt=54, total=954 where salerecno=5");
        sql("update sales set grossamt=1000, taxamt=54, discamt=4, netamt=950 where record=5");
        // A company address and tax number on the preference row, and a tax number for ABC, so the
        // page can name both parties.
        sql("update prefer set coadd1='12 Jalan Niaga', coadd2='50450 Kuala Lumpur', cogstno='001234567890'");
        sql("update ardata set arpgstno='000987654321' where arpcode='ABC'");
        // Reopened so the preference query re-reads the company details just written.
        dtaQry3->qryPrefer.close();
        dtaQry3->qryPrefer.open();
    }
};

// Texts that only a priced layout prints; none of them may appear on a delivery order.
const QStringList kPriced{"Unit Price", "Disc.", "Tax", "Amount", "Total:", "Sub-total:", "GST Summary"};

}  // namespace

TEST_F(PrintedPages, InvoicesPrintedTogetherEachTakeTheirOwnPages)
{
    const Printed p = invoices(false, false);
    const QString golden = QStringLiteral("tests/reports/golden/pages_invoices.txt");
    EXPECT_TRUE(testsupport::matchesGoldenFile(golden, withoutClock(lastText_)));
    // INV001, INV002 and INV004 (INV003 is cancelled): a page each.
    ASSERT_EQ(p.pages(), 3);
    EXPECT_EQ(p.of("dbtInvno"), (QStringList{"1:INV001", "2:INV002", "3:INV004"}));
    EXPECT_EQ(p.of("sysPage"), (QStringList{"1:Page 1 of 1", "2:Page 1 of 1", "3:Page 1 of 1"}));
    // The company name heads each of the three pages.
    EXPECT_EQ(p.of("dbtConame").size(), 3);
    EXPECT_EQ(p.of("dbtDoctitle"), (QStringList{"1:INVOICE/DELIVERY ORDER", "2:INVOICE/DELIVERY ORDER", "3:INVOICE/DELIVERY ORDER"}));
    // Each document's total and words close its own page.
    EXPECT_EQ(p.of("dbtNetamt"), (QStringList{"1:71.20", "2:26.50", "3:15.00"}));
    EXPECT_EQ(p.of("varSubtotal"), (QStringList{"1:71.20", "2:26.50", "3:15.00"}));
    EXPECT_EQ(p.of("dbtWords").size(), 3);
    // The amount in words names the currency on every page.
    for (const QString& w : p.of("dbtWords")) EXPECT_TRUE(w.contains("Ringgit Malaysia")) << w.toStdString();
}

TEST_F(PrintedPages, TheDeliveryOrderChoicePrintsDeliveryOrdersWithoutPricesOrWords)
{
    const Printed p = invoices(true, false);
    EXPECT_TRUE(testsupport::matchesGoldenFile(QStringLiteral("tests/reports/golden/pages_deliveryorders.txt"), withoutClock(lastText_)));
    ASSERT_EQ(p.pages(), 3);
    EXPECT_EQ(p.of("lblDeliveryOrder"), (QStringList{"1:DELIVERY ORDER", "2:DELIVERY ORDER", "3:DELIVERY ORDER"}));
    // The invoice title gives way to the delivery order label.
    EXPECT_TRUE(p.of("dbtDoctitle").isEmpty());
    // Quantities and descriptions, and not one price, amount, tax or word.
    EXPECT_EQ(p.of("dbtLQty").size(), 4);
    EXPECT_EQ(p.of("dbtLMaindesc").size(), 4);
    for (const QString& l : p.lines) {
        const QString text = l.section('|', 6);
        EXPECT_FALSE(kPriced.contains(text)) << l.toStdString();
        EXPECT_FALSE(text.contains("Ringgit")) << l.toStdString();
        EXPECT_FALSE(text.contains("Exempt") || text.contains("%")) << l.toStdString();
        // The prices, line amounts and totals of the fixture's invoices, none of which may print
        // as an item's text.
        for (const char* amount : {"50.00", "12.50", "5.00", "71.20", "26.50", "15.00", "1.20"})
            EXPECT_NE(text, amount) << l.toStdString();
    }
    // A quotation keeps its prices although its hidden box is ticked.
    sql("insert into quote (record, invno, date, arprecno, grossamt, taxamt, netamt, cancelled) values "
        "(1, 'QT001', '2024-03-05', (select record from ardata where arpcode='ABC'), 37.50, 0, 37.50, False)");
    // Three at 12.50 make the 37.50 line, gross and net amount.
    sql("insert into quote2 (salerecno, stkrecno, maindesc, qty, unitp, grossamt, taxamt, total) values "
        "(1, (select record from stokdat where code='INK'), 'Ink Bottle', 3, 12.50, 37.50, 0, 37.50)");
    const Printed quote = run<TfrmReports>(1002035, [](TfrmReports& f) {
        f.edtStarting->setText("QT001");
        f.edtEnding->setText("QT001");
    });
    EXPECT_EQ(quote.of("dbtDoctitle"), QStringList{"1:QUOTATION"});
    EXPECT_EQ(quote.of("dbtLUnitp"), QStringList{"1:12.50"});
    EXPECT_EQ(quote.of("dbtNetamt"), QStringList{"1:37.50"});
}

TEST_F(PrintedPages, ATaxInvoiceNamesBothPartiesAndItsLinesAddUp)
{
    taxInvoiceData();
    const Printed p = invoices(false, true);
    // INV005 is the fourth invoice printed once the cancelled INV003 is skipped, so its page is
    // page 4.
    const QStringList page4 = p.textsOnPage(4);
    ASSERT_EQ(p.pages(), 4);
    EXPECT_TRUE(page4.contains("TAX INVOICE"));
    EXPECT_FALSE(page4.contains("INVOICE/DELIVERY ORDER"));
    // The supplier's address and GST number, the customer's GST number.
    EXPECT_TRUE(page4.contains("12 Jalan Niaga"));
    EXPECT_TRUE(page4.contains("50450 Kuala Lumpur"));
    EXPECT_TRUE(page4.contains("001234567890"));
    EXPECT_TRUE(page4.contains("000987654321"));
    // 4 x 250.00 - 100.00 + 54.00 = 954.00; less 4.00: 950.00.
    for (const char* shown : {"250.00", "100.00", "54.00", "954.00", "Discount:", "4.00", "950.00"})
        EXPECT_TRUE(page4.contains(shown)) << shown;
    EXPECT_EQ(p.of("dbtHdiscamt"), QStringList{"4:4.00"});  // only where there is one
    // The tax invoice label heads all four pages, not only INV005's.
    EXPECT_EQ(p.of("lblTaxInvoice").size(), 4);
    // Unticked, neither title nor a delivery order's.
    const Printed plain = invoices(false, false);
    EXPECT_TRUE(plain.of("lblTaxInvoice").isEmpty());
    // All four pages carry the ordinary invoice title instead.
    EXPECT_EQ(plain.of("dbtDoctitle").size(), 4);
}

namespace {

class PartyPages : public PrintedPages {
protected:
    void SetUp() override
    {
        PrintedPages::SetUp();
        // DEF sorts between ABC and XYZ, so any debtor run prints ABC first, DEF second and XYZ
        // third.
        sql("insert into ardata (arpcode, arpname, arpadd1) values ('DEF', 'DEF Enterprise', '3 Jalan Tiga')");
        sql("insert into apdata (arpcode, arpname, arpadd1) values ('S01', 'Sinar Supplies', '4 Jalan Empat')");
        sql("insert into apdata (arpcode, arpname, arpadd1) values ('S02', 'Suria Trading', '5 Jalan Lima')");
        // Each debtor gets 100.00 invoiced before the month, 50.00 invoiced in it and a 60.00
        // receipt, so each closes the month at 100 + 50 - 60 = 90.00.
        for (const char* party : {"ABC", "XYZ", "DEF"}) {
            ledger("arledger", "ardata", party, "INV", "2024-02-10", "I1", 100);
            ledger("arledger", "ardata", party, "INV", "2024-03-05", "I2", 50);
            ledger("arledger", "ardata", party, "RCT", "2024-03-20", "R1", -60);
        }
        // Each supplier owes one invoice of 80.00 in the month.
        for (const char* party : {"S01", "S02"}) ledger("apledger", "apdata", party, "INV", "2024-03-05", "P1", 80);
        // Two GL accounts, 1000 and 4000, each given one ledger line of 10.00 in the month.
        sql("insert into glac (glcode, glname, gltype) values ('1000', 'Bank', 'BS')");
        sql("insert into glac (glcode, glname, gltype) values ('4000', 'Sales', 'PL')");
        for (const char* gl : {"1000", "4000"}) {
            sql("insert into gledger (glrecno, trandate, debit, credit, tranno) values ((select record from glac where glcode=:g), "
                "'2024-03-10', 10, 0, 'J1')",
                {{"g", gl}});
        }
        // Invoice lines with tax codes on two accounts.
        sql("update salesdet set glrecno=(select record from glac where glcode='4000') where salerecno=1");
        sql("update salesdet set glrecno=(select record from glac where glcode='1000') where salerecno=2");
        // Movements of 5 units at 2, worth 10, for PEN and INK, so the stock runs have rows in the
        // month.
        for (const char* code : {"PEN", "INK"}) {
            sql("insert into stokmove (stkrecno, trandate, ref, qty, unitamt, netamt, isin, trantype) values "
                "((select record from stokdat where code=:c), '2024-03-10', 'R1', 5, 2, 10, True, 'X')",
                {{"c", code}});
        }
    }
    // Posts to table for the party coded party in parties; both table names are pasted into the
    // SQL, and the reference fills both invref and ref.
    void ledger(const char* table, const char* parties, const char* party, const char* type, const char* date, const char* ref,
                double debit)
    {
        sql(QStringLiteral("insert into %1 (arprecno, trantype, trandate, invref, ref, ckoref, debit, discamt) values "
                           "((select record from %2 where arpcode=:p), :t, :d, :r, :r, '', :a, 0)")
                .arg(table, parties),
            {{"p", party}, {"t", type}, {"d", date}, {"r", ref}, {"a", debit}});
    }
    // The whole month, first day to last; static so it can be passed straight to run as the setup.
    static void march(TfrmRepdlgr& f)
    {
        f.datStarting->setDate(QDate(2024, 3, 1));
        f.datEnding->setDate(QDate(2024, 3, 31));
    }
};

}  // namespace

TEST_F(PartyPages, StatementsPrintedTogetherEachTakeTheirOwnPages)
{
    const Printed p = run<TfrmRepdlgr>(4000065, march);
    EXPECT_TRUE(testsupport::matchesGoldenFile(QStringLiteral("tests/reports/golden/pages_statements.txt"), withoutClock(lastText_)));
    ASSERT_EQ(p.pages(), 3);
    // Debtors print in code order, ABC, DEF and XYZ, a page each.
    EXPECT_EQ(p.of("dbtArpcode"), (QStringList{"1:ABC", "2:DEF", "3:XYZ"}));
    EXPECT_EQ(p.of("sysPage"), (QStringList{"1:Page 1 of 1", "2:Page 1 of 1", "3:Page 1 of 1"}));
    EXPECT_EQ(p.of("lblStmt").size(), 3);
    EXPECT_EQ(p.of("lblTotal").size(), 3);
}

TEST_F(PartyPages, SeparatePageSwitchesStartAPagePerCode)
{
    struct Case {
        int tag;
        // A member pointer picks the box that is this report's separate-page switch, since the box
        // differs by report.
        QCheckBox* TfrmRepdlgr::*box;
        const char* codeElement;  // prints once per code
    };
    const Case cases[] = {
        {4000070, &TfrmRepdlgr::chkSummary, "dbtGArpcode"},   {4001035, &TfrmRepdlgr::chkSummary, "dbtGArpcode"},
        {4000075, &TfrmRepdlgr::chkZero, "dbtGArpcode"},      {4001037, &TfrmRepdlgr::chkZero, "dbtGArpcode"},
        {4001015, &TfrmRepdlgr::chkOrderbyinv, "dbtGGlcode"}, {4001040, &TfrmRepdlgr::chkZero, "dbtGCode"},
        {4001200, &TfrmRepdlgr::chkZero, "dbtGGlcode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Builds the run with the switch forced off or on; c is captured by reference and outlives
        // the lambda within the loop body.
        auto with = [&](bool on) {
            return run<TfrmRepdlgr>(c.tag, [&](TfrmRepdlgr& f) {
                march(f);
                QCheckBox* box = f.*c.box;
                // Confirms the chosen box really is the separate-page switch before its page
                // counts are trusted.
                EXPECT_TRUE(box->text().startsWith("Separate Pa&ge")) << box->text().toStdString();
                if (box->isChecked() != on) box->click();
            });
        };
        const Printed off = with(false);
        const Printed on = with(true);
        const QStringList codes = on.of(c.codeElement);
        // At least two codes are needed, or one page per code could not be told apart from one
        // page in all.
        ASSERT_GE(codes.size(), 2) << lastText_.toStdString();
        EXPECT_EQ(on.pages(), codes.size());
        // The i-th code heading must sit on page i + 1: codes[0] on page 1, codes[1] on page 2.
        for (int i = 0; i < codes.size(); ++i) EXPECT_TRUE(codes[i].startsWith(QString::number(i + 1) + ":")) << codes[i].toStdString();
        // Switched off, codes share pages, so the run is shorter.
        EXPECT_LT(off.pages(), on.pages());
    }
}

TEST_F(PrintedPages, APageBreakInAFormatStartsTheStatementsNextPage)
{
    sql("insert into glac (glcode, glname, gltype) values ('01000', 'Cash', 'BS')");
    sql("insert into glac (glcode, glname, gltype) values ('02000', 'Bank', 'BS')");
    sql("insert into gledger (glrecno, trandate, debit, credit) values ((select record from glac where glcode='01000'), '2024-03-01', 100, 0)");
    sql("insert into gledger (glrecno, trandate, debit, credit) values ((select record from glac where glcode='02000'), '2024-03-01', 250, 0)");
    auto print = [&](const char* contents) {
        // Only the one format exists during each run.
        sql("delete from glformat");
        sql("insert into glformat (formname, formcontent) values ('A', :t)", {{"t", QString::fromLatin1(contents)}});
        // Reopened so the report reads the format just written.
        dtaQry3->qryGlformat.close();
        dtaQry3->qryGlformat.open();
        return run<TfrmReports>(2008535, [](TfrmReports& f) {
            f.datStarting->setDate(QDate(2024, 3, 31));
            f.datEnding->setDate(QDate(2024, 3, 31));
        });
    };
    // Without a break both account lines fit on one page.
    const Printed one = print("1:CYM 2:CCM 3:CLM\r\n@contents\r\n01000 @d\r\n02000 @d");
    EXPECT_EQ(one.pages(), 1);
    // The ".P" line between the two account lines is the break under test.
    const Printed two = print("1:CYM 2:CCM 3:CLM\r\n@contents\r\n01000 @d\r\n.P\r\n02000 @d");
    ASSERT_EQ(two.pages(), 2);
    const QStringList lines = two.of("dbtLinedesc");
    // Cash, before the break, is on page 1 and Bank, after it, on page 2.
    EXPECT_TRUE(lines.filter("Cash").value(0).startsWith("1:")) << lines.join(" / ").toStdString();
    EXPECT_TRUE(lines.filter("Bank").value(0).startsWith("2:")) << lines.join(" / ").toStdString();
    // Three columns: the wide statement, its third column laid out.
    EXPECT_FALSE(two.of("dbtCol3").isEmpty());
}

TEST_F(PrintedPages, TheDetailedCreditorsInvoiceListTakesThePurchaseOrderFromItsHeader)
{
    sql("insert into apdata (arpcode, arpname) values ('S01', 'Sinar Supplies')");
    sql("insert into apinv (record, invno, date, arprecno, pono, grossamt, taxamt, htaxamt, discamt, cdiscamt, discprct, netamt, "
        "cancelled, cashsale, invprinted, doprinted, locked) values (1, 'PI001', '2024-03-05', (select record from apdata where "
        "arpcode='S01'), 'PO-77', 100, 0, 0, 0, 0, 0, 100, False, False, False, False, False)");
    sql("insert into apinv2 (salerecno, maindesc, qty, unitp, grossamt, taxamt, total) values (1, 'Paper', 1, 100, 100, 0, 100)");
    const Printed p = run<TfrmReports>(2001035, [](TfrmReports& f) {
        f.datStarting->setDate(QDate(2024, 3, 1));
        f.datEnding->setDate(QDate(2024, 3, 31));
        if (f.chkSummary->isChecked()) f.chkSummary->click();  // detailed
    });
    // A detailed list prints the invoice number and its line's description.
    EXPECT_TRUE(p.has("PI001")) << lastText_.toStdString();
    EXPECT_TRUE(p.has("Paper")) << lastText_.toStdString();
}

TEST_F(PartyPages, ThePageFooterNamesTheUserWhateverTheRunFillsItsTextsWith)
{
    // The ageing by months fills the numbered texts with month labels.
    const Printed p = run<TfrmRepdlgr>(4000075, [](TfrmRepdlgr& f) {
        march(f);
        if (f.chkBydays->isChecked()) f.chkBydays->click();
    });
    ASSERT_GE(p.pages(), 1);
    // The first page's footer shows the current user's name.
    EXPECT_EQ(p.of("dbtUser").value(0), "1:ADMIN");
    const QVariantMap headings = ReportControlRow(CurrentReportHeadings());
    EXPECT_EQ(headings.value("username").toString(), "ADMIN");
    // sstr10 holds a month label, not the user name, so the footer's ADMIN cannot have come from
    // that numbered text.
    EXPECT_NE(headings.value("sstr10").toString(), "");
    EXPECT_NE(headings.value("sstr10").toString(), "ADMIN");
}

TEST_F(PartyPages, TheLedgersBalanceRunsFromEachAccountsBroughtForward)
{
    const Printed p = run<TfrmRepdlgr>(4000070, march);
    EXPECT_TRUE(testsupport::matchesGoldenFile(QStringLiteral("tests/reports/golden/pages_debtorsledger.txt"), withoutClock(lastText_)));
    // Each debtor: 100.00 brought forward, an invoice of 50.00, a receipt
    // of 60.00; the balance starts again at the next debtor's.
    QStringList balances;
    // section(':', 1) drops the "page:" prefix.
    for (const QString& b : p.of("dbtRunbal")) balances << b.section(':', 1).trimmed();
    EXPECT_EQ(balances, (QStringList{"100.00", "150.00", "90.00", "100.00", "150.00", "90.00", "100.00", "150.00", "90.00"}));
    // One group total for each of the three debtors.
    EXPECT_EQ(p.of("varGRunbal").size(), 3);
    for (const QString& t : p.of("varGRunbal")) EXPECT_EQ(t.section(':', 1).trimmed(), "90.00");
}

TEST_F(PartyPages, AgeingColumnsAreHeadedByTheirLimitsOrMonths)
{
    const Printed days = run<TfrmRepdlgr>(4000075, march);
    EXPECT_TRUE(testsupport::matchesGoldenFile(QStringLiteral("tests/reports/golden/pages_ageing.txt"), withoutClock(lastText_)));
    QStringList limits;
    // The five day limits the run put in headings 20 to 24; none may be empty.
    for (size_t n = 20; n <= 24; ++n) limits << CurrentReportHeadings().sstr[n];
    ASSERT_FALSE(limits.contains(QString()));
    // Column k is headed by limit k for k = 1 to 5.
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(days.of(QStringLiteral("dbtLimit%1").arg(k)).value(0), "1:" + limits[k - 1]);
    // The sixth column, labelled "Over", repeats the fifth limit.
    EXPECT_EQ(days.of("dbtLimit6").value(0), "1:" + limits[4]);
    EXPECT_EQ(days.of("lblDays1").value(0), "1:Up To");
    EXPECT_EQ(days.of("lblDays6").value(0), "1:Over");
    // The word "Bucket" never prints as a column label.
    EXPECT_FALSE(lastText_.contains("Bucket"));

    const Printed months = run<TfrmRepdlgr>(4000075, [](TfrmRepdlgr& f) {
        march(f);
        if (f.chkBydays->isChecked()) f.chkBydays->click();
    });
    // By months, the first column is the run's own month and each next one a month earlier, so
    // column 11 is ten months back and column 12 gathers everything older.
    EXPECT_EQ(months.of("dbtMonth1").value(0), "1:Mar 2024");
    EXPECT_EQ(months.of("dbtMonth2").value(0), "1:Feb 2024");
    EXPECT_EQ(months.of("dbtMonth11").value(0), "1:May 2023");
    EXPECT_EQ(months.of("lblMonth12").value(0), "1:Earlier");
}

TEST_F(PrintedPages, CreditNotesAreTitledAsCreditNotesEachOnItsOwnPage)
{
    for (int n = 1; n <= 2; ++n) {
        // Two notes, CN001 and CN002, for ABC, each with one line of 5 at 2.00 making 10.00.
        sql("insert into arcn (record, invno, date, arprecno, grossamt, taxamt, netamt, cancelled) values "
            "(:r, :i, '2024-03-20', (select record from ardata where arpcode='ABC'), 10, 0, 10, False)",
            {{"r", n}, {"i", QStringLiteral("CN00%1").arg(n)}});
        sql("insert into arcn2 (salerecno, stkrecno, maindesc, qty, unitp, grossamt, taxamt, total) values "
            "(:r, (select record from stokdat where code='PEN'), 'Blue Pen returned', 5, 2, 10, 0, 10)",
            {{"r", n}});
    }
    const Printed p = run<TfrmReports>(1003040, [](TfrmReports& f) {
        f.edtStarting->setText("CN001");
        f.edtEnding->setText("CN002");
    });
    ASSERT_EQ(p.pages(), 2);
    EXPECT_EQ(p.of("lblCreditNote"), (QStringList{"1:CREDIT NOTE", "2:CREDIT NOTE"}));
    EXPECT_TRUE(p.of("dbtDoctitle").isEmpty());  // not "INVOICE/DELIVERY ORDER"
    EXPECT_EQ(p.of("sysPage"), (QStringList{"1:Page 1 of 1", "2:Page 1 of 1"}));
}

TEST_F(PrintedPages, TheSalesAnalysisByDebtorAndStockStartsAPagePerDebtorWhenAsked)
{
    auto print = [&](bool separate) {
        return run<TfrmReports>(4001205, [&](TfrmReports& f) {
            // Each typed debtor code is passed through checkArpcode before the run.
            f.edtArpcode[0]->setText("ABC");
            f.checkArpcode(0);
            f.edtArpcode[1]->setText("XYZ");
            f.checkArpcode(1);
            f.datStarting->setDate(QDate(2024, 1, 1));
            f.datEnding->setDate(QDate(2024, 3, 31));
            EXPECT_EQ(f.chkSummary->text(), "Separate Pa&ge For Each Debtor");
            if (f.chkSummary->isChecked() != separate) f.chkSummary->click();
        });
    };
    const Printed on = print(true);
    // With the switch on, each debtor heads its own page.
    EXPECT_EQ(on.of("dbtGArpcode"), (QStringList{"1:ABC", "2:XYZ"}));
    const Printed off = print(false);
    // With it off, both debtors print on page 1.
    EXPECT_EQ(off.of("dbtGArpcode"), (QStringList{"1:ABC", "1:XYZ"}));
}

TEST_F(PartyPages, PrintedStatementsMatchTheMailedOnesPageForPage)
{
    // ABC's statement runs to two pages.
    for (int n = 0; n < 60; ++n) {
        // References L00 to L59, padded to two digits, give each entry its own reference; sixty
        // entries of 1.00 push ABC past one page.
        ledger("arledger", "ardata", "ABC", "INV", "2024-03-12", qPrintable(QStringLiteral("L%1").arg(n, 2, 10, QChar('0'))), 1);
    }
    const Printed printed = run<TfrmRepdlgr>(4000065, march);
    QMap<QString, int> printedPages;  // debtor -> its pages
    QString current;
    for (const QString& l : printed.lines) {
        // A page's sysPage item is counted for the last debtor code seen, which holds while each
        // page's code prints before its page number.
        if (l.section('|', 2, 2) == "dbtArpcode") current = l.section('|', 6);
        if (l.section('|', 2, 2) == "sysPage") ++printedPages[current];
    }
    EXPECT_EQ(printedPages, (QMap<QString, int>{{"ABC", 2}, {"DEF", 1}, {"XYZ", 1}}));
    // ABC's two pages are numbered out of 2, as one document.
    EXPECT_EQ(printed.of("sysPage").mid(0, 2), (QStringList{"1:Page 1 of 2", "2:Page 2 of 2"}));

    // E-mail is switched on but untested, and every debtor is set to receive statements by e-mail.
    sql("update prefer set emailyes=True, emailtested=False");
    sql("update ardata set arpstmtbyemail=True, arpemail='accounts@example.test'");
    auto f = std::make_unique<TfrmRepdlgr>(4000065);
    f->show();
    QApplication::processEvents();
    // On this run chkSummary is the e-mail switch.
    f->chkSummary->click();  // e-mail the statements
    march(*f);
    f->cmdOKClick();
    // Waits for the mailing run to finish before the files are looked for.
    f->waitForRun();
    f->reject();
    for (auto it = printedPages.begin(); it != printedPages.end(); ++it) {
        // One PDF per debtor under pdffiles, named by the statement date and the debtor code; the
        // page count pdfinfo reports must equal that debtor's printed pages.
        const QString pdf = DataDir + "/pdffiles/2024-03-31_" + it.key() + ".pdf";
        ASSERT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();
        const QString info = pdfInfo(pdf);
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(it.value())))) << it.key().toStdString() << info.toStdString();
    }
}

namespace {

// Whether every page of the run holds an item of each element (page:text).
bool onEveryPage(const Printed& p, const QString& element)
{
    // Collects the page numbers the element prints on; equal counts mean every page from 1 to
    // pages() has it, provided no item carries a page number beyond the last; no pages and no
    // items give true.
    QSet<int> pages;
    for (const QString& t : p.of(element)) pages << t.section(':', 0, 0).toInt();
    return pages.size() == p.pages();
}

}  // namespace

TEST_F(PrintedPages, ALongInvoiceNamesItsDocumentCustomerAndColumnsOnEveryPage)
{
    taxInvoiceData();
    // Sixty lines of one pen at 2.00 make 120.00, and the net of 127.20 expected below is 120.00
    // with 6% added.
    invoice(6, "INV006", "2024-03-16", "ABC", 1, std::vector<Line>(60, Line{"PEN", 1, 2.00, "SR"}));
    const QString longDesc = "Blue ballpoint pen, medium point, box of twelve";  // the column holds 50 characters
    // Gives INV006's first line the long description.
    sql("update salesdet set maindesc=:d where record=(select min(record) from salesdet where salerecno=6)", {{"d", longDesc}});
    const Printed p = run<TfrmReports>(1000945, [](TfrmReports& f) {
        f.edtStarting->setText("INV006");
        f.edtEnding->setText("INV006");
        // Forces the tax invoice layout on.
        if (!f.chkTaxformat->isChecked()) f.chkTaxformat->click();
    });
    EXPECT_TRUE(testsupport::matchesGoldenFile(QStringLiteral("tests/reports/golden/pages_longinvoice.txt"), withoutClock(lastText_)));
    ASSERT_GE(p.pages(), 2);
    // Document number, customer, company tax number, column headings and tax invoice label must
    // repeat on each page.
    for (const char* element : {"dbtInvno", "dbtArpname", "dbtCogstno", "lblLQty", "lblLMaindesc", "lblLTotal", "lblTaxInvoice"})
        EXPECT_TRUE(onEveryPage(p, element)) << element;
    QStringList continued;
    // Every page after the first carries "(continued)": with three pages, "2:(continued)" and
    // "3:(continued)".
    for (int page = 2; page <= p.pages(); ++page) continued << QStringLiteral("%1:(continued)").arg(page);
    EXPECT_EQ(p.of("sysContinued"), continued);
    EXPECT_EQ(p.of("dbtLQty").size(), 60);
    // The net amount prints once, on the last page.
    EXPECT_EQ(p.of("dbtNetamt"), QStringList{QStringLiteral("%1:127.20").arg(p.pages())});
    // The long description keeps to its column, whole, over more than one
    // line: the line grows and the Qty stands clear of it.
    const QString shown = p.of("dbtLMaindesc").value(0).section(':', 1);
    // The dump writes a line break inside a text as a backslash followed by n, so a wrapped text
    // holds that pair literally.
    EXPECT_TRUE(shown.contains("\\n")) << shown.toStdString();
    EXPECT_EQ(shown.split("\\n").join(' '), longDesc);
}

TEST_F(PrintedPages, GstCreditAndDebitNotesCarryWhatTheTaxInvoiceCarriesAndTheInvoiceTheyAdjust)
{
    taxInvoiceData();
    for (const char* table : {"arcn", "ardn"}) {
        // The note number comes from the table name: "arcn" upper-cased is "ARCN", mid(2) leaves
        // "CN", giving CN001; "ardn" gives DN001.
        const QString no = QString::fromLatin1(table).toUpper().mid(2) + "001";
        sql(QStringLiteral("insert into %1 (record, invno, date, arprecno, grossamt, taxamt, netamt, cancelled) values "
                           "(1, :i, '2024-03-20', (select record from ardata where arpcode='ABC'), 10, 0.60, 10.60, False)")
                .arg(table),
            {{"i", no}});
        // Each note's one line, in the table named with a "2" added, refers to INV005, the invoice
        // it adjusts, and carries 10.00 plus 0.60 tax, 10.60.
        sql(QStringLiteral("insert into %1 (salerecno, stkrecno, maindesc, qty, unitp, grossamt, taxrecno, taxamt, total, invno) "
                           "values (1, (select record from stokdat where code='PEN'), 'Blue Pen', 5, 2, 10, "
                           "(select record from taxcode where code='SR'), 0.60, 10.60, 'INV005')")
                .arg(QString::fromLatin1(table) + "2"));
    }
    QString dumps;
    // no is a structured binding, so the lambda copies it through an init-capture; before C++20 a
    // structured binding cannot be captured by name.
    for (const auto& [tag, no] : {std::pair{1003040, "CN001"}, std::pair{1004040, "DN001"}}) {
        const Printed p = run<TfrmReports>(tag, [no = no](TfrmReports& f) {
            f.edtStarting->setText(no);
            f.edtEnding->setText(no);
        });
        // Both notes' dumps are joined for one golden file.
        dumps += withoutClock(lastText_);
        ASSERT_EQ(p.pages(), 1) << no;
        const QStringList page = p.textsOnPage(1);
        // Each note names both parties' details, the invoice it adjusts, its own number and its
        // total.
        for (const char* shown : {"12 Jalan Niaga", "50450 Kuala Lumpur", "001234567890", "000987654321", "INV005", no, "10.60"})
            EXPECT_TRUE(page.contains(shown)) << no << ": " << shown;
    }
    EXPECT_TRUE(testsupport::matchesGoldenFile(QStringLiteral("tests/reports/golden/pages_gstnotes.txt"), dumps));
}

TEST_F(PartyPages, ATwoPageStatementNamesItsDebtorOnBothPagesUnderTheCompanysAddress)
{
    sql("update prefer set coadd1='12 Jalan Niaga', coadd2='50450 Kuala Lumpur', cogstno='001234567890'");
    dtaQry3->qryPrefer.close();
    dtaQry3->qryPrefer.open();
    for (int n = 0; n < 60; ++n) {
        ledger("arledger", "ardata", "ABC", "INV", "2024-03-12", qPrintable(QStringLiteral("L%1").arg(n, 2, 10, QChar('0'))), 1);
    }
    const Printed p = run<TfrmRepdlgr>(4000065, march);
    EXPECT_TRUE(testsupport::matchesGoldenFile(QStringLiteral("tests/reports/golden/pages_longstatement.txt"), withoutClock(lastText_)));
    ASSERT_EQ(p.pages(), 4);  // ABC's two, DEF's and XYZ's
    EXPECT_EQ(p.of("dbtArpcode"), (QStringList{"1:ABC", "2:ABC", "3:DEF", "4:XYZ"}));
    // Only page 2, ABC's second, is marked as continued.
    EXPECT_EQ(p.of("sysContinued"), QStringList{"2:(continued)"});
    // Company address lines, tax number and column labels head every page, continued or not.
    for (const char* element : {"dbtCoadd1", "dbtCoadd2", "dbtCogstno", "lblDate", "lblBal"})
        EXPECT_TRUE(onEveryPage(p, element)) << element;
}

TEST_F(PartyPages, TheGeneralLedgerNamesItsAccountOnEveryPageAndNoTotalStandsAlone)
{
    // Ninety entries of 1.00 to 90.00 on account 1000, numbered T000 to T089, so the ledger runs
    // over at least the three pages the test needs.
    for (int n = 0; n < 90; ++n) {
        sql("insert into gledger (glrecno, trandate, debit, credit, tranno) values ((select record from glac where glcode='1000'), "
            "'2024-03-11', :a, 0, :t)",
            {{"a", 1 + n}, {"t", QStringLiteral("T%1").arg(n, 3, 10, QChar('0'))}});
    }
    const Printed p = run<TfrmRepdlgr>(4001015, march);
    EXPECT_TRUE(testsupport::matchesGoldenFile(QStringLiteral("tests/reports/golden/pages_generalledger.txt"), withoutClock(lastText_)));
    ASSERT_GE(p.pages(), 3);
    EXPECT_TRUE(onEveryPage(p, "dbtGGlcode"));
    // A page that goes on with the Bank account says so; each page's first
    // body line is a heading or a row, never a total.
    for (int page = 1; page <= p.pages(); ++page) {
        QString first;
        for (const QString& l : p.lines) {
            const QString band = l.section('|', 1, 1);
            // Skips header, title and footer bands; the first other band is the page's first body
            // line.
            if (l.section('|', 0, 0).toInt() == page && band != "pageHeader" && band != "title" && band != "pageFooter") {
                first = band;
                break;
            }
        }
        // A page opening on a total band fails here.
        EXPECT_TRUE(first == "groupHeader:grp" || first == "detail") << page << " " << first.toStdString();
    }
    EXPECT_FALSE(p.of("sysContinued").isEmpty());
}

TEST_F(PartyPages, AStatementNamesEveryKindOfEntryInWords)
{
    // Each kind a debtor's ledger holds, on DEF's statement: its words, never its code.
    const std::pair<const char*, const char*> kinds[] = {
        {"ARINV", "Invoice"}, {"WCINV", "Invoice"},   {"ARCN", "Credit Note"},   {"ARDN", "Debit Note"},
        {"GLTRAN", "Payment"}, {"EXPAY", "Payment"},  {"OB", "Opening Bal."},    {"CSN", "Consignment"},
        {"CSNS", "Consign. Sale"}, {"CSNR", "Consign. Retn"},
    };
    // Each kind is posted to DEF under its own reference K1, K2 and so on; the opening balance is
    // 5.00 and every other entry -1.00.
    int n = 0;
    for (const auto& [code, words] : kinds)
        ledger("arledger", "ardata", "DEF", code, "2024-03-15", qPrintable(QStringLiteral("K%1").arg(++n)), code == QString("OB") ? 5 : -1);
    const Printed p = run<TfrmRepdlgr>(4000065, march);
    EXPECT_TRUE(p.of("dbtTrantype").isEmpty()) << p.of("dbtTrantype").join(" ").toStdString();
    QStringList shown;
    // DEF's statement is page 2, between ABC's and XYZ's; only its lblKind items are gathered.
    for (const QString& l : p.lines)
        if (l.section('|', 2, 2).startsWith("lblKind") && l.section('|', 0, 0) == "2") shown << l.section('|', 6);
    for (const auto& [code, words] : kinds) EXPECT_TRUE(shown.contains(words)) << code;
    // With the unpaid amounts only, each line is what is still owed.
    const Printed unpaid = run<TfrmRepdlgr>(4000065, [](TfrmRepdlgr& f) {
        march(f);
        // Ticks the unpaid-only switch if the form opened with it off.
        if (!f.chkUnpaid->isChecked()) f.chkUnpaid->click();
    });
    EXPECT_TRUE(unpaid.of("dbtTrantype").isEmpty()) << unpaid.of("dbtTrantype").join(" ").toStdString();
    // The unpaid run prints its kind words through the lblKindSum element.
    EXPECT_FALSE(unpaid.of("lblKindSum").isEmpty());
}

namespace {

// A 50-character upper-case name holding one ampersand.
const char* const kLongCompany = "SYARIKAT KEJURUTERAAN MEKANIKAL & ELEKTRIK MAJU SB";

// The first text of each page's body (below its page header and title).
QStringList firstBodyBands(const Printed& p)
{
    // A page with no body line adds nothing, so the list can be shorter than the page count.
    QStringList out;
    for (int page = 1; page <= p.pages(); ++page) {
        for (const QString& l : p.lines) {
            const QString band = l.section('|', 1, 1);
            if (l.section('|', 0, 0).toInt() == page && band != "pageHeader" && band != "title" && band != "pageFooter") {
                out << band;
                break;
            }
        }
    }
    return out;
}

// The cells of the first sheet of an Excel file: "A1=text" for a text,
// "A1:number" for a number.
QStringList sheetCells(const QString& xlsx)
{
    QProcess unzip;
    // unzip -p writes the first sheet's XML to standard output, so nothing is extracted to disk.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
    unzip.waitForFinished(-1);
    const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
    QStringList out;
    // Each cell's reference, attributes and content are matched lazily, one cell at a time.
    static const QRegularExpression cell(QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"([^>]*)>(.*?)</c>"));
    static const QRegularExpression value(QStringLiteral("<v>(.*?)</v>"));
    static const QRegularExpression text(QStringLiteral("<t[^>]*>(.*?)</t>"));
    for (auto it = cell.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        // A cell typed as inline string or shared string counts as text; any other cell is read as
        // a number from its <v>.
        const bool isText = m.captured(2).contains(QLatin1String("t=\"inlineStr\"")) || m.captured(2).contains(QLatin1String("t=\"s\""));
        // In a text cell "&amp;" is turned back into "&"; other XML entities stay as written. A
        // number 12 in B5 gives "B5:12".
        out << m.captured(1) + (isText ? "=" + text.match(m.captured(3)).captured(1).replace("&amp;", "&") : ":" + value.match(m.captured(3)).captured(1));
    }
    return out;
}

}  // namespace

// A GL listing whose transaction goes on over a page names it again on the
// next page, under the company's name as it was typed ("&" once, not cut),
// and a long description wraps in its row instead of being cut.
TEST_F(PartyPages, AContinuedGlListingNamesItsTransactionUnderTheCompanyAsTyped)
{
    QString shown;
    // SetCompanyName returns the caption form in shown, where a Qt label needs '&' doubled to
    // display one.
    SetCompanyName(QString::fromLatin1(kLongCompany), shown);
    EXPECT_EQ(shown, "SYARIKAT KEJURUTERAAN MEKANIKAL && ELEKTRIK MAJU SB");  // the caption's form
    // desc is quoted because it is an SQL keyword.
    sql("insert into gltran (record, tranno, trandate, trantype, amt, batchrecno, \"desc\", cancelled) values "
        "(901, 'RCT-0001', '2024-03-12', '3', 4500, 1, 'Receipts from debtors for March 2024 invoices', False)");
    sql("insert into gltran (record, tranno, trandate, trantype, amt, batchrecno, \"desc\", cancelled) values "
        "(902, 'RCT-0002', '2024-03-13', '3', 10, 1, 'Receipt', False)");
    // The 44 lines alternate between 1000 and 4000: n = 0 debits 100 to 1000, n = 1 credits 100 to
    // 4000, n = 2 debits 102 and n = 3 credits 102, so each pair balances and the transaction runs
    // past a page.
    for (int n = 0; n < 44; ++n) {
        sql("insert into gltran2 (gltranrecno, glrecno, \"desc\", debit, credit) values (901, "
            "(select record from glac where glcode=:g), :d, :dr, :cr)",
            {{"g", n % 2 ? "4000" : "1000"},
             {"d", QStringLiteral("Line %1").arg(n)},
             {"dr", n % 2 ? 0 : 100 + n},
             {"cr", n % 2 ? 100 + n - 1 : 0}});
    }
    // A second, short transaction after the long one.
    sql("insert into gltran2 (gltranrecno, glrecno, \"desc\", debit, credit) values (902, (select record from glac where glcode='1000'), 'Cash', 10, 0)");
    const Printed p = run<TfrmReports>(2008045, [](TfrmReports& f) {
        f.datStarting->setDate(QDate(2024, 3, 1));
        f.datEnding->setDate(QDate(2024, 3, 31));
    });
    EXPECT_TRUE(testsupport::matchesGoldenFile(QStringLiteral("tests/reports/golden/pages_gllisting.txt"), withoutClock(lastText_)));
    ASSERT_GE(p.pages(), 2);
    EXPECT_TRUE(onEveryPage(p, "dbtGTranno"));
    // RCT-0001's second heading is on page 2, where its lines go on.
    EXPECT_EQ(p.of("dbtGTranno").value(1), "2:RCT-0001");
    // Every page begins with a transaction's group header, never with a bare row.
    for (const QString& band : firstBodyBands(p)) EXPECT_EQ(band, "groupHeader:grp");
    // The printed name keeps a single '&' and all 50 characters.
    EXPECT_EQ(p.of("dbtConame").value(0), QStringLiteral("1:") + kLongCompany);
    // "...for March 20" cut off reads like a date: the description wraps.
    const QString desc = p.of("dbtDesc").value(0);
    EXPECT_TRUE(desc.contains("\\n")) << desc.toStdString();
    EXPECT_EQ(desc.section(':', 1).replace("\\n", " "), "Receipts from debtors for March 2024 invoices");

    // The same to a PDF kept beside the test's pictures, to look at.
    auto f = std::make_unique<TfrmReports>(2008045);
    f->show();
    QApplication::processEvents();
    f->datStarting->setDate(QDate(2024, 3, 1));
    f->datEnding->setDate(QDate(2024, 3, 31));
    // File output: the run writes to the name in edtFilename.
    f->rdbFile->setChecked(true);
    const QString pdf = testsupport::shotPath("gl-listing-continued.pdf");
    // Removed first, so the file's existence afterwards shows this run wrote it.
    QFile::remove(pdf);
    f->edtFilename->setText(pdf);
    f->cmdOKClick();
    f->reject();
    EXPECT_TRUE(QFileInfo::exists(pdf)) << prompter_.messages().join("/").toStdString();
}

// The ageing by days and by months name the debtor again on each page its
// rows go on to, and its Total closes under its name.
TEST_F(PartyPages, AContinuedAgeingNamesItsDebtorOnEveryPage)
{
    QString shown;
    SetCompanyName(QString::fromLatin1(kLongCompany), shown);
    sql("insert into ardata (arpcode, arpname, arpadd1) values ('LONG', 'Syarikat Perabot Dan Hiasan Dalaman Mewah Sdn Bhd', '6 Jalan Enam')");
    // Seventy invoices of 1,777,596.15 give LONG 70 × 1,777,596.15 = 124,431,730.50, a total wide
    // enough to overflow a narrow box.
    for (int n = 0; n < 70; ++n)
        ledger("arledger", "ardata", "LONG", "INV", "2024-03-05", qPrintable(QStringLiteral("L%1").arg(n, 3, 10, QChar('0'))), 1777596.15);
    const Printed days = run<TfrmRepdlgr>(4000075, march);
    EXPECT_TRUE(testsupport::matchesGoldenFile(QStringLiteral("tests/reports/golden/pages_ageingcontinued.txt"), withoutClock(lastText_)));
    const Printed months = run<TfrmRepdlgr>(4000075, [](TfrmRepdlgr& f) {
        march(f);
        if (f.chkBydays->isChecked()) f.chkBydays->click();
    });
    for (const Printed* p : {&days, &months}) {
        ASSERT_GE(p->pages(), 2);
        EXPECT_TRUE(onEveryPage(*p, "dbtGArpcode"));
        for (const QString& band : firstBodyBands(*p)) EXPECT_EQ(band, "groupHeader:grp");
        // The debtor's total prints whole, never as marks.
        EXPECT_FALSE(p->lines.join('\n').contains("##"));
        EXPECT_EQ(p->of("dbtConame").value(0), QStringLiteral("1:") + kLongCompany);
    }
    // The months run prints LONG's total in full, with thousands separators.
    EXPECT_TRUE(months.has("124,431,730.50"));

    // The same by months to a PDF kept beside the test's pictures, to look at.
    auto f = std::make_unique<TfrmRepdlgr>(4000075);
    f->show();
    QApplication::processEvents();
    march(*f);
    if (f->chkBydays->isChecked()) f->chkBydays->click();
    f->rdbFile->setChecked(true);
    const QString pdf = testsupport::shotPath("ageing-by-months-continued.pdf");
    QFile::remove(pdf);
    f->edtFilename->setText(pdf);
    f->cmdOKClick();
    f->reject();
    EXPECT_TRUE(QFileInfo::exists(pdf)) << prompter_.messages().join("/").toStdString();
}

// An invoice list sent to Excel holds every name and description whole,
// whatever its printed box, under the company's name as typed.
TEST_F(PrintedPages, AnExcelInvoiceListHoldsEveryNameWhole)
{
    QString shown;
    SetCompanyName(QString::fromLatin1(kLongCompany), shown);
    // A debtor name and a stock name both longer than their printed boxes.
    sql("insert into ardata (arpcode, arpname, arpadd1) values ('SPH', 'Syarikat Perabot Dan Hiasan Dalaman Mewah Sdn Bhd', '7 Jalan Tujuh')");
    sql("insert into stokdat (code, name, ums) values ('KUIH', 'Kuih Bahulu Dan Dodol Durian Istimewa (Kotak 500)', 'KTK')");
    invoice(7, "INV007", "2024-03-18", "SPH", 1, {{"KUIH", 12, 45.00, "SR"}});
    // The run is given an .XLS name, and the test then expects the file with an .XLSX extension
    // beside it.
    const QString file = QDir(DataDir).filePath("INVLIST.XLS");
    auto f = std::make_unique<TfrmReports>(1000975);
    f->show();
    QApplication::processEvents();
    // chkSummary is clicked once from whatever state the form opened in.
    f->chkSummary->click();
    f->edtStarting->setText("INV007");
    f->edtEnding->setText("INV007");
    f->rdbFile->setChecked(true);
    f->edtFilename->setText(file);
    f->cmdOKClick();
    f->reject();
    const QString xlsx = QDir(DataDir).filePath("INVLIST.XLSX");
    ASSERT_TRUE(QFileInfo::exists(xlsx)) << prompter_.messages().join("/").toStdString();
    QStringList cells = sheetCells(xlsx);
    // The printing day, for the golden file.
    cells.replaceInStrings(QDate::currentDate().toString("dd/MM/yyyy"), "<date>");
    EXPECT_TRUE(testsupport::matchesGoldenFile(QStringLiteral("tests/reports/golden/excel_invoicelist.txt"), cells.join('\n') + '\n'));
    // The company name fills cell A1, whole.
    EXPECT_TRUE(cells.contains(QStringLiteral("A1=") + kLongCompany)) << cells.join('\n').toStdString();
    EXPECT_FALSE(cells.filter("=Syarikat Perabot Dan Hiasan Dalaman Mewah Sdn Bhd").isEmpty()) << cells.join('\n').toStdString();
    EXPECT_FALSE(cells.filter("=Kuih Bahulu Dan Dodol Durian Istimewa (Kotak 500)").isEmpty()) << cells.join('\n').toStdString();
}

// The general ledger sent to Excel: a sheet has no pages, so the account
// headed again on a continued page and its "(continued)" are left out, and
// no column stands empty.
TEST_F(PartyPages, TheGeneralLedgerSheetHasNoEmptyColumn)
{
    for (int n = 0; n < 90; ++n) {
        sql("insert into gledger (glrecno, trandate, debit, credit, tranno) values ((select record from glac where glcode='1000'), "
            "'2024-03-11', :a, 0, :t)",
            {{"a", 1 + n}, {"t", QStringLiteral("T%1").arg(n, 3, 10, QChar('0'))}});
    }
    auto f = std::make_unique<TfrmRepdlgr>(4001015);
    f->show();
    QApplication::processEvents();
    march(*f);
    f->rdbFile->setChecked(true);
    f->edtFilename->setText(QDir(DataDir).filePath("GLEDGER.XLS"));
    f->cmdOKClick();
    f->reject();
    const QString xlsx = QDir(DataDir).filePath("GLEDGER.XLSX");
    ASSERT_TRUE(QFileInfo::exists(xlsx)) << prompter_.messages().join("/").toStdString();
    const QStringList cells = sheetCells(xlsx);
    QSet<QChar> columns;
    // Only the first character of each reference is kept, so columns are told apart only while the
    // sheet stays within A to Z.
    for (const QString& c : cells) columns << c.at(0);
    // Every column from A to the rightmost used one must hold at least one cell.
    for (QChar c = 'A'; c <= *std::max_element(columns.begin(), columns.end()); c = QChar(c.unicode() + 1))
        EXPECT_TRUE(columns.contains(c)) << "column " << c.toLatin1() << " is empty";
    EXPECT_TRUE(cells.filter("(continued)").isEmpty());
    // Account code 1000 appears once in column A, so the heading repeated on continued pages is
    // left out.
    EXPECT_EQ(cells.filter(QRegularExpression("^A[0-9]+=1000$")).size(), 1) << cells.join('\n').toStdString();
}

namespace {

// Runs tool with args, waits with no time limit and returns its standard output decoded as UTF-8;
// a tool that cannot start gives an empty string.
QString runTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// A debtor named in Chinese and one named in Tamil: the invoice, the
// statement and the ageing list print each name whole, and their PDFs embed
// the fonts that hold its letters (the program's package brings them), so a
// name never prints as boxes. The pages are kept beside the test's pictures,
// to be looked at.
TEST_F(PartyPages, NamesInChineseAndTamilPrintWholeOnAnInvoiceAStatementAndAList)
{
    const QString chinese = QString::fromUtf8("陈大文贸易有限公司");
    const QString tamil = QString::fromUtf8("முருகன் ஸ்டோர்ஸ் சென்டிரியான் பெர்ஹாட்");
    // ABC gets the Chinese name and XYZ the Tamil one.
    sql("update ardata set arpname=:n where arpcode='ABC'", {{"n", chinese}});
    sql("update ardata set arpname=:n where arpcode='XYZ'", {{"n", tamil}});
    const auto invoices = [](TfrmReports& f) {
        f.edtStarting->setText("INV001");
        f.edtEnding->setText("INV002");
    };
    QString dumps;
    // Appends the run's clock-free dump under a "== what" line and requires each name to be some
    // item's whole text.
    const auto keep = [&](const QString& what, const Printed& p) {
        dumps += "== " + what + "\n" + withoutClock(lastText_) + "\n";
        // Both names, whole, on the pages of their own documents.
        for (const QString& name : {chinese, tamil})
            EXPECT_TRUE(std::any_of(p.lines.begin(), p.lines.end(), [&](const QString& l) { return l.section('|', 6) == name; }))
                << what.toStdString() << ": " << name.toStdString();
    };
    keep("invoice", run<TfrmReports>(1000945, invoices));
    keep("statement", run<TfrmRepdlgr>(4000065, march));
    keep("ageing", run<TfrmRepdlgr>(4000075, march));
    EXPECT_TRUE(testsupport::matchesGoldenFile(QStringLiteral("tests/reports/golden/pages_chinesetamil.txt"), dumps));

    // Shows the form, fills it, sends it to the named PDF beside the test's pictures after
    // removing any older file, and returns the path; the form arrives by value as a unique_ptr and
    // is destroyed on return.
    const auto toPdf = [&](auto form, const QString& file, const auto& setup) {
        form->show();
        QApplication::processEvents();
        setup(*form);
        form->rdbFile->setChecked(true);
        const QString pdf = testsupport::shotPath(file);
        QFile::remove(pdf);
        form->edtFilename->setText(pdf);
        form->cmdOKClick();
        form->reject();
        EXPECT_TRUE(QFileInfo::exists(pdf)) << prompter_.messages().join("/").toStdString();
        return pdf;
    };
    const QStringList pdfs{toPdf(std::make_unique<TfrmReports>(1000945), "names-invoice.pdf", invoices),
                           toPdf(std::make_unique<TfrmRepdlgr>(4000065), "names-statement.pdf", march),
                           toPdf(std::make_unique<TfrmRepdlgr>(4000075), "names-ageing.pdf", march)};
    for (const QString& pdf : pdfs) {
        // Each font embedded ("emb" yes), the Chinese name read back whole.
        const QStringList fonts = runTool("pdffonts", {pdf}).split('\n');
        // Both font families must appear in pdffonts' list.
        for (const char* family : {"WenQuanYi", "Lohit"}) {
            const QStringList rows = fonts.filter(QString::fromLatin1(family));
            ASSERT_FALSE(rows.isEmpty()) << pdf.toStdString() << " has no " << family << " font:\n" << fonts.join('\n').toStdString();
            // simplified() collapses the column spacing, so " yes " matches a yes column in that
            // font's row.
            EXPECT_TRUE(rows.first().simplified().contains(" yes ")) << rows.first().toStdString();
        }
        // pdftotext with "-" writes the text to standard output; the Chinese name must read back
        // whole.
        EXPECT_TRUE(runTool("pdftotext", {pdf, "-"}).contains(chinese)) << pdf.toStdString();
    }
}
