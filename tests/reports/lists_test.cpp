// Lists and analyses run from the print and list dialog, read back from
// the text of their output.

#include "core/dtaqry.h"
#include "core/modulecodes.h"
#include "reports/forms/frmreports.h"
#include "tests/reports/reportfixture.h"

#include "platform/ui/widgets/edits.h"
#include "services/reportcontrol.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QGroupBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture for these tests: each one opens the print and list dialog for a report tag, runs it, and
// reads the printed texts back from lastText_. lastText_, Settings, prompter_, sql, scalar and
// invoice come from ReportFixture.
class Lists : public ReportFixture {
protected:
    // Shows the dialog and handles pending events before any widget is touched. Ownership goes to
    // the caller, so the dialog is destroyed when the pointer leaves scope or is reassigned.
    std::unique_ptr<TfrmReports> open(int tag)
    {
        auto f = std::make_unique<TfrmReports>(tag);
        f->show();
        QApplication::processEvents();
        return f;
    }
    // The texts one element printed, in order.
    QStringList column(const QString& element) const
    {
        // Each output line is split on '|'. The third field names the element, and everything from
        // the seventh field on is the printed text. Because section(…, 6) has no end, a text that
        // itself holds '|' keeps it whole.
        QStringList out;
        // Lines come back in print order, so the list keeps the order of the report. If the
        // element never printed, the list is empty.
        for (const QString& l : lastText_.split('\n'))
            if (l.section('|', 2, 2) == element) out << l.section('|', 6);
        return out;
    }
    // Gives the first dbtTitle text. If no title was printed, value(0) returns an empty QString,
    // so a case can expect "" without failing.
    QString title() const { return column("dbtTitle").value(0); }
};

}  // namespace

// One dialog per case runs the same invoice list with different ranges and batch settings. Each
// case checks which invoices print and the title built from the range.
TEST_F(Lists, InvoiceListByRangeDatesAndBatch)
{
    struct Case {
        const char* start;
        const char* end;
        bool batches;
        QStringList invoices;
        const char* title;
    };
    // With an empty start and end, the dates decide the range. A filled start or end shows up in
    // the title, and "Beginning" or "End" stands in for the side left empty.
    const Case cases[] = {
        // Dates decide when no number is given; every batch without batch processing.
        {"", "", false, {"INV001", "INV002", "INV003"}, "Summary Invoice List For Dates 01/03/2024 To 31/03/2024 (Ordered By Invoices)"},
        // A number range overrides the dates.
        {"INV002", "", false, {"INV002", "INV003", "INV004"}, "Summary Invoice List For Invoice Numbers INV002 To End (Ordered By Invoices)"},
        // With batch processing only the current batch.
        {"", "INV009", true, {"INV001", "INV002", "INV003"}, "Summary Invoice List For Invoice Numbers Beginning To INV009 (Ordered By Invoices)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.title));
        // The batch settings are written before the dialog is opened for the case. BatchRecNo 1
        // names the batch used when batch processing is on.
        Settings[slot::BatchesOn] = k.batches;
        Settings[slot::BatchRecNo] = 1;
        // A fresh dialog each time, so no field or checkbox carries over from the previous case.
        auto f = open(1000975);
        f->edtStarting->setText(k.start);
        f->edtEnding->setText(k.end);
        f->cmdOKClick();
        EXPECT_EQ(column("dbtInvno"), k.invoices);
        EXPECT_EQ(title(), QString::fromLatin1(k.title));
        // Closes the dialog. The unique_ptr then frees it at the end of the iteration.
        f->reject();
    }
}

// Adds INV000, dated inside March with two lines, so that ordering by date puts it between INV001
// and INV002. Ordering by number would put it first.
TEST_F(Lists, DetailedInvoiceListByDateNumberAndLine)
{
    invoice(5, "INV000", "2024-03-10", "ABC", 1, {{"PAD", 1, 1.00, "ES"}, {"PEN", 1, 2.00, "SR"}});
    auto f = open(1000975);
    // Clicking the summary box switches to the detailed list, as the expected title shows.
    // Clicking by-date switches the order.
    f->chkSummary->click();
    f->chkBydate->click();
    f->cmdOKClick();
    // On failure, the prompter's messages are joined into the output so any warning the dialog
    // raised is visible.
    EXPECT_EQ(column("dbtGInvno"), QStringList({"INV001", "INV000", "INV002", "INV003"})) << prompter_.messages().join("/").toStdString();
    // Only the first four stock lines are compared, which covers the start of the list across the
    // first two invoices.
    EXPECT_EQ(column("dbtStkcode").mid(0, 4), QStringList({"PEN", "PAD", "PAD", "PEN"}));
    EXPECT_EQ(title(), "Detailed Invoice List For Dates 01/03/2024 To 31/03/2024 (Ordered By Dates)");
    f->reject();
}

// A debtor with only a zero-quantity invoice must not appear in the summary analysis by amount.
// The detailed template still groups it.
TEST_F(Lists, SalesAnalysisByAmountOmitsZeroGroups)
{
    sql("insert into ardata (arpcode, arpname) values ('ZER', 'Zero Sales')");
    invoice(6, "INV006", "2024-03-15", "ZER", 1, {{"PEN", 0, 2.00, "SR"}});
    auto f = open(4000000);
    f->chkTaxformat->setChecked(false);  // largest first
    // With chkTaxformat unchecked the order is largest first: ABC 73.32 comes before XYZ 26.50.
    f->cmdOKClick();
    EXPECT_EQ(column("dbtArpcode"), QStringList({"ABC", "XYZ"}));
    EXPECT_EQ(column("dbtNetamt"), QStringList({"73.32", "26.50"}));
    EXPECT_EQ(title(), "Summary Sales Analysis Report By Debtor From Codes Beginning To End And Dates 01/03/2024 To 31/03/2024 (D)");
    // Checking it again reverses the order, so XYZ prints before ABC. Both runs use the same
    // dialog.
    f->chkTaxformat->setChecked(true);
    f->cmdOKClick();
    EXPECT_EQ(column("dbtArpcode"), QStringList({"XYZ", "ABC"}));
    // Clicking summary off selects the detailed template. There ZER appears as a group even though
    // its amount is zero.
    f->chkSummary->click();
    EXPECT_EQ(f->config().templateName, "repsanly.rtm");
    f->cmdOKClick();
    EXPECT_EQ(column("dbtGGrpname"), QStringList({"ABC", "XYZ", "ZER"}));
    f->reject();
}

// Seven claim bills cover several cases: one of them dated in April, one with an odd number, one
// with no card type, and the others in March on three card types. The report groups them by card
// type and orders by number within each group.
TEST_F(Lists, CreditCardAnalysisGroupsClaimInvoicesByCardType)
{
    sql("insert into cctype (code, name) values ('AMEX', 'American Express'), ('MASTER', 'Mastercard'), ('VISA', 'Visa')");
    struct Bill {
        const char* invno;
        const char* date;
        const char* card;
        double amount;
    };
    const Bill bills[] = {{"WC003", "2024-03-20", "VISA", 30.00}, {"WC001", "2024-03-05", "VISA", 100.00},
                          {"WC002", "2024-03-06", "MASTER", 50.00}, {"WC004", "2024-04-02", "VISA", 70.00},
                          {"!?", "2024-03-07", "VISA", 10.00},     {"WC005", "2024-03-08", "AMEX", 20.00},
                          {"WC006", "2024-03-09", "", 15.00}};
    // :n is bound once but used for both netamt and grossamt, so every bill has equal net and
    // gross. arprecno ties each bill to debtor ABC.
    for (const Bill& b : bills)
        sql("insert into wcbill (invno, date, ccardtype, netamt, grossamt, arprecno) values (:i, :d, :c, :n, :n, "
            "(select record from ardata where arpcode='ABC'))",
            {{"i", b.invno}, {"d", b.date}, {"c", b.card}, {"n", b.amount}});
    struct Case {
        const char* start;
        const char* end;
        QStringList groups, invoices, amounts;
        const char* title;
    };
    // In the first case WC004 (April), the odd-numbered bill and WC006 (no card) all drop out.
    // Within VISA, WC001 prints before WC003 even though WC003 was inserted first.
    const Case cases[] = {
        // Out of the dates, unnumbered and without a card type: left out.
        {"", "", {"AMEX", "MASTER", "VISA"}, {"WC005", "WC002", "WC001", "WC003"}, {"20.00", "50.00", "100.00", "30.00"},
         "Sales Analysis Report By Credit Card Types From Codes Beginning To End And Dates 01/03/2024 To 31/03/2024"},
        {"MASTER", "VISA", {"MASTER", "VISA"}, {"WC002", "WC001", "WC003"}, {"50.00", "100.00", "30.00"},
         "Sales Analysis Report By Credit Card Types From Codes MASTER To VISA And Dates 01/03/2024 To 31/03/2024"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.title));
        auto f = open(4000030);
        // Always detailed: no summary switch to choose.
        EXPECT_FALSE(f->grpCriteria->isVisibleTo(f.get()));
        f->edtStarting->setText(k.start);
        f->edtEnding->setText(k.end);
        f->cmdOKClick();
        EXPECT_EQ(column("dbtGGrpname"), k.groups);
        EXPECT_EQ(column("dbtInvno"), k.invoices);
        EXPECT_EQ(column("dbtNetamt"), k.amounts);
        EXPECT_EQ(title(), QString::fromLatin1(k.title));
        // The report name and the second sort string are checked on the headings that stay current
        // after the run.
        EXPECT_EQ(CurrentReportHeadings().reportname, "repsabycctype");
        EXPECT_EQ(CurrentReportHeadings().sstr[1], "credit card type");
        f->reject();
    }
}

// Claim invoices and expense payments, listed by number. Their lines are inserted out of record
// order to show that lines print in record order.
TEST_F(Lists, ClaimInvoicesAndExpensePaymentsPrintByNumber)
{
    // Two claim invoices (the first of two lines, entered second first) and
    // a third outside the range; two payments.
    sql("insert into wcbill (record, invno, date, arprecno, payref, netamt, grossamt) values "
        "(1, 'WC001', '2023-11-05', (select record from ardata where arpcode='ABC'), 'W-77', 150, 150), "
        "(2, 'WC002', '2024-03-06', (select record from ardata where arpcode='XYZ'), '', 40, 40), "
        "(3, 'WC003', '2024-03-07', (select record from ardata where arpcode='XYZ'), '', 99, 99)");
    sql("insert into wcbill2 (record, salerecno, stkrecno, maindesc, qty, unitp, total) values "
        "(11, 1, (select record from stokdat where code='PEN'), 'Pen refill', 2, 25, 50), "
        "(10, 1, (select record from stokdat where code='PAD'), 'Labour', 1, 100, 100), "
        "(12, 2, (select record from stokdat where code='INK'), 'Ink', 4, 10, 40), "
        "(13, 3, (select record from stokdat where code='INK'), 'Ink', 1, 99, 99)");
    sql("insert into glac (record, glcode, glname, gltype) values (71, '7100', 'Travelling', 'PL'), (10, '1000', 'Bank', 'BS')");
    sql("insert into expay (record, tranno, trandate, payee, \"desc\", amt) values "
        "(1, 'EP002', '2024-03-08', 'Bala', 'March claims', 60), (2, 'EP001', '2022-01-31', 'Aminah', 'January claims', 25)");
    sql("insert into expay2 (record, gltranrecno, glrecno, \"desc\", debit, credit) values "
        "(1, 1, 71, 'Taxi', 60, 0), (2, 1, 10, 'Paid', 0, 60), (3, 2, 71, 'Bus', 25, 0), (4, 2, 10, 'Paid', 0, 25)");
    struct Case {
        int tag;
        const char* start;
        const char* end;
        const char* groupElement;
        QStringList groups;
        const char* amountElement;
        QStringList amounts;
        const char* title;
    };
    // Case 1: the range ends at WC002, so WC003 is excluded, while WC001 from 2023 is kept.
    // WC001's lines print 100.00 (record 10) then 50.00 (record 11), then WC002's 40.00. Case 2
    // prints the single invoice WC001 and expects no title text. Case 3 lists EP001 before EP002
    // by number despite their dates, each with its debit line then its credit line.
    const Case cases[] = {
        // No dates to choose: an invoice of last year is listed too.
        {2012040, "", "WC002", "dbtGInvno", {"WC001", "WC002"}, "dbtTotal", {"100.00", "50.00", "40.00"},
         "Warranty Claim Invoice List From Invoice Number Beginning To WC002"},
        {2012045, "WC001", "WC001", "dbtInvno", {"WC001"}, "dbtLTotal", {"100.00", "50.00"}, ""},
        {2022040, "", "", "dbtGTranno", {"EP001", "EP002"}, "dbtDebit", {"25.00", "0.00", "60.00", "0.00"},
         "Expense Claim Payment List From Transaction Number Beginning To End"},
    };
    for (const Case& k : cases) {
        // The tag labels any failure, since the three cases share one loop.
        SCOPED_TRACE(k.tag);
        auto f = open(k.tag);
        f->edtStarting->setText(k.start);
        f->edtEnding->setText(k.end);
        f->cmdOKClick();
        EXPECT_EQ(column(k.groupElement), k.groups) << prompter_.messages().join("/").toStdString();
        EXPECT_EQ(column(k.amountElement), k.amounts);
        EXPECT_EQ(title(), QString::fromLatin1(k.title));
        // Only the single-invoice print has a document heading, a payment reference and an invoice
        // total to check.
        if (k.tag == 2012045) {
            // The printed invoice: its heading, reference and total.
            EXPECT_EQ(column("dbtDoctitle"), QStringList{"INVOICE"});
            EXPECT_EQ(column("dbtPayref"), QStringList{"W-77"});
            EXPECT_EQ(column("dbtNetamt"), QStringList{"150.00"});
        }
        f->reject();
    }
}

// Disposal gain or loss for assets sold in the chosen dates, then the asset list selected by
// purchase date.
TEST_F(Lists, AssetsGainLossAndListByDates)
{
    sql("insert into assetcat (code, name) values ('VEH', 'Vehicles')");
    // dpnbf is stored as depn - 100 and dpncurr as 100, so total depreciation equals depn. :c
    // fills both code and sname.
    const auto asset = [this](const char* code, const char* pdate, double pcost, double addcost, double depn, bool disposed,
                              const char* solddate, double sold) {
        sql("insert into asset (catrecno, code, sname, pdate, pcost, addcost, dpnbf, dpncurr, disposed, solddate, sold) values "
            "((select record from assetcat where code='VEH'), :c, :c, :p, :pc, :ac, :d, 100, :x, :sd, :s)",
            {{"c", code}, {"p", pdate}, {"pc", pcost}, {"ac", addcost}, {"d", depn - 100}, {"x", disposed}, {"sd", solddate}, {"s", sold}});
    };
    // NBV = 50,000 + 1,000 - 21,000 = 30,000. Sold for 35,000, that gives a gain of 5,000.
    asset("CAR1", "2020-01-01", 50000, 1000, 21000, true, "2024-03-10", 35000);  // gain 5,000.00
    // NBV = 20,000 - 15,000 = 5,000. Sold for 3,000, that gives -2,000.
    asset("CAR2", "2021-01-01", 20000, 0, 15000, true, "2024-03-20", 3000);      // loss 2,000.00
    asset("CAR3", "2024-03-05", 8000, 0, 100, false, "2024-03-15", 0);          // not disposed
    asset("CAR4", "2019-01-01", 9000, 0, 9000, true, "2024-02-10", 500);         // sold before the period
    auto f = open(4001054);
    f->datStarting->setDate(QDate(2024, 3, 1));
    f->datEnding->setDate(QDate(2024, 3, 31));
    f->cmdOKClick();
    EXPECT_EQ(column("dbtAssetcode"), QStringList({"CAR1", "CAR2"}));
    EXPECT_EQ(column("dbtDispnbv"), QStringList({"30,000.00", "5,000.00"}));
    EXPECT_EQ(column("dbtGainloss"), QStringList({"5,000.00", "-2,000.00"}));
    EXPECT_EQ(title(), "Gain/Loss On Disposal Of Assets For Codes Beginning To End And Disposal Dates From 01/03/2024 To 31/03/2024");
    f->reject();

    // The asset list selects by purchase date.
    f = open(4001050);
    f->chkSummary->setChecked(true);
    f->datStarting->setDate(QDate(2024, 3, 1));
    f->datEnding->setDate(QDate(2024, 3, 31));
    f->cmdOKClick();
    EXPECT_EQ(column("dbtCode"), QStringList({"CAR3"}));
    // CAR3 is the only asset bought in March. Its NBV is 8,000 - 100 = 7,900. Its sold date is
    // ignored because it is not disposed.
    EXPECT_EQ(column("dbtNbv"), QStringList({"7,900.00"}));
    EXPECT_EQ(title(), "Summary Asset List From Codes Beginning To End And Purchase Dates From 01/03/2024 To 31/03/2024");
    f->reject();
}

// The asset transaction list takes only GL transactions with an asset line, and takes them as they
// stood when the dialog opened.
TEST_F(Lists, AssetTransactionListTakesTheManagersTransactions)
{
    // A scratch name is set before opening, and the test expects the dialog to adopt it as
    // ReportWorkTable.
    Settings[slot::ScratchName1 + 8] = QStringLiteral("nc0009.dat");
    sql("insert into glac (glcode, glname, gltype) values ('1500', 'Motor Vehicle', 'BS')");
    sql("insert into asset (code, sname) values ('CAR1', 'Car')");
    sql("insert into atrntype (code, name) values ('DEPN', 'Depreciation')");
    // Each transaction gets one debit line of 250 on account 1500. farecno and fatrnrecno point at
    // CAR1 and DEPN only when asset is true, and are 0 otherwise. scalar runs at call time, so the
    // records must already exist.
    const auto tran = [this](int rec, const char* no, bool asset) {
        sql("insert into gltran (record, tranno, trandate, batchrecno) values (:r, :n, '2024-03-10', 1)", {{"r", rec}, {"n", no}});
        sql("insert into gltran2 (gltranrecno, glrecno, debit, credit, farecno, fatrnrecno) values (:r, "
            "(select record from glac where glcode='1500'), 250, 0, :a, :t)",
            {{"r", rec}, {"a", asset ? scalar("select record from asset where code='CAR1'") : QVariant(0)},
             {"t", asset ? scalar("select record from atrntype where code='DEPN'") : QVariant(0)}});
    };
    tran(1, "JV1", true);
    tran(2, "JV2", false);  // no asset line: not the manager's
    tran(3, "JV3", true);
    auto f = open(2004320);
    EXPECT_EQ(Settings[slot::ReportWorkTable].toString(), "nc0009.dat");
    // A transaction added after the dialog opened is not in its list.
    tran(4, "JV4", true);
    f->edtStarting->setText("JV1");
    f->edtEnding->setText("JV4");
    f->datStarting->setDate(QDate(2024, 3, 1));
    f->datEnding->setDate(QDate(2024, 3, 31));
    f->cmdOKClick();
    // JV2 has no asset link, and JV4 came after opening, so only JV1 and JV3 print, although the
    // range runs to JV4.
    EXPECT_EQ(column("dbtGTranno"), QStringList({"JV1", "JV3"}));
    EXPECT_EQ(title(), "Asset Transaction List From Transaction Nos. JV1 To JV4 And Dates 01/03/2024 To 31/03/2024");
    f->reject();
}

// The debtor fields start from the preferences' codes, and the report follows their order (XYZ,
// then ABC) rather than alphabetical order.
TEST_F(Lists, DebtorAndStockFollowsTheCodesEntered)
{
    sql("update prefer set arpcode1='XYZ', arpcode2='ABC'");
    auto f = open(4001205);
    EXPECT_EQ(f->edtArpcode[0]->text(), "XYZ");
    f->cmdOKClick();
    EXPECT_EQ(column("dbtGArpcode"), QStringList({"XYZ", "ABC"}));
    f->edtArpcode[0]->setText("NONE");
    // Validating a code that does not exist marks the field through its tooltip.
    f->checkArpcode(0);
    EXPECT_EQ(f->edtArpcode[0]->toolTip(), "Code is not valid");
    // After reset, no valid debtor code is left, and OK is disabled.
    f->cmdResetClick();
    EXPECT_EQ(f->edtArpcode[0]->toolTip(), "No valid debtor codes present");
    EXPECT_FALSE(f->cmdOK->isEnabled());
    f->reject();
    // Closing with an invalid field leaves the preferences' codes alone.
    EXPECT_EQ(scalar("select arpcode1 from prefer").toString(), "XYZ");
}

// Typed range text is matched as a literal code, so a quote with a comment marker and LIKE
// wildcards find no debtor. The dialog reports no data and returns to Ready.
TEST_F(Lists, RangeTextIsOnlyAValue)
{
    for (const char* typed : {"' or 1=1 --", "%", "_"}) {
        SCOPED_TRACE(std::string(typed));
        auto f = open(4000050);
        f->edtStarting->setText(typed);
        f->edtEnding->setText(typed);
        // Clearing the prompter makes back() this run's message. ASSERT stops the test if nothing
        // was shown at all.
        prompter_.clear();
        f->cmdOKClick();
        ASSERT_FALSE(prompter_.records().isEmpty());
        EXPECT_EQ(prompter_.records().back().message.text, "No data available within criteria selected");
        EXPECT_EQ(f->staStatus->text(), "Ready");
        f->reject();
    }
    // With empty fields, the same list prints both debtors, which shows the empty result above
    // came from the typed text.
    auto f = open(4000050);
    f->cmdOKClick();
    EXPECT_EQ(column("dbtArpcode"), QStringList({"ABC", "XYZ"}));
    EXPECT_EQ(title(), "Debtor List From Codes Beginning To End");
    f->reject();
}

// The title of each list, its order and its message for no data, for
// lists that share the routine that builds them.
TEST_F(Lists, EachListHasItsOwnTitleAndMessage)
{
    struct Case {
        int tag;
        const char* start;
        bool byDate;
        const char* str1;
        const char* str2;    // nullptr: not looked at
        const char* noData;  // nullptr: not looked at
    };
    const Case cases[] = {
        {mod::PrintDebtorsCreditNoteList, "CN1", false,
         "Summary Debtors' C/Note List For C/Note Numbers CN1 To End (Ordered By C/Notes)", nullptr, nullptr},
        {mod::PrintCreditorsDebitNoteList, "", true,
         "Summary Creditors' D/Note List For Dates 01/02/2024 To 29/02/2024 (Ordered By Dates)", nullptr, nullptr},
        {mod::PrintQuotationList, "Q1", false,
         "Quotation List - Nos. Q1 To End, Salesmen Beginning To End, Dates 01/02/2024 To 29/02/2024 (Ord. By Nos.)",
         nullptr, nullptr},
        {mod::PrintPurchaseOrderList, "", true,
         "Purchase Order List For PO Numbers Beginning To End And Dates 01/02/2024 To 29/02/2024 (Ordered By Dates)",
         nullptr, nullptr},
        {mod::ListStockAdjustments, "", false,
         "Stock Adjustment List For Dates From 01/02/2024 To 29/02/2024 (Ordered By Tran. Number)", nullptr, nullptr},
        {mod::ListGLTransactions, "JV1", true,
         "GL Transaction List From Tran. Number JV1 To End And Dates From 01/02/2024 To 29/02/2024 (Ordered By Date)",
         nullptr, nullptr},
        {mod::PrintDebtorsConsignmentStatusList, "", false,
         "Consignment Delivery List For Dates 01/02/2024 To 29/02/2024 (Ordered By Consignments)", nullptr, nullptr},
        {mod::ListCreditorsConsignmentReturns, "", true, "Creditors' Consignment Return List",
         "From Tran. Number Beginning To End And Dates From 01/02/2024 To 29/02/2024 (Ordered By Date)", nullptr},
        {mod::PrintBinLabels, "", false, "Bin Labels From Codes Beginning To End", nullptr, nullptr},
        {mod::PrintEmployeeList, "", false, "Employee List From Codes Beginning To End", nullptr,
         "No data available within criteria requested"},
        {mod::PrintValidationErrorList, "", false, "Validation Error List", nullptr, "No validation errors found"},
        {mod::PrintListOfImportedGIData, "", false, "List Of Imported General Insurance Data", nullptr,
         "No imported data available"},
    };
    // A start number is typed, or dates are set, only where that field is shown for the list.
    // February 2024 ends on the 29th.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tag);
        auto f = open(k.tag);
        if (f->edtStarting->isVisibleTo(f.get())) f->edtStarting->setText(k.start);
        if (f->datStarting->isVisibleTo(f.get())) {
            f->datStarting->setDate(QDate(2024, 2, 1));
            f->datEnding->setDate(QDate(2024, 2, 29));
        }
        // A click toggles the order to by-date, as the expected titles for those cases show.
        if (k.byDate) f->chkBydate->click();
        prompter_.clear();
        f->cmdOKClick();
        // The headings are read once after the run. str2 and the no-data message are checked only
        // where the case gives them.
        const ReportHeadings h = CurrentReportHeadings();
        EXPECT_EQ(h.str1, QString::fromLatin1(k.str1));
        if (k.str2) {
            EXPECT_EQ(h.str2, QString::fromLatin1(k.str2));
        }
        if (k.noData) {
            ASSERT_FALSE(prompter_.records().isEmpty());
            EXPECT_EQ(prompter_.records().back().message.text, QString::fromLatin1(k.noData));
        }
        f->reject();
    }
}

TEST_F(Lists, StockListsSelectTheirItems)
{
    struct Case {
        int tag;
        QStringList codes;
    };
    // Each stock list tag expects its own selection of codes, all printed by dbtCode in code
    // order.
    const Case cases[] = {{4000055, {"INK", "PAD", "PEN"}}, {4001105, {"PEN"}}, {4001110, {"INK"}}, {4001125, {"INK", "PAD", "PEN"}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tag);
        auto f = open(k.tag);
        f->cmdOKClick();
        EXPECT_EQ(column("dbtCode"), k.codes);
        f->reject();
    }
}

// A statement of consignment sales prints its lines by receipt number, then code, and marks only
// the statements printed in range as printed.
TEST_F(Lists, CreditorsStatementOfSalesPrintsInOrderAndIsMarked)
{
    sql("insert into apdata (arpcode, arpname) values ('SUP', 'Supplier One')");
    // R002 gets record 1 and R001 record 2, both on the same date, so the printed order must come
    // from the receipt number.
    sql("insert into csncrct (record, tranno, date, arprecno, cancelled) values (1, 'R002', '2024-03-01', (select record from apdata where arpcode='SUP'), False)");
    sql("insert into csncrct (record, tranno, date, arprecno, cancelled) values (2, 'R001', '2024-03-01', (select record from apdata where arpcode='SUP'), False)");
    sql("insert into csncsal (record, tranno, date, arprecno, cancelled, printed) values (1, 'S001', '2024-03-20', (select record from apdata where arpcode='SUP'), False, False)");
    // Every line belongs to sale record 1 (S001). csn picks the receipt: 1 is R002, 2 is R001.
    auto line = [&](int csn, const char* code, double qty) {
        sql("insert into csncsal2 (salerecno, stkrecno, csnrecno, qty, maindesc, invno) values (1, (select record from stokdat where code=:c), :r, :q, :c, 'INV001')",
            {{"c", code}, {"r", csn}, {"q", qty}});
    };
    line(1, "PEN", 2);
    line(2, "PEN", 1);
    line(2, "INK", 3);
    // S002 has no lines and lies outside S001 to S001, so its printed flag must stay false.
    sql("insert into csncsal (record, tranno, date, arprecno, cancelled, printed) values (2, 'S002', '2024-03-21', (select record from apdata where arpcode='SUP'), False, False)");
    Settings[slot::BatchesOn] = false;
    auto f = open(2000240);
    f->edtStarting->setText("S001");
    f->edtEnding->setText("S001");
    // printFromPreview_ is set before the run. S001's printed flag is then expected to be true.
    printFromPreview_ = true;
    f->cmdOKClick();
    EXPECT_EQ(column("dbtLCsnno"), QStringList({"R001", "R001", "R002"}));
    EXPECT_EQ(column("dbtLCode"), QStringList({"INK", "PEN", "PEN"}));
    // Each line names the invoice that sold the goods; a statement of
    // returns has none, and no column for it.
    EXPECT_EQ(column("dbtLInvno"), QStringList({"INV001", "INV001", "INV001"}));
    // The invoice column's label prints once, as one text.
    EXPECT_EQ(column("lblLInvno"), QStringList({"Invoice No."}));
    EXPECT_EQ(scalar("select printed from csncsal where tranno='S001'").toBool(), true);
    EXPECT_EQ(scalar("select printed from csncsal where tranno='S002'").toBool(), false);
    f->reject();

    sql("insert into csncret (record, tranno, date, arprecno, cancelled, printed) values (1, 'CR001', '2024-03-22', (select record from apdata where arpcode='SUP'), False, False)");
    // The returns line refers to receipt record 1, so R002 prints, with no invoice number and no
    // invoice column label.
    sql("insert into csncret2 (salerecno, stkrecno, csnrecno, qty, maindesc) values (1, (select record from stokdat where code='PEN'), 1, 1, 'PEN')");
    auto r = open(2000340);
    r->edtStarting->setText("CR001");
    r->edtEnding->setText("CR001");
    r->cmdOKClick();
    EXPECT_EQ(column("dbtLCsnno"), QStringList({"R002"}));
    EXPECT_EQ(column("dbtLInvno"), QStringList());
    EXPECT_EQ(column("lblLInvno"), QStringList());
    r->reject();
}

// Issues reduce the batch with the earliest expiry first. The remaining stock is then reported per
// expiry date.
TEST_F(Lists, StockExpiryTakesIssuesFromTheEarliestExpiry)
{
    // A null expiry becomes an empty QVariant, so the issue row has no expiry date.
    auto move = [&](const char* date, double qty, bool in, const char* expdate) {
        sql("insert into stokmove (stkrecno, trandate, qty, isin, expdate, trantype) values "
            "((select record from stokdat where code='INK'), :d, :q, :i, :e, 'X')",
            {{"d", date}, {"q", qty}, {"i", in}, {"e", expdate ? QVariant(QString(expdate)) : QVariant()}});
    };
    // Stock comes in as 5 expiring 30/06 and 10 expiring 31/05. The issue of 12 uses all 10 from
    // 31/05 and 2 from 30/06, leaving 3 at 30/06.
    move("2024-01-05", 5, true, "2024-06-30");
    move("2024-01-02", 10, true, "2024-05-31");
    move("2024-02-01", 12, false, nullptr);
    auto f = open(4001130);
    // Only an as-at date is offered. The start date is hidden.
    EXPECT_FALSE(f->datStarting->isVisibleTo(f.get()));
    f->datEnding->setDate(QDate(2024, 12, 31));
    f->cmdOKClick();
    EXPECT_EQ(column("dbtExpdate"), QStringList({"30/06/2024"}));
    EXPECT_EQ(column("dbtQty"), QStringList({"3.00"}));
    EXPECT_EQ(title(), "Stock Expiry Report For Expiry Dates As At 31/12/2024");
    f->reject();
}

TEST_F(Lists, PriceTableGroupsByTheChosenOrder)
{
    sql("insert into price (arprecno, stkrecno, arpsprecno, startdate, enddate, price) values ((select record from ardata where arpcode='ABC'), "
        "(select record from stokdat where code='PEN'), (select record from sp where code='S1'), '2024-01-01', '2024-12-31', 1.80)");
    sql("insert into price (arprecno, stkrecno, arpsprecno, startdate, enddate, price) values ((select record from ardata where arpcode='ABC'), "
        "(select record from stokdat where code='INK'), (select record from sp where code='S1'), '2025-01-01', '2025-12-31', 9.00)");
    auto f = open(4000045);
    // The second order option groups by stock code, which the headings below confirm.
    f->rdbOrder[1]->setChecked(true);
    f->datStarting->setDate(QDate(2024, 3, 1));
    f->datEnding->setDate(QDate(2024, 3, 31));
    f->cmdOKClick();
    // The dates filter prices by validity. They do not appear in the title.
    EXPECT_EQ(column("dbtGGrpcode"), QStringList{"PEN"});  // the 2025 price is outside the dates
    EXPECT_EQ(column("dbtSubsubgrpcode"), QStringList{"S1"});
    EXPECT_EQ(title(), "Price Table List By Stock Codes: Beginning To End, Debtor Codes: Beginning To End, Salesmen Codes: Beginning To End");
    EXPECT_EQ(CurrentReportHeadings().sstr[1], "Stock Code");
    EXPECT_EQ(CurrentReportHeadings().sstr[7], "salesman");
    EXPECT_EQ(CurrentReportHeadings().sstr[8], "debtor");
    f->reject();
}

// The status list leaves out consignments whose delivered quantity is fully sold or returned,
// unless chkTaxformat is unchecked.
TEST_F(Lists, ConsignmentStatusOmitsCompletedDeliveries)
{
    // C1: 10 delivered, 6 sold (invoiced), 4 returned: complete. C2: 5 delivered, 2 sold.
    sql("insert into consign (record, invno, date, arprecno, cancelled) values (1, 'C1', '2024-03-01', (select record from ardata where arpcode='ABC'), False)");
    sql("insert into consign (record, invno, date, arprecno, cancelled) values (2, 'C2', '2024-03-02', (select record from ardata where arpcode='ABC'), False)");
    sql("insert into consign2 (salerecno, stkrecno, maindesc, qty) values (1, (select record from stokdat where code='PEN'), 'Pen', 10)");
    sql("insert into consign2 (salerecno, stkrecno, maindesc, qty) values (2, (select record from stokdat where code='INK'), 'Ink', 5)");
    // The sale lines point at consignments through csnrecno: 6 PEN against C1, 2 INK against C2.
    sql("insert into csnsale (record, tranno, date, arprecno, cancelled, invrecno) values (1, 'S1', '2024-03-10', (select record from ardata where arpcode='ABC'), False, 1)");
    sql("insert into csnsale2 (salerecno, stkrecno, maindesc, qty, csnrecno) values (1, (select record from stokdat where code='PEN'), 'Pen', 6, 1)");
    sql("insert into csnsale2 (salerecno, stkrecno, maindesc, qty, csnrecno) values (1, (select record from stokdat where code='INK'), 'Ink', 2, 2)");
    sql("insert into csnretn (record, tranno, date, arprecno, cancelled) values (1, 'R1', '2024-03-12', (select record from ardata where arpcode='ABC'), False)");
    // With 6 sold and 4 returned, C1 has 10 - 6 - 4 = 0 outstanding, so it drops out of the first
    // run.
    sql("insert into csnretn2 (salerecno, stkrecno, maindesc, qty, csnrecno) values (1, (select record from stokdat where code='PEN'), 'Pen', 4, 1)");
    auto f = open(1002275);
    f->cmdOKClick();
    EXPECT_EQ(column("dbtDocno"), QStringList{"C2"});
    EXPECT_EQ(column("dbtQtysold"), QStringList{"2.00"});
    // Unchecked, the list shows every consignment, including the completed C1.
    f->chkTaxformat->setChecked(false);
    f->cmdOKClick();
    EXPECT_EQ(column("dbtDocno"), QStringList({"C1", "C2"}));
    EXPECT_EQ(CurrentReportHeadings().str2,
              "For Debtor Codes From Beginning To End And Stock Codes From Beginning To End");
    f->reject();
}
