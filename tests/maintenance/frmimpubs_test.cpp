/*
 * Drives the import window offscreen against a company fixture. A CSV file written into a
 * temporary folder is checked, imported on the window's worker and then read back from the glac
 * table. A trigger forced to fail shows up as an error, and no imported rows are kept. Each browse
 * button goes through a scripted prompter. The tests call checkFields() after changing a path box
 * so that cmdOK's enabled state and the boxes' tooltips follow the new text. The folder and the GL
 * file name outlive the window, and the first test reads them back from a second window.
 */
#include "maintenance/forms/confirmedit.h"
#include "maintenance/forms/frmimpubs.h"
#include "platform/ui/widgets/statusbar.h"
#include "tests/support/companyfixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

// Adds nothing to CompanyFixture: each test uses its temporary folder, its database helpers and
// its recording prompter_.
class FrmImpubsTest : public CompanyFixture {};

TEST_F(FrmImpubsTest, ChecksImportsAndKeepsItsSettings)
{
    // The file is written in upper case so that the lower-case name typed later can be seen
    // replaced by the name on disk.
    const QString dir = temp_.sub("ubs");
    QFile f(dir + "/GL.CSV");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A header line plus one data line, which the status later counts as 2 Lines.
    f.write("code,name\n7000,Rent\n");
    f.close();
    {
        // Scoped so this window is destroyed before the second one is built, which shows that the
        // folder and file name were stored and not just held by the widgets.
        TfrmImpubs w;
        w.show();
        // A new window starts in the company's DataDir with the Sage choice selected.
        EXPECT_EQ(w.dirEdit->text(), DataDir);
        EXPECT_TRUE(w.rbSage->isChecked());
        w.dirEdit->setText(dir);
        w.edtGlname->setText("gl.csv");
        w.edtDrname->setText("none.csv");
        // checkFields() matches the typed names against the folder. gl.csv is replaced by GL.CSV,
        // while none.csv gets the missing-file tooltip, and that keeps cmdOK disabled even once
        // YES is typed.
        w.checkFields();
        EXPECT_EQ(w.edtGlname->text(), "GL.CSV");
        EXPECT_EQ(w.edtDrname->toolTip(), "File does not exist");
        w.edtYes->setText("YES");
        EXPECT_FALSE(w.cmdOK->isEnabled());
        // Clearing the debtor box removes its error, so with YES typed cmdOK becomes enabled.
        w.edtDrname->clear();
        w.checkFields();
        EXPECT_TRUE(w.cmdOK->isEnabled());
        w.cmdOKClick();
        // The import runs on its worker: the window refuses to close meanwhile.
        EXPECT_TRUE(w.jobRunning());
        // reject() during the job leaves the window open; waitForJob() blocks until the worker has
        // finished.
        w.reject();
        EXPECT_TRUE(w.isVisible());
        w.waitForJob();
        EXPECT_FALSE(w.jobRunning());
        // After the worker ends, the window is enabled again and reads Ready, the log counts 2
        // lines, and YES is cleared, so another import needs it typed again.
        EXPECT_EQ(prompter_.messages().last(), "Import completed successfully");
        EXPECT_EQ(w.StatusBar1->panelText(0), "Ready");
        EXPECT_TRUE(w.isEnabled());
        EXPECT_EQ(w.memStatus->toPlainText(), "Importing GL...Done (2 Lines)");
        EXPECT_TRUE(w.edtYes->text().isEmpty());
        EXPECT_EQ(scalar("select glname from glac where glcode='7000'").toString(), "Rent");
        w.reject();
    }
    // A fresh window, built after the first is gone, reads back the folder and the upper-case GL
    // file name.
    TfrmImpubs again;
    EXPECT_EQ(again.dirEdit->text(), dir);
    EXPECT_EQ(again.edtGlname->text(), "GL.CSV");
}

TEST_F(FrmImpubsTest, AFailedImportShowsItsErrorAndKeepsNothing)
{
    const QString dir = temp_.sub("ubs");
    QFile f(dir + "/GL.CSV");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("code,name\n7000,Rent\n7100,Water\n");
    f.close();
    // The trigger aborts only the insert of 7100. The count of zero expected below for both codes
    // shows that 7000, inserted first, is not kept either.
    native("create trigger fail_gl before insert on glac when new.glcode='7100' begin select raise(abort, 'forced failure'); end");
    TfrmImpubs w;
    w.show();
    w.dirEdit->setText(dir);
    w.edtGlname->setText("GL.CSV");
    // The other three boxes are emptied so that only the GL file is imported and checkFields()
    // raises no missing-file error.
    w.edtDrname->clear();
    w.edtCrname->clear();
    w.edtStname->clear();
    w.checkFields();
    w.edtYes->setText("YES");
    ASSERT_TRUE(w.cmdOK->isEnabled());
    w.cmdOKClick();
    w.waitForJob();
    // Exactly one prompt is expected: the error carrying the trigger's text, with no success
    // message after it.
    ASSERT_EQ(prompter_.records().size(), 1);
    EXPECT_EQ(prompter_.records().last().message.kind, ui::MessageKind::Error);
    EXPECT_TRUE(prompter_.records().last().message.text.contains("forced failure"));
    EXPECT_EQ(scalar("select count(*) from glac where glcode in ('7000', '7100')").toInt(), 0);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(w.StatusBar1->panelText(0), "Ready");
    // With no job running, reject() does close the window.
    w.reject();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(FrmImpubsTest, BrowseButtonsGoThroughThePromptersChoosers)
{
    const QString dir = temp_.sub("ubs");
    QFile f(dir + "/st.csv");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A separate ScriptedPrompter supplies the chooser answers for this test; the fixture's
    // prompter_ is put back at the end so later tests record into it again.
    ui::ScriptedPrompter chooser;
    ui::setPrompter(&chooser);
    {
        TfrmImpubs w;
        w.show();
        // The folder button takes the scripted answer as the folder and leaves the box's invalid
        // property false.
        chooser.answerFile(dir);
        w.findChild<QToolButton*>("dirEditBrowse")->click();
        EXPECT_EQ(w.dirEdit->text(), dir);
        EXPECT_FALSE(w.dirEdit->property("invalid").toBool());
        struct Case {
            const char* button;
            QLineEdit* box;
            const char* caption;
        };
        const Case cases[] = {{"edtGlnameBrowse", w.edtGlname, "Select GL File"},
                              {"edtDrnameBrowse", w.edtDrname, "Select Debtor File"},
                              {"edtCrnameBrowse", w.edtCrname, "Select Creditor File"},
                              {"edtStnameBrowse", w.edtStname, "Select Stock File"}};
        // Each file button is checked on its own. Clearing the chooser and giving it one answer
        // leaves exactly one record to inspect for caption, starting folder and CSV filter. The
        // chosen st.csv comes back with its file name in upper case.
        for (const Case& c : cases) {
            chooser.clear();
            chooser.answerFile(dir + "/st.csv");
            auto* browse = w.findChild<QToolButton*>(c.button);
            ASSERT_NE(browse, nullptr) << c.button;
            browse->click();
            ASSERT_EQ(chooser.records().size(), 1) << c.button;
            EXPECT_EQ(chooser.records().first().message.caption, c.caption);
            EXPECT_EQ(chooser.records().first().prompt, dir) << "starts in the source folder";
            EXPECT_EQ(chooser.records().first().filter, "CSV files (*.csv)|*.CSV");
            EXPECT_EQ(c.box->text(), dir + "/ST.CSV");
            EXPECT_FALSE(c.box->property("invalid").toBool()) << c.button;
        }
        w.reject();
    }
    ui::setPrompter(&prompter_);
}
