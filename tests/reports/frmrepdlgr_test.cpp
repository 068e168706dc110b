// The criteria dialog: its configuration on screen, its date checks, and
// the ledgers, ageing and statements it runs to the screen and to PDF.

#include "core/dtaqry.h"
#include "core/modulecodes.h"
#include "platform/db/query.h"
#include "platform/report/designer.h"
#include "reports/forms/frmrepdlgr.h"
#include "tests/reports/reportfixture.h"
#include "tests/support/shots.h"

#include "platform/ui/widgets/edits.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs the criteria dialog over a small debtors' ledger seeded in SetUp: ABC has invoices I1 (100,
// February) and I2 (50) with a receipt of 60 against I1, and XYZ has invoice I5 (100) and an
// unapplied receipt R5 of 30. Each test opens a dialog for a report tag through open, which shows
// it and lets pending events run. It then sets the dates, runs the report with cmdOKClick, and
// reads the fixture's lastText_, prompter_ and output files. column pulls one element's values out
// of lastText_, whose lines are pipe-separated with the element name in the third field and the
// value from the seventh field on.
class FrmRepdlgr : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // i runs from 3 to 7 and the number is i+10, so slots ScratchName1+3 to +7 get the names
        // nc0013.dat to nc0017.dat.
        for (int i = 3; i < 8; ++i) Settings[slot::ScratchName1 + i] = QStringLiteral("nc00%1.dat").arg(i + 10);
        ledger("ABC", "INV", "2024-02-10", "I1", "I1", 100);
        ledger("ABC", "INV", "2024-03-05", "I2", "I2", 50);
        ledger("ABC", "RCT", "2024-03-20", "I1", "R1", -60);
        ledger("XYZ", "INV", "2024-03-01", "I5", "I5", 100);
        ledger("XYZ", "RCT", "2024-03-20", "R5", "R5", -30);  // unapplied
    }
    // Inserts one arledger row for the debtor whose arpcode is party, with a blank ckoref and no
    // discount. Receipts carry a negative debit, and invref ties a receipt to the invoice it pays,
    // as R1 to I1.
    void ledger(const char* party, const char* type, const char* date, const char* invref, const char* ref, double debit)
    {
        sql("insert into arledger (arprecno, trantype, trandate, invref, ref, ckoref, debit, discamt) values "
            "((select record from ardata where arpcode=:p), :t, :d, :i, :r, '', :a, 0)",
            {{"p", party}, {"t", type}, {"d", date}, {"i", invref}, {"r", ref}, {"a", debit}});
    }
    // Returns the shown dialog, owned by the caller, after pending events have run.
    std::unique_ptr<TfrmRepdlgr> open(int tag)
    {
        auto f = std::make_unique<TfrmRepdlgr>(tag);
        f->show();
        QApplication::processEvents();
        return f;
    }
    // Keeps, in text order, each line whose third pipe field equals element and returns the text
    // from its seventh field on; for dbtTamt here that gives 40.00, 50.00, 100.00 and -30.00.
    QStringList column(const QString& element) const
    {
        QStringList out;
        for (const QString& l : lastText_.split('\n'))
            if (l.section('|', 2, 2) == element) out << l.section('|', 6);
        return out;
    }
};

}  // namespace

TEST_F(FrmRepdlgr, AgeingDialogShowsItsCriteria)
{
    auto f = open(4000075);
    EXPECT_EQ(f->windowTitle(), "Print Debtors' Ageing Report");
    EXPECT_EQ(f->chkZero->text(), "Separate Pa&ge For Each Code");
    // By days is on at first, and the unpaid option is checked even though it is hidden.
    EXPECT_TRUE(f->chkBydays->isChecked());
    EXPECT_FALSE(f->chkUnpaid->isVisibleTo(f.get()));
    EXPECT_TRUE(f->chkUnpaid->isChecked());
    EXPECT_EQ(f->grpOutput->title(), "Output Options (REPDAGED.RTM)");
    // Toggling By days switches the template named in the group title from REPDAGED.RTM to
    // REPDAGEM.RTM; the second click restores it before the screenshot and the run.
    f->chkBydays->click();
    EXPECT_EQ(f->grpOutput->title(), "Output Options (REPDAGEM.RTM)");
    f->chkBydays->click();
    testsupport::saveShot(f.get(), "frmrepdlgr_ageing.png");
    f->datStarting->setDate(QDate(2024, 3, 1));
    f->datEnding->setDate(QDate(2024, 3, 31));
    f->cmdOKClick();
    // One code row per debtor with ledger lines in the period, ABC before XYZ.
    EXPECT_EQ(column("dbtGArpcode"), QStringList({"ABC", "XYZ"}));
    // ABC: 40.00 brought forward (I1, 51 days) and I2 50.00; XYZ: I5 100.00 and the unapplied -30.00.
    EXPECT_EQ(column("dbtInvref"), QStringList({"*B/F*", "I2", "I5", "R5"}));
    EXPECT_EQ(column("dbtTamt"), QStringList({"40.00", "50.00", "100.00", "-30.00"}));
    EXPECT_EQ(f->staStatus->text(), "Ready");
    f->reject();
}

TEST_F(FrmRepdlgr, DateChecks)
{
    struct Case {
        int tag;
        const char* starting;
        const char* ending;
        bool leaveEnding;
        const char* hint;
    };
    // For 4001175 the dates must be whole months twelve apart: 01/01/2024 to 31/12/2024 passes,
    // while the same start to 31/01/2025 spans 13 months. 4000070 rejects a start after the end
    // and a blank start, and 4000075 accepts a start after the end.
    const Case cases[] = {
        {4001175, "01/01/2024", "31/12/2024", true, ""},
        {4001175, "01/01/2024", "31/01/2025", true, "The number of months between the starting and ending dates should be 12"},
        {4001175, "02/01/2024", "31/12/2024", false, "Date is not the first day of month"},
        {4001175, "01/01/2024", "30/12/2024", true, "Date is not the last day of month"},
        {4000070, "15/03/2024", "01/03/2024", false, "Starting date must be earlier than or equal to the ending date"},
        {4000070, "", "01/03/2024", false, "Date cannot be blank"},
        {4000075, "15/03/2024", "01/03/2024", false, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.hint) + " " + std::to_string(k.tag));
        auto f = open(k.tag);
        f->datStarting->setText(k.starting);
        f->datEnding->setText(k.ending);
        // leaveEnding selects the ending field for checkDate; the tooltip is read from the same
        // field.
        ui::DateEdit* field = k.leaveEnding ? f->datEnding : f->datStarting;
        f->checkDate(field);
        EXPECT_EQ(field->toolTip(), QString::fromUtf8(k.hint));
        // OK is enabled exactly when the expected hint is empty.
        EXPECT_EQ(f->cmdOK->isEnabled(), QString(k.hint).isEmpty());
        f->reject();
    }
}

TEST_F(FrmRepdlgr, RunsRewriteCopiesOfTheirOwnAndLeaveTheSharedQueries)
{
    // The creditors' ledger reads the creditors' tables from the debtors'
    // statement; every run rewrites its copy, never the data module's query.
    const struct {
        int tag;
        const char* reads;
    } cases[] = {{mod::PrintDebtorsLedger, "arledger"},
                 {mod::PrintCreditorsLedger, "apledger"},
                 {mod::PrintBFStatementOfAccounts, "arledger"},
                 {mod::PrintTrialBalance, "gledger"},
                 {mod::PrintChartOfAccounts, "glac"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.tag);
        // CriteriaConfigFor names the report's query and FindQuery looks it up in dtaQry; its text
        // is kept to compare after each step.
        db::Query* query = dtaQry->FindQuery(CriteriaConfigFor(k.tag)->reportQuery);
        ASSERT_NE(query, nullptr);
        const QString shared = query->sqlText();
        auto f = open(k.tag);
        // The dialog's ReportQuery is the shared object itself, and opening the dialog leaves its
        // text alone.
        EXPECT_EQ(f->ReportQuery, query);
        EXPECT_EQ(query->sqlText(), shared);
        f->datStarting->setDate(QDate(2024, 3, 1));
        f->datEnding->setDate(QDate(2024, 3, 31));
        // The pipeline holds its own query, whose text already names the report's table before any
        // run.
        auto* rows = dynamic_cast<report::QueryPipeline*>(f->RunReport.pipeline());
        ASSERT_NE(rows, nullptr);
        const QString configured = rows->query().sqlText();
        EXPECT_TRUE(configured.contains(k.reads)) << configured.toStdString();
        f->cmdOKClick();
        EXPECT_EQ(f->ReportQuery->sqlText(), shared);
        // After the run the shared query is closed and its text unchanged.
        EXPECT_FALSE(f->ReportQuery->active());
        // The next run starts from the configured text again.
        rows = dynamic_cast<report::QueryPipeline*>(f->RunReport.pipeline());
        ASSERT_NE(rows, nullptr);
        // The pipeline's query is a different object from the shared one.
        EXPECT_NE(&rows->query(), f->ReportQuery);
        EXPECT_EQ(rows->query().sqlText(), configured);
        f->reject();
        // Closing the dialog also leaves the shared text as it was.
        EXPECT_EQ(query->sqlText(), shared);
    }
}

TEST_F(FrmRepdlgr, TrialBalanceDatesAreRememberedPerUser)
{
    {
        auto f = open(4001010);
        f->datStarting->setDate(QDate(2024, 4, 1));
        f->datEnding->setDate(QDate(2025, 3, 31));
        f->reject();
    }
    auto f = open(4001010);
    // The second dialog shows the dates set in the first, so closing stored them.
    EXPECT_EQ(f->datStarting->date(), QDate(2024, 4, 1));
    EXPECT_EQ(f->datEnding->date(), QDate(2025, 3, 31));
    f->reject();
}

TEST_F(FrmRepdlgr, StatementToPdf)
{
    auto f = open(4000065);
    f->datStarting->setDate(QDate(2024, 3, 1));
    f->datEnding->setDate(QDate(2024, 3, 31));
    f->rdbFile->setChecked(true);
    // temp_ is the fixture's temporary folder.
    const QString pdf = temp_.path() + "/DSTMT.PDF";
    f->edtFilename->setText(pdf);
    f->cmdOKClick();
    ASSERT_TRUE(QFileInfo::exists(pdf)) << prompter_.messages().join("/").toStdString();
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    if (!text.waitForFinished(-1)) GTEST_SKIP() << "pdftotext not available";
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains("STATEMENT OF ACCOUNT"));
    EXPECT_TRUE(out.contains("ABC Trading"));
    EXPECT_TRUE(out.contains("XYZ Sdn Bhd"));
    EXPECT_TRUE(out.contains("70.00"));  // XYZ's 100.00 less its unapplied 30.00
    // Renders only page 1, at 60 dpi, into the working directory; the result is not checked.
    QProcess::execute("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", pdf, "statement_page"});
    f->reject();
}

TEST_F(FrmRepdlgr, MailedStatementsWithoutMailSetUpMakeTheirPdfs)
{
    // Email is turned on but not tested, and only ABC is marked to get its statement by email.
    sql("update prefer set emailyes=True, emailtested=False");
    sql("update ardata set arpstmtbyemail=True, arpemail='abc@example.test' where arpcode='ABC'");
    auto f = open(4000065);
    ASSERT_TRUE(f->chkSummary->isVisibleTo(f.get()));
    // Clicking chkSummary disables the output group, so no destination can be chosen for this run.
    f->chkSummary->click();
    EXPECT_FALSE(f->grpOutput->isEnabled());
    f->datStarting->setDate(QDate(2024, 3, 1));
    f->datEnding->setDate(QDate(2024, 3, 31));
    // The file name is the ending date followed by the debtor code.
    const QString pdf = DataDir + "/pdffiles/2024-03-31_ABC.pdf";
    // A second run must overwrite rather than add: the folder still holds exactly one file
    // afterwards.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Clearing first ensures the messages checked below come from this run only.
        prompter_.clear();
        f->cmdOKClick();
        // The run goes on after the click: until it has ended the dialog is
        // disabled and neither the close box nor Close ends it.
        ASSERT_TRUE(f->running());
        EXPECT_FALSE(f->isEnabled());
        f->close();
        f->reject();
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(prompter_.messages().isEmpty()) << "the run's messages come as it goes";
        // Blocks until the run has ended; only then are its file and messages checked.
        f->waitForRun();
        EXPECT_FALSE(f->running());
        EXPECT_TRUE(QFileInfo::exists(pdf));
        EXPECT_EQ(QDir(DataDir + "/pdffiles").entryList(QDir::Files).size(), 1);
        ASSERT_FALSE(prompter_.messages().isEmpty());
        // The warning about emailing comes first and the export count last.
        EXPECT_TRUE(prompter_.messages().first().startsWith("Emailing of PDF files cannot be carried out"));
        EXPECT_EQ(prompter_.messages().last(), "1 PDF file exported successfully");
        EXPECT_EQ(f->staStatus->text(), "Ready");
    }
    f->reject();
}

// Links planted in the company folder as the PDF folder or as a debtor's
// PDF are refused by name: nothing is written where they point.
TEST_F(FrmRepdlgr, MailedStatementsWriteNothingThroughLinks)
{
    sql("update prefer set emailyes=True, emailtested=False");
    sql("update ardata set arpstmtbyemail=True, arpemail='abc@example.test' where arpcode='ABC'");
    const QString outside = temp_.sub("outside");
    // victim holds known bytes that every case checks are still there.
    const QString victim = outside + "/2024-03-31_ABC.pdf";
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("kept");
    }
    const QString folder = DataDir + "/pdffiles";
    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    // The first case makes pdffiles itself a link to outside; the second makes pdffiles a real
    // folder holding a link, named like ABC's PDF, that points at victim.
    const std::vector<Case> cases{
        {"the folder", [&] { ASSERT_TRUE(QFile::link(outside, folder)); }},
        {"the PDF", [&] {
             ASSERT_TRUE(QDir().mkpath(folder));
             ASSERT_TRUE(QFile::link(victim, folder + "/2024-03-31_ABC.pdf"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // QFile::remove first removes a link left by an earlier case as a link; removeRecursively
        // then clears a real folder, so each case starts with no pdffiles.
        QFile::remove(folder);
        QDir(folder).removeRecursively();
        c.plant();
        auto f = open(4000065);
        f->chkSummary->click();
        f->datStarting->setDate(QDate(2024, 3, 1));
        f->datEnding->setDate(QDate(2024, 3, 31));
        prompter_.clear();
        f->cmdOKClick();
        f->waitForRun();
        ASSERT_FALSE(prompter_.messages().isEmpty());
        // The run ends with a message naming the symbolic link.
        EXPECT_TRUE(prompter_.messages().last().contains("is a symbolic link")) << prompter_.messages().last().toStdString();
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::ReadOnly));
        EXPECT_EQ(v.readAll(), QByteArray("kept"));
        // outside still holds only the planted file, so nothing new was written through the folder
        // link.
        EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{"2024-03-31_ABC.pdf"});
        f->reject();
    }
}

TEST_F(FrmRepdlgr, FormatOpensTheDesignerOnTheTemplateWithItsLogRow)
{
    // Format access is granted so that cmdFormat is visible.
    FormatAccessGranted = true;
    QString opened;
    // The designer hook records the template's file name instead of opening a designer window.
    report::setDesignerWindow([&](report::Designer& d) { opened = d.report()->templateFileName(); });
    auto f = open(4000070);
    ASSERT_TRUE(f->cmdFormat->isVisibleTo(f.get()));
    f->cmdFormat->click();
    EXPECT_EQ(QFileInfo(opened).fileName(), "repDlgr.rtm");
    // The click also writes a FORMAT row to userlog whose remarks hold the template name in upper
    // case.
    EXPECT_EQ(scalar("select remarks from userlog where action='FORMAT'").toString(), "REPDLGR.RTM");
    // Clears the hook so later tests get the default designer window.
    report::setDesignerWindow(nullptr);
    f->reject();
}

TEST_F(FrmRepdlgr, ClosingKeepsTheDatesWhereTheReportRemembersThem)
{
    // A ledger keeps valid dates, the trial balance and trend report keep
    // theirs even where the ending date is hidden, and the twelve-month list
    // keeps none: its dates follow the fiscal year.
    const struct {
        int tag;
        bool kept;
    } cases[] = {{mod::PrintDebtorsLedger, true},
                 {mod::PrintTrendAnalysisReport, true},
                 {mod::Print12MonthAssetMovementList, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.tag);
        auto f = open(k.tag);
        f->datStarting->setDate(QDate(2024, 1, 1));
        f->datEnding->setDate(QDate(2024, 12, 31));
        f->reject();
        // The tag is stored as text in repdate.module; a report that remembers its dates has
        // exactly one row after closing, and the twelve-month list has none.
        const int rows = sql("select count(*) from repdate where module=:m", {{"m", QString::number(k.tag)}})
                             .rows.first()
                             .value(0)
                             .toInt();
        EXPECT_EQ(rows, k.kept ? 1 : 0);
    }
}
