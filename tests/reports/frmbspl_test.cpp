// The statement dialog: its defaults and checks, the remembered choices, the
// layouts and their templates, and a statement printed through the devices.

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "platform/report/designer.h"
#include "platform/report/devices.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "reports/forms/frmbspl.h"
#include "services/companydata.h"
#include "services/reportcontrol.h"
#include "tests/support/companyfixture.h"
#include "tests/support/golden.h"
#include "tests/support/shots.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Fiscal year from April 2023 to March 2024, with the program date 14 March 2024. Capital and the
// van are posted in 2022, before that year, and Sales 2,500 in March 2024. Service Income has no
// postings, and the van is linked to its depreciation account.
class BsplWindow : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        if (scalar("select count(*) from pragma_table_info('glac') where name='bsplcol1'").toInt() == 0)
            sql("alter table glac add column bsplcol1 decimal(12,2) default 0.00; alter table glac add column bsplcol2 decimal(12,2) default 0.00");
        for (int s = 0; s < 4; ++s) Settings[slot::ScratchName1 + s] = QStringLiteral("nc011%1.dat").arg(s);
        // The templates are copied into the company folder, which is where the dialog looks for
        // them.
        for (const char* f : {"repBspl.rtm", "repBspl2.rtm"})
            QFile::copy(QStringLiteral(LEDGRO_SOURCE_DIR "/templates/") + f, DataDir + QLatin1Char('/') + f);
        Settings[slot::CompanyFolder] = DataDir;
        sql("insert into mnpsmain (name, realname, modules) values ('ADMIN', 'Admin User', '')");
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        CurrentUserName = QStringLiteral("ADMIN");
        Settings[slot::LogUser] = true;
        if (scalar("select count(*) from prefer").toInt() == 0) sql("insert into prefer (fiscalmonth1) values (4)");
        // Resets the remembered title, grouping and capitals choices, so each test starts from the
        // same defaults.
        sql("update prefer set fiscalmonth1=4, currentyear=2023, key4rep=0, grppl=False, grpbs=False, capsbs=False, pltitle=''");
        ProgramDate = QDate(2024, 3, 14);
        account("VAN", "Van", "BS", "FA", 1);
        account("VANDEP", "Van Depreciation", "BS", "AD", 1);
        // fadepnrecno links the fixed asset to its accumulated depreciation account; accounts
        // added through account() start unlinked with 0.
        sql("update glac set fadepnrecno=(select record from glac where glcode='VANDEP') where glcode='VAN'");
        account("BANK", "Bank", "BS", "CA", 1);
        account("CAP", "Capital", "BS", "SF", 1);
        account("RE", "Retained", "RE", "SF", 2);
        account("SALES", "Sales", "PL", "IN", 1);
        account("SVC", "Service Income", "PL", "IN", 2);
        post("CAP", "2022-05-01", 0, 10000), post("BANK", "2022-05-01", 10000, 0);
        post("VAN", "2022-06-01", 6000, 0), post("BANK", "2022-06-01", 0, 6000);
        post("SALES", "2024-03-10", 0, 2500), post("BANK", "2024-03-10", 2500, 0);
        // A preview prints the report to a text device and keeps the dump in previewed_, instead
        // of showing a window.
        report::setPreviewer([this](report::Report& r) {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            report::TextDevice device(out);
            r.printTo(device);
            previewed_ << QString::fromUtf8(out.data());
        });
    }
    void TearDown() override
    {
        report::setPreviewer(nullptr);
        CompanyFixture::TearDown();
    }
    void account(const char* code, const char* name, const char* type, const char* cat, int order)
    {
        sql("insert into glac (glcode, glname, gltype, fincategory, finorder, fadepnrecno) values (:c, :n, :t, :f, :o, 0)",
            {{"c", code}, {"n", name}, {"t", type}, {"f", cat}, {"o", order}});
    }
    void post(const char* code, const char* date, double debit, double credit)
    {
        // Dates are given in ISO form and stored as QDate values.
        sql("insert into gledger (glrecno, trandate, debit, credit) values ((select record from glac where glcode=:c), :d, :dr, :cr)",
            {{"c", code}, {"d", QDate::fromString(date, Qt::ISODate)}, {"dr", debit}, {"cr", credit}});
    }
    // The report-control row the last run handed its template.
    QVariant control(const char* report, const char* field)
    {
        // Gives the field only when the last run's headings belong to the named report; otherwise
        // it gives an invalid QVariant, so a check against another report's run fails.
        const QVariantMap row = ReportControlRow(CurrentReportHeadings());
        return row.value("reportname").toString() == QLatin1String(report) ? row.value(field) : QVariant();
    }
    QStringList previewed_;
};

QString pdfText(const QString& pdf)
{
    // Uses the pdftotext tool with layout kept, writing to standard output ("-"). Without the tool
    // the text is empty.
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    text.waitForFinished(-1);
    return QString::fromUtf8(text.readAllStandardOutput());
}

// The dump with the printing day and time left out, for golden files.
QString withoutClock(const QString& dump)
{
    // Field 2 of a dump line names the element. For sysDate and sysTime, everything after the
    // first six fields is replaced with "<name>", so the golden file does not change with the
    // clock.
    QStringList lines = dump.split('\n');
    for (QString& l : lines) {
        const QString name = l.section('|', 2, 2);
        if (name == "sysDate" || name == "sysTime") l = l.section('|', 0, 5) + "|<" + name + ">";
    }
    return lines.join('\n');
}

}  // namespace

TEST_F(BsplWindow, BalanceSheetDefaultsLayoutsAndDevices)
{
    TfrmBspl form(4001025);
    form.show();
    // Without a remembered month: the end of the program date's month.
    EXPECT_EQ(form.datDate->date(), QDate(2024, 3, 31));
    EXPECT_EQ(form.windowTitle(), "Print Balance Sheet");
    EXPECT_FALSE(form.chkCyly->isVisible());
    EXPECT_FALSE(form.edtPltitle->isVisible());
    EXPECT_TRUE(form.chkCaps->isVisible());
    EXPECT_FALSE(form.cmdFormat->isVisible());
    EXPECT_EQ(form.grpOutput->title(), "Output Options (REPBSPL.RTM)");
    EXPECT_TRUE(form.edtFilename->text().endsWith("/BS.PDF"));
    // The twelve-month label shows where the fiscal year starts, 1 April 2023.
    EXPECT_EQ(form.lbl12monthfrom->text(), "From 01/04/2023");

    form.cmdOKClick();
    ASSERT_EQ(previewed_.size(), 1) << prompter_.messages().join(";").toStdString();
    EXPECT_TRUE(previewed_[0].contains("REPRESENTED BY:-"));
    EXPECT_TRUE(previewed_[0].contains("BALANCE SHEET"));
    // The balance sheet date is headed in capitals.
    EXPECT_EQ(control("bs", "str2").toString(), "AS AT 31 MARCH 2024");
    EXPECT_TRUE(control("bs", "bool1").toBool());
    EXPECT_TRUE(control("bs", "bool2").toBool());
    // Each print logs the month ended in userlog.
    EXPECT_EQ(scalar("select count(*) from userlog where remarks='Month Ended: 31/03/2024, SCR'").toInt(), 1);
    testsupport::saveShot(&form, "frmbspl.png");

    // Twelve months: the second template and the month headings after "O/B".
    form.chk12month->setChecked(true);
    form.chk12monthClick();
    EXPECT_EQ(form.templateName(), "repBspl2.rtm");
    EXPECT_TRUE(form.chkCumulate->isEnabled());
    EXPECT_EQ(form.grpOutput->title(), "Output Options (REPBSPL2.RTM)");
    form.cmdOKClick();
    ASSERT_EQ(previewed_.size(), 2);
    // sstr1 holds "O/B" and sstr2 to sstr13 the twelve months, April 2023 to March 2024.
    EXPECT_EQ(control("bs12", "sstr1").toString(), "O/B");
    EXPECT_EQ(control("bs12", "sstr2").toString(), "Apr 2023");
    EXPECT_EQ(control("bs12", "sstr13").toString(), "Mar 2024");
    form.chk12month->setChecked(false);
    form.chk12monthClick();
    EXPECT_EQ(form.templateName(), "repBspl.rtm");

    // To a file: a typed name keeps its case and gets ".pdf", and an
    // existing file is overwritten only on Yes.
    form.rdbFile->click();
    form.edtFilename->setText(QDir(DataDir).filePath("balance"));
    // On leaving the field, ".pdf" is appended to the typed name.
    form.edtFilenameExit();
    const QString pdf = form.edtFilename->text();
    EXPECT_TRUE(pdf.endsWith("/balance.pdf")) << pdf.toStdString();
    // A name left blank is the default name in the company folder, which
    // keeps its case.
    form.edtFilename->clear();
    form.edtFilenameExit();
    EXPECT_EQ(form.edtFilename->text(), DataDir + "/BS.PDF");
    form.edtFilename->setText(pdf);
    form.edtFilenameExit();
    form.cmdOKClick();
    ASSERT_TRUE(QFile::exists(pdf));
    const QDateTime written = QFileInfo(pdf).lastModified();
    // On No the existing file stays and nothing is previewed; the file's time shows it was not
    // written again.
    prompter_.answer(ui::Button::No);
    form.cmdOKClick();
    EXPECT_TRUE(prompter_.messages().contains("File name " + pdf + " exists. Do you wish to overwrite?"));
    EXPECT_EQ(previewed_.size(), 2);
    EXPECT_EQ(QFileInfo(pdf).lastModified(), written);
    // Renders page 1 as a picture for a person to look at; the result is not checked.
    QProcess::execute("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", pdf, QDir::current().filePath("frmbspl-page")});
    form.close();
}

TEST_F(BsplWindow, ChecksStopThePrint)
{
    TfrmBspl form(4001025);
    form.show();
    // Fiscal year from April 2023: the 24th month ends 31/03/2025.
    form.datDate->setDate(QDate(2025, 4, 3));
    form.datDateExit();
    EXPECT_EQ(form.datDate->date(), QDate(2025, 4, 30));
    EXPECT_EQ(form.datDate->toolTip(), "Date cannot be later than 31/03/2025");
    EXPECT_FALSE(form.cmdOK->isEnabled());
    form.datDate->setDate(QDate(2025, 3, 1));
    form.datDateExit();
    EXPECT_TRUE(form.cmdOK->isEnabled());
    EXPECT_TRUE(form.datDate->toolTip().isEmpty());

    form.edtFilename->setText("");
    form.edtFilenameExit();
    EXPECT_TRUE(form.edtFilename->text().endsWith("/BS.PDF"));
    // The quotes are stripped and the name is resolved against the data folder, then cleaned.
    form.edtFilename->setText("\"c:/out/x.xls\"");
    form.edtFilenameExit();
    EXPECT_EQ(form.edtFilename->text(), QDir::cleanPath(QDir(DataDir).absoluteFilePath("c:/out/x.xls")));

    // An unlinked depreciation account: the run stops, then the warning
    // naming the account to link.
    sql("update glac set fadepnrecno=0 where glcode='VAN'");
    form.cmdOKClick();
    EXPECT_TRUE(previewed_.isEmpty());
    EXPECT_EQ(prompter_.messages(),
              QStringList{"One or more accumulated depreciation codes are not linked to fixed assets:\n"
                          "VANDEP - Van Depreciation"});
    prompter_.clear();
    // Two fixed assets on one depreciation account name that account.
    sql("update glac set fadepnrecno=(select record from glac where glcode='VANDEP') where glcode='VAN'");
    account("CAR", "Car", "BS", "FA", 1);
    sql("update glac set fadepnrecno=(select record from glac where glcode='VANDEP') where glcode='CAR'");
    form.cmdOKClick();
    EXPECT_EQ(prompter_.messages(),
              QStringList{"Two or more accumulated depreciation codes are linked to the same fixed asset:\n"
                          "VANDEP - Van Depreciation"});
    prompter_.clear();
    sql("delete from glac where glcode='CAR'");
    // No RE account: stopped before any column is written.
    sql("update glac set gltype='BS' where glcode='RE'");
    // Zeroing the column first makes any value the run writes show up.
    sql("update glac set bsplcol1=0");
    form.cmdOKClick();
    EXPECT_EQ(prompter_.messages(), QStringList{"There is no RE type GL code available"});
    EXPECT_EQ(scalar("select count(*) from glac where bsplcol1<>0").toInt(), 0);
    // A stopped run logs no print.
    EXPECT_EQ(scalar("select count(*) from userlog where action='PRINT'").toInt(), 0);
    form.close();
}

TEST_F(BsplWindow, ProfitAndLossZeroLinesAndRememberedChoices)
{
    {
        TfrmBspl form(4001020);
        form.show();
        EXPECT_EQ(form.edtPltitle->text(), "PROFIT AND LOSS ACCOUNT");
        // The title is remembered in the preferences' pltitle: no longer.
        EXPECT_EQ(form.edtPltitle->maxLength(), 50);
        EXPECT_FALSE(form.chkCumulate->isVisible());
        EXPECT_FALSE(form.chkCaps->isVisible());
        EXPECT_FALSE(form.spnMonths->isEnabled());
        form.chkCyly->setChecked(true);
        // Ticking the option enables the months spinner.
        form.chkCylyClick();
        EXPECT_TRUE(form.spnMonths->isEnabled());
        EXPECT_EQ(form.lblCylyfrom->text(), "From 01/10/2023");
        form.chkCurryear->setChecked(true);
        form.chkCurryearClick();
        // Ticking "current year only" unticks the other option, so the two are never on together.
        EXPECT_FALSE(form.chkCyly->isChecked());

        // A month without postings: nothing is left after the zero lines.
        form.datDate->setDate(QDate(2023, 4, 30));
        form.datDateExit();
        form.cmdOKClick();
        EXPECT_EQ(prompter_.messages(), QStringList{"No data available after processing"});
        EXPECT_TRUE(previewed_.isEmpty());
        // Without skipping the zero lines it prints all the same.
        form.chkSkipzero->setChecked(false);
        form.cmdOKClick();
        ASSERT_EQ(previewed_.size(), 1);
        // With "current year only", sstr1 is "ytdonly".
        EXPECT_EQ(control("pl", "sstr1").toString(), "ytdonly");

        form.datDate->setDate(QDate(2024, 3, 31));
        form.edtPltitle->setText("");
        form.edtPltitleExit();
        EXPECT_EQ(form.edtPltitle->toolTip(), "Report title cannot be blank");
        // A blank title disables OK until it is filled in.
        EXPECT_FALSE(form.cmdOK->isEnabled());
        // The apostrophe and ampersand check that the title is stored and printed as typed.
        form.edtPltitle->setText("JOHN'S P&L");
        form.edtPltitleExit();
        form.chkCurryear->setChecked(false);
        form.chkGrouping->setChecked(true);
        form.chkSkipzero->setChecked(true);
        form.cmdOKClick();
        ASSERT_EQ(previewed_.size(), 2);
        EXPECT_TRUE(previewed_[1].contains("JOHN'S P&L"));
        EXPECT_TRUE(previewed_[1].contains("2,500.00"));
        // Service Income has no postings and is skipped with the zero lines.
        EXPECT_FALSE(previewed_[1].contains("Service Income"));
        EXPECT_EQ(control("pl", "int1").toInt(), 12);
        testsupport::saveShot(&form, "frmbspl-pl.png");
        form.close();
    }
    // The title and grouping are stored in prefer and are shown again by the next dialog.
    EXPECT_EQ(scalar("select pltitle from prefer").toString(), "JOHN'S P&L");
    EXPECT_TRUE(scalar("select grppl from prefer").toBool());
    TfrmBspl again(4001020);
    again.show();
    EXPECT_EQ(again.datDate->date(), QDate(2024, 3, 31));
    EXPECT_EQ(again.edtPltitle->text(), "JOHN'S P&L");
    EXPECT_TRUE(again.chkGrouping->isChecked());
    again.close();
}

TEST_F(BsplWindow, MissingTemplateClosesTheDialog)
{
    QFile::remove(DataDir + "/repBspl2.rtm");
    TfrmBspl form(4001020);
    form.show();
    form.chk12month->setChecked(true);
    form.chk12monthClick();
    // The dialog closes after its message; processing events lets that close take effect.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(prompter_.messages().first().startsWith("Report file "));
}

TEST_F(BsplWindow, FormatOpensTheDesignerWithTheStatementsFields)
{
    sql("update mnpsmain set modules='_5000055_' where name='ADMIN'");
    dtaQry3->qryMnpsmain.close();
    FormatAccessGranted = true;
    QString templateFile;
    QStringList fields;
    bool reportControl = false;
    // The designer hook records the template's file name, which listed fields the main statement
    // pipeline's open query has, and whether a report-control pipeline exists.
    report::setDesignerWindow([&](report::Designer& d) {
        templateFile = QFileInfo(d.report()->templateFileName()).fileName();
        auto* main = dynamic_cast<report::QueryPipeline*>(d.report()->pipeline());
        if (main && main->name() == "pDbbspl" && main->query().active())
            for (const char* f : {"record", "col1", "col13", "coltotal", "required"})
                if (main->query().findField(f)) fields << f;
        reportControl = d.report()->pipelines().find("pDbrepctrl") != nullptr;
    });
    TfrmBspl form(4001025);
    form.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.cmdFormat->isVisibleTo(&form));
    form.cmdFormat->click();
    report::setDesignerWindow(nullptr);
    EXPECT_EQ(templateFile, "repBspl.rtm");
    EXPECT_EQ(fields, QStringList({"record", "col1", "col13", "coltotal", "required"}));
    EXPECT_TRUE(reportControl);
    // Opening the designer logs the template name in capitals.
    EXPECT_EQ(scalar("select remarks from userlog where action='FORMAT'").toString(), "REPBSPL.RTM");
    FormatAccessGranted = false;
}

TEST_F(BsplWindow, ColumnsAreHeadedAndWidePagesPrintWide)
{
    // Collects the text from field 6 onward, trimmed, of each dump line whose element, in field 2,
    // is the one named.
    auto items = [](const QString& text, const QString& element) {
        QStringList out;
        for (const QString& l : text.split('\n', Qt::SkipEmptyParts))
            if (l.section('|', 2, 2) == element) out << l.section('|', 6).trimmed();
        return out;
    };
    {
        TfrmBspl form(4001020);
        form.show();
        form.datDate->setDate(QDate(2024, 3, 31));
        form.datDateExit();
        form.cmdOKClick();
        // The month and the year to date, each under its heading.
        form.chkCurryear->setChecked(true);
        form.chkCurryearClick();
        form.cmdOKClick();
        // Twelve months to a PDF kept beside the test's pictures, to look at.
        form.chk12month->setChecked(true);
        form.chk12monthClick();
        form.rdbFile->click();
        // Any earlier PDF is removed first, so the run does not stop to ask about overwriting.
        QFile::remove(testsupport::shotPath("PL12.PDF"));
        form.edtFilename->setText(testsupport::shotPath("PL12.PDF"));
        form.edtFilenameExit();
        form.cmdOKClick();
        form.close();
    }
    // Each month under its own heading, and the year's total under "Total".
    const QString pl12 = pdfText(testsupport::shotPath("PL12.PDF"));
    EXPECT_TRUE(pl12.contains(QRegularExpression("Apr 2023 .* Mar 2024 +Total\\n"))) << pl12.toStdString();
    // Sales shows 0 for the eleven months before March, then 2,500 for March and 2,500 as the
    // total.
    EXPECT_TRUE(pl12.contains(QRegularExpression("Sales( +0){11} +2,500 +2,500\\n"))) << pl12.toStdString();
    // The twelve-month run went to a file, so only two runs were previewed.
    ASSERT_EQ(previewed_.size(), 2) << prompter_.messages().join(";").toStdString();
    EXPECT_EQ(items(previewed_[0], "lblPlMonth"), QStringList{"This Month"});
    EXPECT_EQ(items(previewed_[0], "lblPlYtd"), QStringList{"Year To Date"});
    // Under each heading the months the column holds: March, and the twelve
    // months of the year to date that end with it.
    EXPECT_EQ(items(previewed_[0], "dbtHeadCol4"), QStringList{"Mar 2024"});
    // The year-to-date column spans April 2023 to March 2024.
    EXPECT_EQ(items(previewed_[0], "dbtHeadCol5"), QStringList{"Apr 23 - Mar 24"});
    EXPECT_TRUE(testsupport::matchesGoldenFile(QStringLiteral("tests/reports/golden/pages_profitandloss.txt"), withoutClock(previewed_[0])));
    EXPECT_TRUE(items(previewed_[0], "dbtCol4").contains("2,500.00"));
    EXPECT_TRUE(items(previewed_[0], "dbtCol5").contains("2,500.00"));
    // "Curr. Year Only": the year-to-date column alone.
    EXPECT_TRUE(items(previewed_[1], "lblPlMonth").isEmpty());
    EXPECT_TRUE(items(previewed_[1], "dbtHeadCol4").isEmpty());
    EXPECT_EQ(items(previewed_[1], "dbtHeadCol5"), QStringList{"Apr 23 - Mar 24"});
    EXPECT_EQ(items(previewed_[1], "lblPlYtd"), QStringList{"Year To Date"});
    EXPECT_TRUE(items(previewed_[1], "dbtCol4").isEmpty());
    EXPECT_TRUE(items(previewed_[1], "dbtCol5").contains("2,500.00"));

    TfrmBspl bs(4001025);
    bs.show();
    bs.cmdOKClick();
    ASSERT_EQ(previewed_.size(), 3);
    for (const char* heading : {"lblBsCost", "lblBsDepn", "lblBsCurrent", "lblBsPrevious"})
        EXPECT_EQ(items(previewed_[2], heading).size(), 1) << heading;
    // The dates the balances stand at: the month ended and a year before.
    EXPECT_EQ(items(previewed_[2], "dbtHeadCol4"), QStringList{"31/03/2024"});
    // The previous column stands at 31/03/2023, a year before the month ended.
    EXPECT_EQ(items(previewed_[2], "dbtHeadCol5"), QStringList{"31/03/2023"});
    EXPECT_TRUE(testsupport::matchesGoldenFile(QStringLiteral("tests/reports/golden/pages_balancesheet.txt"), withoutClock(previewed_[2])));

    // Twelve months on landscape A4, every month and the total on the page.
    bs.chk12month->setChecked(true);
    bs.chk12monthClick();
    bs.rdbFile->click();
    const QString pdf = QDir(DataDir).filePath("BS12.PDF");
    bs.edtFilename->setText(pdf);
    bs.edtFilenameExit();
    bs.cmdOKClick();
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess info;
    info.start("pdfinfo", {pdf});
    info.waitForFinished(-1);
    const QString pdfInfo = QString::fromUtf8(info.readAllStandardOutput());
    // A4 is about 595 × 842 points; 84x wide by 595 high means landscape.
    EXPECT_TRUE(pdfInfo.contains(QRegularExpression("Page size:\\s+84[12][.0-9]* x 595"))) << pdfInfo.toStdString();
    const QString out = pdfText(pdf);
    EXPECT_TRUE(out.contains("O/B")) << out.toStdString();
    EXPECT_TRUE(out.contains("Mar 2024")) << out.toStdString();
    // The van's cost of 6,000 appears 13 times: in O/B and in each of the twelve months.
    EXPECT_TRUE(out.contains(QRegularExpression("Van( +6,000){13}\\n"))) << out.toStdString();
    bs.close();
}
