/*
 * Drives the data import window for two sources picked by tag: a general-insurance Paradox table
 * and the folder of an earlier edition. The fixture sets logging, the program date, an entry-date
 * range, accounts A and B, batch GT1, a reports window answered at once and a hook that records
 * each window request as class:tag. Tests write Paradox tables from kGiFields, fill the file box
 * and YES, call checkFields, then cmdOKClick to load and validate and cmdPostClick to post, each
 * as a job joined with waitForJob.
 */
#include "maintenance/forms/confirmedit.h"
#include "maintenance/forms/frmimpqodata.h"
#include "platform/db/schema.h"
#include "platform/ui/registry.h"
#include "tests/support/companyfixture.h"
#include "tests/support/paradoxfile.h"
#include "tests/support/shots.h"
#include "platform/ui/widgets/statusbar.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Column layout of the test GIS table; each row passed to writeParadoxTable gives its values in
// this order, and the sizes are alpha widths, 0 for date and currency.
const QVector<testsupport::ParadoxField> kGiFields{{"date", pxfDate, 0},          {"type", pxfAlpha, 10},         {"amount", pxfCurrency, 0},
                                                  {"debit_ac_no", pxfAlpha, 10},  {"credit_ac_no", pxfAlpha, 10}, {"receipt_no", pxfAlpha, 10},
                                                  {"payment_part", pxfAlpha, 20}, {"description", pxfAlpha, 100}, {"customer", pxfAlpha, 60}};

}  // namespace

class FrmImpqodataTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        Settings[slot::LogUser] = true;
        ProgramDate = QDate(2024, 3, 31);
        sql("insert into prefer (coname, entrydate1, entrydate2) values ('Test Co', '2024-01-01', '2024-12-31')");
        for (const char* c : {"A", "B"}) sql("insert into glac (glcode, glname, gltype) values (:c, :c, 'PL')", {{"c", c}});
        sql("insert into batch (batchid, module, description) values ('GT1', 'GT', 'General')");
        // The registry entry answers TfrmReports requests, and the hook records every request;
        // TearDown clears both so later tests open no window through them.
        ui::windowRegistry().add("TfrmReports", [](const ui::WindowRequest&) { return ui::ModalOk; });
        ui::setWindowHook([this](const ui::WindowRequest& r) -> std::optional<int> {
            opened_ << r.formClass + ":" + QString::number(r.tag.value_or(0));
            return ui::ModalOk;
        });
    }
    void TearDown() override
    {
        ui::setWindowHook(nullptr);
        ui::windowRegistry().clear();
        CompanyFixture::TearDown();
    }
    QStringList opened_;
};

TEST_F(FrmImpqodataTest, GeneralInsuranceImportCheckAndPost)
{
    const QString file = temp_.path() + "/gis.db";
    ASSERT_TRUE(testsupport::writeParadoxTable(file, kGiFields,
                                               {{QDate(2024, 3, 1), "PAYMENT", 10.0, "A", "B", "", "P", "Paid", "Cust"},
                                                {QDate(2024, 3, 1), "PAYMENT", 5.0, "Z", "B", "", "P", "Bad", "Cust"}}));
    TfrmImpqodata f(5000065);
    f.show();
    EXPECT_EQ(f.windowTitle(), "Import Data From General Insurance System");
    // The import ID defaults to G followed by the program date: 2024-03-31 gives G20240331.
    EXPECT_EQ(f.edtImpid->text(), "G20240331");
    EXPECT_EQ(f.cboBatch->currentText(), "GT1");
    EXPECT_EQ(f.lblBatchDesc->text(), "General");
    f.edtFilename->setText(file);
    // checkFields validates the file box and sets its tooltip; OK is enabled once YES is also
    // typed.
    f.checkFields();
    EXPECT_EQ(f.edtFilename->text(), file);  // named as it is on disk
    EXPECT_EQ(f.edtFilename->toolTip(), "");
    f.edtYes->setText("YES");
    EXPECT_TRUE(f.cmdOK->isEnabled());
    EXPECT_EQ(f.lblImpidStatus->text(), "New ID");
    f.cmdOKClick();
    f.waitForJob();
    // Account Z is not in glac, so the second row gets the one error, shown in column 11 of its
    // grid row, while the sum adds both amounts, 10 + 5 = 15.00.
    EXPECT_EQ(prompter_.messages(), QStringList({"Validation completed. 1 error encountered."}));
    ASSERT_EQ(f.grdImpgi->rowCount(), 2);
    EXPECT_EQ(f.grdImpgi->item(1, 11)->text(), "Debit account is not valid");
    EXPECT_EQ(f.grdImpgi->item(0, 4)->text(), "A");
    EXPECT_EQ(f.lblSum->text(), "15.00");
    // Posting stays possible after a validation that found an error.
    EXPECT_TRUE(f.cmdPost->isEnabled());
    EXPECT_FALSE(f.lblTotals->isVisibleTo(&f));
    testsupport::saveShot(&f, QCoreApplication::applicationDirPath() + "/frmimpqodata.png");
    f.cmdListClick();
    // The list button asks for TfrmReports with tag 5000070.
    EXPECT_EQ(opened_, QStringList({"TfrmReports:5000070"}));
    // The posting runs on the runner too, to each of its ends: refused
    // without an import ID, the rows kept; then posted.
    f.edtImpid->clear();
    prompter_.clear();
    prompter_.answer(ui::Button::Yes);
    f.cmdPostClick();
    EXPECT_TRUE(f.jobRunning());
    f.waitForJob();
    // The refusal with a blank import ID comes back as a Warning, the window is enabled again and
    // the two imported rows stay.
    EXPECT_EQ(prompter_.messages().last(), "Either the batch number is not valid or the import ID is blank");
    EXPECT_EQ(prompter_.records().back().message.kind, ui::MessageKind::Warning);
    EXPECT_EQ(f.StatusBar1->panelText(0), "Ready");
    EXPECT_TRUE(f.isEnabled());
    EXPECT_EQ(count("impgi"), 2);
    f.edtImpid->setText("G20240331");
    prompter_.clear();
    prompter_.answer(ui::Button::Yes);
    f.cmdPostClick();
    EXPECT_TRUE(f.jobRunning());
    f.waitForJob();
    // The confirmation repeats the error count; the progress bar ends at its maximum of 2, one
    // step per imported row.
    EXPECT_EQ(prompter_.messages().first(), "WARNING! Data should be backed up first! 1 error encountered. Do you confirm posting the GI data?");
    EXPECT_EQ(prompter_.messages().last(), "Posting completed. VELTA MIRA will now perform a ledger rebuild to complete the process.");
    EXPECT_EQ(f.StatusBar1->panelText(0), "Completed");
    EXPECT_EQ(f.ProgressBar1->value(), f.ProgressBar1->maximum());
    EXPECT_EQ(f.ProgressBar1->maximum(), 2);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_TRUE(Settings[slot::DataChanged].toBool());
    // One gltran row carries the import ID, the import table is emptied, and DataChanged is set.
    EXPECT_EQ(scalar("select count(*) from gltran where impgid='G20240331'").toInt(), 1);
    EXPECT_EQ(count("impgi"), 0);
}

TEST_F(FrmImpqodataTest, GeneralInsuranceImportRunsOnTheRunnerToEachEnd)
{
    struct Case {
        const char* name;
        int file;  // 0: not a table, 1: no rows, 2: rows with unequal totals, 3: clean rows
        QStringList log;
        ui::MessageKind kind;
        QStringList messages;
        bool canPost;
    };
    // The two log lines every readable file writes before validation.
    const QStringList loaded{"Preparing tables...Done", "Importing GIS data...Done"};
    // An unreadable file stops after the import line with an Error; an empty table gives a
    // Warning; a Journal row with a debit and no credit gives totals of 10.00 against 0.00 and an
    // error; a clean row gives Information and enables posting.
    const Case cases[] = {
        {"unreadable file", 0, {"Preparing tables...Done", "Importing GIS data..."}, ui::MessageKind::Error, {"File is not in the correct format"}, false},
        {"no rows", 1, loaded, ui::MessageKind::Warning, {"No records imported from GIS"}, false},
        {"unequal totals", 2, loaded + QStringList{"Validating GIS data...Done"}, ui::MessageKind::Warning,
         {"The total for debits is 10.00 while the total for credits is 0.00", "Validation completed. 1 error encountered."}, false},
        {"clean rows", 3, loaded + QStringList{"Validating GIS data...Done"}, ui::MessageKind::Information, {"Validation completed. 0 errors encountered."}, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter_.clear();
        // Each case writes its own numbered file, so no case reads another's table.
        const QString file = temp_.path() + QString("/gis%1.db").arg(++n);
        const QDate d(2024, 3, 1);
        if (c.file == 0) {
            QFile bad(file);
            ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
            bad.write("not a table at all");
        } else if (c.file == 1) {
            ASSERT_TRUE(testsupport::writeParadoxTable(file, kGiFields, {}));
        } else if (c.file == 2) {
            ASSERT_TRUE(testsupport::writeParadoxTable(file, kGiFields, {{d, "Journal", 10.0, "A", "", "", "P", "Half", "Cust"}}));
        } else {
            ASSERT_TRUE(testsupport::writeParadoxTable(file, kGiFields, {{d, "PAYMENT", 10.0, "A", "B", "", "P", "Paid", "Cust"}}));
        }
        TfrmImpqodata f(5000065);
        f.show();
        f.edtFilename->setText(file);
        f.edtYes->setText("YES");
        f.checkFields();
        ASSERT_TRUE(f.cmdOK->isEnabled());
        f.cmdOKClick();
        // The window stays disabled and open while the import runs.
        EXPECT_TRUE(f.jobRunning());
        // While the job runs the window is disabled and reject does not close it; both are checked
        // again after the job ends.
        EXPECT_FALSE(f.isEnabled());
        f.reject();
        f.waitForJob();
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.isEnabled());

        EXPECT_EQ(f.memLog->toPlainText().split('\n'), c.log);
        EXPECT_EQ(f.StatusBar1->panelText(0), "Completed");
        EXPECT_EQ(prompter_.messages(), c.messages);
        ASSERT_FALSE(prompter_.records().empty());
        EXPECT_EQ(prompter_.records().back().message.kind, c.kind);
        // Only the tables that hold rows, cases 2 and 3, leave a row in the grid and in impgi.
        EXPECT_EQ(f.grdImpgi->rowCount(), c.file >= 2 ? 1 : 0);
        EXPECT_EQ(count("impgi"), c.file >= 2 ? 1 : 0);
        EXPECT_EQ(f.cmdPost->isEnabled(), c.canPost);
        // Only a checked import clears the confirmation.
        EXPECT_EQ(f.edtYes->text().isEmpty(), c.file >= 2);
    }
}

TEST_F(FrmImpqodataTest, EarlierEditionNeedsItsMarkerTables)
{
    const QString src = temp_.sub("earlier");
    {
        // A private database in the folder creates the two marker tables with only a record field,
        // so the folder has the markers but no PREFER.DAT.
        db::Database d(QString(), src);
        d.setPrivate(true);
        d.connect();
        for (const char* t : {"giclass", "todolist"}) {
            db::TableDef def;
            def.name = t;
            def.fields << db::field("record", "AutoInc");
            db::createTable(d, def);
        }
    }
    TfrmImpqodata f(5000060);
    f.show();
    EXPECT_EQ(f.windowTitle(), "Import Data From Pre-MIRA (VELTA) Software");
    f.dirEdit->setText(src);
    QTest::keyClicks(f.edtYes, "yes");
    EXPECT_EQ(f.edtYes->text(), "YES");
    f.checkFields();
    EXPECT_EQ(f.dirEdit->toolTip(), "Directory does not contain PREFER.DAT");
    EXPECT_FALSE(f.cmdOK->isEnabled());
    EXPECT_TRUE(f.staConame->text().isEmpty());
    f.dirEdit->setText(temp_.sub("empty"));
    f.checkFields();
    // An empty folder is named for its missing marker tables, not for PREFER.DAT.
    EXPECT_EQ(f.dirEdit->toolTip(), "Directory does not contain GICLASS.DAT and TODOLIST.DAT to import data from");
    EXPECT_FALSE(f.cmdOK->isEnabled());
}

TEST_F(FrmImpqodataTest, BrowseButtonsGoThroughThePromptersChoosers)
{
    // A scripted prompter replaces the fixture's so the browse dialogs can be answered; the
    // fixture's is put back at the end.
    ui::ScriptedPrompter chooser;
    ui::setPrompter(&chooser);
    {
        // The earlier edition: a folder dialog, the chosen folder checked at once.
        TfrmImpqodata f(5000060);
        f.show();
        // Each tag builds only the browse button of its own source.
        auto* browse = f.findChild<QToolButton*>("dirEditBrowse");
        ASSERT_NE(browse, nullptr);
        EXPECT_EQ(f.findChild<QToolButton*>("edtFilenameBrowse"), nullptr);
        f.dirEdit->setText(temp_.path());
        browse->click();  // cancelled: the box keeps its text
        EXPECT_EQ(f.dirEdit->text(), temp_.path());
        chooser.answerFile(temp_.sub("chosen"));
        browse->click();
        ASSERT_EQ(chooser.records().size(), 2);
        EXPECT_EQ(chooser.records().at(0).what, "chooseFolder");
        // Both clicks reached the chooser, and the folder dialog starts from the box's current
        // text.
        EXPECT_EQ(chooser.records().at(0).prompt, temp_.path());
        // Compared upper-cased, since the box may show the chosen folder in another case.
        EXPECT_EQ(f.dirEdit->text().toUpper(), temp_.sub("chosen").toUpper());
        EXPECT_EQ(f.dirEdit->toolTip(), "Directory does not contain GICLASS.DAT and TODOLIST.DAT to import data from");
    }
    chooser.clear();
    {
        // The general-insurance file: its own caption and the Paradox filter.
        TfrmImpqodata f(5000065);
        f.show();
        auto* browse = f.findChild<QToolButton*>("edtFilenameBrowse");
        ASSERT_NE(browse, nullptr);
        EXPECT_EQ(f.findChild<QToolButton*>("dirEditBrowse"), nullptr);
        chooser.answerFile(temp_.path() + "/missing.db");
        browse->click();
        ASSERT_EQ(chooser.records().size(), 1);
        EXPECT_EQ(chooser.records().first().what, "openFile");
        EXPECT_EQ(chooser.records().first().message.caption, "Select GIS File");
        // The filter pairs a description and a pattern with "|".
        EXPECT_EQ(chooser.records().first().filter, "Paradox files (*.db)|*.DB");
        EXPECT_EQ(f.edtFilename->text(), temp_.path() + "/missing.db");
        // A chosen file that does not exist still fills the box, and the tooltip reports it
        // missing.
        EXPECT_EQ(f.edtFilename->toolTip(), "File does not exist");
    }
    ui::setPrompter(&prompter_);
}
