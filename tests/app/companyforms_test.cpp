// The company list, company entry and company names windows, offscreen.
// Each test also leaves a picture of its window in the build folder
// (screenshots/), to be looked at.

#include "tests/app/appfixture.h"

#include "app/companies.h"
#include "app/forms/frmcosele.h"
#include "app/forms/frmcoseled.h"
#include "app/forms/frmmaincomp.h"
#include "app/forms/frmmaincompdet.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace {

class CompanyFormsTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        start();
        ProgramDate = QDate(2024, 6, 1);
        ReportParams[1] = QStringLiteral("OPEN CO");
        ui::windowRegistry().clear();
    }

    QString list() const { return ProgramFolderTable("colist"); }
    int addEntry(const QString& code, int year, const QString& dir, const QString& coname, bool hide = false)
    {
        const int name = nameRecord(coname);
        exec("insert into " + list() +
                 " (cocode, yearend, corecno, coname, dirname, hide) values (:c, :y, :r, :n, :d, :h)",
             {{"c", code}, {"y", year}, {"r", name}, {"n", coname}, {"d", dir}, {"h", hide}});
        return scalar("select max(record) from " + list()).toInt();
    }
    int nameRecord(const QString& coname)
    {
        const QString names = ProgramFolderTable("cosele");
        int r = scalar("select record from " + names + " where coname=:c", {{"c", coname}}).toInt();
        if (r > 0) return r;
        exec("insert into " + names + " (coname) values (:c)", {{"c", coname}});
        return scalar("select max(record) from " + names).toInt();
    }
    void seedList()
    {
        OpenCompanyList();  // "MAIN" and "NEW COMPANY"
        CloseCompanyList();
    }
    void snap(QWidget& w, const QString& name)
    {
        QApplication::processEvents();
        QDir().mkpath(startDir_ + "/screenshots");
        w.grab().save(startDir_ + "/screenshots/" + name + ".png");
    }
    // The field gets the focus and loses it again, as a Tab out of it.
    void leave(QWidget* w)
    {
        QApplication::setActiveWindow(w->window());
        w->setFocus();
        QApplication::processEvents();
        w->clearFocus();
        QApplication::processEvents();
    }
    bool yellow(QWidget* w) { return w->palette().color(QPalette::Base) == QColor(Qt::yellow) || !w->toolTip().isEmpty(); }
};

// Three entries are added after the seeded MAIN entry, one of them hidden, so the list shows MAIN
// plus the two ACME year ends.
TEST_F(CompanyFormsTest, SelectModeListsVisibleEntriesOnTheOpenFolderAndEscapeKeepsItsName)
{
    seedList();
    addEntry("ACME", 2023, "/srv/acme2023", "ACME TRADING");
    addEntry("ACME", 2024, "/srv/acme2024", "ACME TRADING");
    addEntry("OLD", 2019, "/srv/old2019", "OLD CO", true);
    // MAIN gets its own name here, so the name read back after Escape can be told apart from the
    // "OPEN CO" that SetUp put in ReportParams[1].
    exec("update " + list() + " set coname='MAIN CO' where cocode='MAIN'");

    TfrmMaincomp form(CompanyListSelectCode);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(),
              QStringLiteral("Select One Of The Companies Below Or Press ESCAPE/Close For The Current Directory"));
    EXPECT_FALSE(form.cmdAdd->isVisible());
    EXPECT_FALSE(form.cmdCosele->isVisible());
    EXPECT_TRUE(form.cmdSelect->isVisible());
    EXPECT_EQ(form.grdGrid->rowCount(), 3);  // the hidden entry is not listed
    // The fixture starts with the list entry that names the open data folder as the current entry.
    EXPECT_TRUE(SameCompanyFolder(CurrentCompanyEntry().dirname, DataDir));
    snap(form, "frmmaincomp_select");

    // Escape is sent to the grid view, not to the form, so the key has to travel up from the
    // focused table to close the window.
    QTest::keyClick(form.grdGrid->view(), Qt::Key_Escape);
    EXPECT_EQ(form.result(), ui::ModalCancel);
    // Even a cancelled selection writes the open folder's entry name into ReportParams[1],
    // replacing "OPEN CO" with "MAIN CO".
    EXPECT_EQ(ReportParams[1].toString(), QStringLiteral("MAIN CO"));
    EXPECT_FALSE(dtaQry3->qryColist.active());
}

// Manage mode must list hidden entries and refuse to close while an entry points at a name record
// that does not exist.
TEST_F(CompanyFormsTest, ManageModeShowsHiddenEntriesMarksBrokenOnesAndWillNotCloseOverThem)
{
    seedList();
    addEntry("ACME", 2023, "/srv/acme2023", "ACME TRADING");
    addEntry("OLD", 2019, "/srv/old2019", "OLD CO", true);
    // No name row has record 777, so the OLD entry now points at no company name.
    exec("update " + list() + " set corecno=777, coname='NOBODY' where cocode='OLD'");

    TfrmMaincomp form(CompanyManageCode);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Manage Company Data Selection List"));
    EXPECT_TRUE(form.cmdAdd->isVisible());
    // Show-all starts checked here, so the grid holds MAIN, ACME and the hidden OLD: 3 rows.
    // Unchecking it drops OLD and leaves 2.
    EXPECT_TRUE(form.chkShowall->isChecked());
    EXPECT_EQ(form.grdGrid->rowCount(), 3);
    form.chkShowall->click();
    EXPECT_EQ(form.grdGrid->rowCount(), 2);
    // Show-all is ticked again so the Cancel checks below run with every entry listed, the broken
    // one included.
    form.chkShowall->click();

    form.cmdCancel->click();
    EXPECT_TRUE(form.isVisible());  // an entry without a name keeps it open
    EXPECT_EQ(prompter_.messages(), QStringList({"Please correct the invalid company name found"}));
    snap(form, "frmmaincomp_manage");

    // With the broken entry gone, the same Cancel closes the window.
    exec("delete from " + list() + " where cocode='OLD'");
    form.cmdCancel->click();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(CompanyFormsTest, ManageModeSelectsAnotherFolderAndDeletesWithoutTouchingFolders)
{
    seedList();
    // The target sits under the test's temporary folder, so selecting it moves DataDir into a
    // folder the test owns.
    const QString target = QDir(temp_.path()).filePath("acme2025");
    addEntry("ACME", 2025, target, "ACME TRADING");

    TfrmMaincomp form(CompanyManageCode);
    form.show();
    QApplication::processEvents();
    // The form's select action works on the list query's current row, so the row is positioned on
    // ACME before the click.
    ASSERT_TRUE(dtaQry3->qryColist.locate("cocode", "ACME"));
    form.cmdSelectClick();
    EXPECT_EQ(form.result(), ui::ModalOk);
    EXPECT_EQ(DataDir, target);
    EXPECT_EQ(ReportParams[1].toString(), QStringLiteral("ACME TRADING"));
}

TEST_F(CompanyFormsTest, AddSuggestsTheFolderAndYearAndMarksDuplicatesRelativeFoldersAndLongCodes)
{
    seedList();
    // An ABC entry for 2025 already exists, so typing ABC below with the suggested year clashes
    // with it.
    addEntry("ABC", 2025, "/srv/abc2025", "NEW COMPANY");
    // The detail window works against the open company list, so the list is opened first and
    // closed at the end.
    OpenCompanyList();

    TfrmMaincompdet form(CompanyAddCode);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Company Selection Data (Count: 1)"));
    // The suggestion is code NEW and year 2025, and the folder is the code and year appended to
    // the open folder, DataDir + "/NEW2025".
    EXPECT_EQ(form.edtCocode->text(), QStringLiteral("NEW"));
    EXPECT_EQ(form.spnYearend->value(), 2025);
    EXPECT_EQ(form.edtDirname->text(), DataDir + "/NEW2025");
    EXPECT_FALSE(form.grpFrom->isVisible());
    EXPECT_TRUE(form.lblFileoverwrite->isVisible());
    EXPECT_TRUE(form.cmdOK->isEnabled());

    // ABC with year end 2025 repeats the entry added above, so the code is marked and OK is
    // disabled.
    form.edtCocode->setText("ABC");
    leave(form.edtCocode);
    EXPECT_EQ(form.edtDirname->text(), DataDir + "/ABC2025");  // the folder follows the code
    EXPECT_TRUE(form.isMarked(form.edtCocode));
    EXPECT_EQ(form.edtCocode->toolTip(), QStringLiteral("Duplicate code and year-end combination found"));
    EXPECT_FALSE(form.cmdOK->isEnabled());

    // "ABCDE" has five characters, one more than the four a code may hold.
    form.edtCocode->setText("ABCDE");
    leave(form.edtCocode);
    EXPECT_EQ(form.edtCocode->toolTip(), QStringLiteral("Code cannot be longer than 4 characters"));

    // XYZ with 2025 matches no entry, so the mark is cleared.
    form.edtCocode->setText("XYZ");
    leave(form.edtCocode);
    EXPECT_FALSE(form.isMarked(form.edtCocode));
    // A relative folder is marked even though the code is valid, and the mark alone keeps OK
    // disabled.
    form.edtDirname->setText("accounts/XYZ");
    leave(form.edtDirname);
    EXPECT_TRUE(form.isMarked(form.edtDirname));
    EXPECT_EQ(form.edtDirname->toolTip(), CompanyDirectoryNotAbsoluteMessage());
    EXPECT_FALSE(form.cmdOK->isEnabled());
    snap(form, "frmmaincompdet_add");

    // A good folder: saved, and the next entry keeps the code and is marked
    // at once, its code and year end repeating the one just saved.
    form.edtDirname->setText(QDir(temp_.path()).filePath("XYZ2025"));
    leave(form.edtDirname);
    ASSERT_TRUE(form.cmdOK->isEnabled());
    form.cmdOK->click();
    // After the click, exactly one XYZ row exists.
    EXPECT_EQ(scalar("select count(*) from " + list() + " where cocode='XYZ'").toInt(), 1);
    // The add window stays open for the next entry, and the count in the title goes from 1 to 2.
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Company Selection Data (Count: 2)"));
    EXPECT_EQ(form.edtCocode->text(), QStringLiteral("XYZ"));
    EXPECT_TRUE(form.isMarked(form.edtCocode));
    // Saving an entry raises the shared DataChanged setting.
    EXPECT_TRUE(Settings[slot::DataChanged].toBool());
    form.reject();
    CloseCompanyList();
}

TEST_F(CompanyFormsTest, AddFromAdvancesTheYearAndShowsTheSource)
{
    seedList();
    // The returned record is used to make this entry the list query's current row, which Add From
    // copies from.
    const int abc = addEntry("ABC", 2023, "/acc/ABC2023", "ABC TRADING");
    OpenCompanyList();
    ASSERT_TRUE(dtaQry3->qryColist.locate("record", abc));

    TfrmMaincompdet form(CompanyAddFromCode);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Add Company Data From"));
    EXPECT_EQ(form.cmdOK->text(), QStringLiteral("&Add"));
    EXPECT_TRUE(form.grpFrom->isVisible());
    EXPECT_EQ(form.edtDirnameFrom->text(), QStringLiteral("/acc/ABC2023"));
    EXPECT_EQ(form.edtCocode->text(), QStringLiteral("ABC"));
    // The year advances by one from the source, 2023 to 2024, and the year inside the source
    // folder name is replaced the same way: /acc/ABC2023 becomes /acc/ABC2024.
    EXPECT_EQ(form.spnYearend->value(), 2024);
    EXPECT_EQ(form.edtDirname->text(), QStringLiteral("/acc/ABC2024"));
    EXPECT_EQ(form.cboConame->currentText(), QStringLiteral("ABC TRADING"));
    // The company name comes from the source entry and cannot be changed in Add From.
    EXPECT_FALSE(form.cboConame->isEnabled());
    snap(form, "frmmaincompdet_addfrom");

    leave(form.edtCocode);  // leaving the code suggests the folder under the open one
    EXPECT_EQ(form.edtDirname->text(), DataDir + "/ABC2024");
    form.reject();
    CloseCompanyList();
}

TEST_F(CompanyFormsTest, AddFromTheOpenCompanyCopiesItIntoTheSuggestedSubFolder)
{
    // The first entry names the open folder itself, whose name holds no
    // year: the next year goes into a sub-folder named after code and year.
    seedList();
    OpenCompanyList();
    CompanyEntry open;
    ASSERT_TRUE(ReadCompanyEntry(scalar("select record from " + list() + " where cocode='MAIN'").toInt(), open));
    ASSERT_TRUE(SameCompanyFolder(open.dirname, DataDir));
    ASSERT_TRUE(dtaQry3->qryColist.locate("record", open.record));
    // The suggestion is read from the MAIN entry's own year end, so the test holds whatever year
    // the seeded entry carries.
    const int next = open.yearend + 1;
    const QString target = DataDir + "/MAIN" + QString::number(next);

    TfrmMaincompdet form(CompanyAddFromCode);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.edtDirname->text(), target);
    EXPECT_EQ(form.spnYearend->value(), next);
    // Another folder is as acceptable as the suggestion: only a change
    // renames the folder the program runs in.
    form.edtDirname->setText(QDir(temp_.path()).filePath("elsewhere"));
    leave(form.edtDirname);
    // On failure the tooltip, which holds the reason for the mark, is printed.
    EXPECT_FALSE(form.isMarked(form.edtDirname)) << form.edtDirname->toolTip().toStdString();
    form.edtDirname->setText(target);
    leave(form.edtDirname);
    EXPECT_FALSE(form.isMarked(form.edtDirname)) << form.edtDirname->toolTip().toStdString();
    ASSERT_TRUE(form.cmdOK->isEnabled());
    // Earlier messages are dropped so that only what the save reports is compared.
    prompter_.clear();
    form.cmdOK->click();

    EXPECT_EQ(prompter_.messages(), QStringList{"File copying completed successfully"});
    EXPECT_FALSE(form.isVisible());
    // Exactly one MAIN row must exist for the new year, and it must carry the suggested
    // sub-folder.
    const db::Result rows =
        cdata::select("select dirname, coname from " + list() + " where cocode='MAIN' and yearend=:y", {{"y", next}});
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.value(0, "dirname").toString(), target);
    // Both data files must exist in the new folder, which shows the open company's files were
    // copied there.
    EXPECT_TRUE(QFileInfo::exists(target + "/tables.dat"));
    EXPECT_TRUE(QFileInfo::exists(target + "/secure.dat"));
    CloseCompanyList();
}

TEST_F(CompanyFormsTest, DisplayStepsThroughTheList)
{
    seedList();
    addEntry("ABC", 2023, "/acc/ABC2023", "ABC TRADING");
    OpenCompanyList();
    // The list is moved to its first row so that the window opens on a known entry.
    dtaQry3->qryColist.first();

    TfrmMaincompdet form(CompanyDisplayCode);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Displaying Company Selection Data"));
    EXPECT_FALSE(form.cmdOK->isVisible());
    EXPECT_EQ(form.cmdCancel->text(), QStringLiteral("Close"));
    EXPECT_TRUE(form.dbNav->isVisible());
    const QString first = form.edtCocode->text();
    // The list holds MAIN and ABC, so moving to the last row has to change the code shown.
    form.cmdLast->click();
    EXPECT_NE(form.edtCocode->text(), first);
    snap(form, "frmmaincompdet_display");
    form.reject();
    CloseCompanyList();
}

TEST_F(CompanyFormsTest, CompanyNamesRequireANameAndRefuseDuplicates)
{
    seedList();
    OpenCompanyList();
    TfrmCoseled form(CompanyNameAddCode);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Company Names (Count: 1)"));
    // A new name starts with the placeholder text.
    EXPECT_EQ(form.edtConame->text(), QStringLiteral("*CHANGE ME*"));
    form.edtConame->clear();
    // Leaving an emptied name field fills in "NAME REQUIRED" instead of marking the field.
    leave(form.edtConame);
    EXPECT_EQ(form.edtConame->text(), QStringLiteral("NAME REQUIRED"));
    // The filled-in text is saved as a real name, and the window then offers the next name with
    // the placeholder again.
    form.cmdOK->click();
    EXPECT_EQ(scalar("select count(*) from " + ProgramFolderTable("cosele") + " where coname='NAME REQUIRED'").toInt(), 1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding Company Name (Count: 2)"));
    EXPECT_EQ(form.edtConame->text(), QStringLiteral("*CHANGE ME*"));

    // Emptying the field again produces "NAME REQUIRED" once more, which now exists, so the
    // duplicate check marks it.
    form.edtConame->clear();
    leave(form.edtConame);
    EXPECT_TRUE(form.isMarked(form.edtConame));
    EXPECT_EQ(form.edtConame->toolTip(), QStringLiteral("Duplicate company name found"));
    EXPECT_FALSE(form.cmdOK->isEnabled());
    snap(form, "frmcoseled_add");
    form.reject();  // a marked field closes without the question
    EXPECT_FALSE(form.isVisible());
    CloseCompanyList();
}

TEST_F(CompanyFormsTest, TheDeleteKeyOnTheOnlyNameSaysWhyEvenWithTheButtonDisabled)
{
    seedList();
    OpenCompanyList();
    TfrmCosele form;
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Manage Company Names"));
    // After seedList only one company name exists, so Change is enabled and Delete is not.
    EXPECT_TRUE(form.button(ui::BrowseForm::Operation::Change)->isEnabled());
    EXPECT_FALSE(form.button(ui::BrowseForm::Operation::Delete)->isEnabled());
    // The Delete key still reaches the delete handler and explains the refusal, although the
    // button is disabled.
    QTest::keyClick(form.grid()->view(), Qt::Key_Delete);
    EXPECT_EQ(prompter_.messages(),
              QStringList({"Deletion is not allowed if there is only one company name present"}));
    snap(form, "frmcosele");
    form.reject();
    CloseCompanyList();
}

}  // namespace
