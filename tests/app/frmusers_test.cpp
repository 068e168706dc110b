// The users, user detail and module rights windows offscreen.

#include "tests/app/appfixture.h"

#include "app/forms/frmmodule.h"
#include "app/forms/frmusers.h"
#include "app/users.h"
#include "platform/ui/widgets/grid.h"
#include "services/passwords.h"
#include "tests/support/nolimit.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTreeView>

namespace {

// Starts the application with the supervisor, s, as current user. Helpers look up user records,
// set the supervisor's module rights, take screenshots and type into boxes with their check.
class FrmUsersTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        start();
        CurrentUserRecNo = record("s");
    }
    int record(const QString& name)
    {
        return scalar("select record from mnpsmain where name=:n", {{"n", name}}).toInt();
    }
    void setSupervisorRights(const QString& rights)
    {
        exec("update mnpsmain set modules=:m where name='s'", {{"m", rights}});
        // The query is reopened so the supervisor's new rights are read again by the rights check.
        dtaQry3->qryMnpsmain.close();
        dtaQry3->qryMnpsmain.open();
    }
    void shot(QWidget& w, const char* file)
    {
        w.show();
        ASSERT_TRUE(w.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(file)));
    }
    void type(ui::DetailForm& f, QLineEdit* e, const QString& text)
    {
        // setText does not set the edit flag here, so type sets it and runs the box's check as
        // leaving it would.
        e->setText(text);
        f.setFieldsChanged(true);
        f.checkField(e);
    }
};

TEST_F(FrmUsersTest, AddingUsersOneAfterAnother)
{
    TfrmUserdet f(UserAddCode);
    shot(f, "frmuserdet.png");
    EXPECT_EQ(f.windowTitle(), "Adding User's Data (Count: 1)");
    // When adding there is no existing password, so its box is hidden.
    EXPECT_FALSE(f.edtPassword->isVisible());
    EXPECT_EQ(f.invalidFieldCount(), 0) << "no box is marked at first show";
    EXPECT_TRUE(f.cmdOK->isEnabled());
    // The first show marks nothing, but save runs the password checks and marks both empty boxes.
    EXPECT_FALSE(f.save()) << "Save checks the empty passwords";
    EXPECT_TRUE(f.isMarked(f.edtNewpass));
    EXPECT_TRUE(f.isMarked(f.edtVerifypass));

    // S matches the existing s despite the case, so it is refused as a duplicate.
    type(f, f.edtName, "S");  // the supervisor's name in capitals
    EXPECT_EQ(f.edtName->toolTip(), "User name already entered");
    type(f, f.edtName, "clerk");
    type(f, f.edtRealname, "Counter Clerk");
    type(f, f.edtNewpass, "pw1");
    type(f, f.edtVerifypass, "pw2");
    EXPECT_EQ(f.edtVerifypass->toolTip(), "The verify password does not match the new password");
    type(f, f.edtVerifypass, "pw1");
    ASSERT_TRUE(f.cmdOK->isEnabled());
    ASSERT_TRUE(f.save());
    const int clerk = record("clerk");
    EXPECT_GT(clerk, 0);
    EXPECT_EQ(Settings[slot::SavedRecNo].toInt(), clerk);
    EXPECT_TRUE(
        CheckUserPassword("pw1", scalar("select password from mnpsmain where record=:n", {{"n", clerk}}).toString()));
    EXPECT_EQ(f.windowTitle(), "Adding User's Data (Count: 2)");
    EXPECT_EQ(f.edtName->text(), "s");
    EXPECT_TRUE(f.isMarked(f.edtNewpass)) << "the next user needs a password too";
    EXPECT_TRUE(f.isMarked(f.edtVerifypass));
}

TEST_F(FrmUsersTest, ChangingNeedsTheOldPasswordUnlessReset)
{
    exec("insert into mnpsmain (name, password, realname) values ('ann', :p, 'Ann')", {{"p", HashUserPassword("old")}});
    UserBeingEdited = record("ann");
    TfrmUserdet f(UserChangeCode);
    f.show();
    EXPECT_EQ(f.windowTitle(), "Changing User's Data");
    EXPECT_EQ(f.edtName->text(), "ann");
    // Password boxes stay disabled until the change-password box is ticked.
    EXPECT_FALSE(f.grpPassword->isEnabled());
    type(f, f.edtName, "S");
    EXPECT_TRUE(f.isMarked(f.edtName));
    type(f, f.edtName, "ann");
    f.chkChgpass->setChecked(true);
    type(f, f.edtPassword, "wrong");
    EXPECT_EQ(f.edtPassword->toolTip(), "Existing password is not valid");
    // Reset drops the need for the old password, so its mark goes.
    f.cmdResetClick();
    EXPECT_FALSE(f.isMarked(f.edtPassword));
    type(f, f.edtNewpass, "new");
    type(f, f.edtVerifypass, "new");
    ASSERT_TRUE(f.save());
    EXPECT_TRUE(CheckUserPassword("new", scalar("select password from mnpsmain where name='ann'").toString()));
}

TEST_F(FrmUsersTest, LeavingThePasswordGroupChecksVerifyAgain)
{
    TfrmUserdet f(UserAddCode);
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, testsupport::kNoLimit));
    f.edtNewpass->setFocus();
    f.edtNewpass->setText("pw1");
    f.edtVerifypass->setFocus();
    f.edtVerifypass->setText("pw1");
    // Moving back to New passes through Verify, whose check then finds matching passwords.
    f.edtNewpass->setFocus();  // Verify passes on the way back to New
    ASSERT_FALSE(f.isMarked(f.edtVerifypass));
    f.edtNewpass->setText("pw2");
    // Leaving the password group without passing Verify must still recheck it against the changed
    // new password.
    f.edtSigfile->setFocus();  // out of the group without passing Verify
    EXPECT_TRUE(f.isMarked(f.edtVerifypass));
    EXPECT_EQ(f.edtVerifypass->toolTip(), "The verify password does not match the new password");
    EXPECT_FALSE(f.cmdOK->isEnabled());

    f.edtNewpass->setFocus();
    f.edtNewpass->setText("pw1");
    f.edtRealname->setFocus();
    EXPECT_FALSE(f.isMarked(f.edtVerifypass));
}

TEST_F(FrmUsersTest, ListChecksTheRightsOfAddChangeAndDelete)
{
    exec("insert into mnpsmain (name, realname) values ('ann', 'Ann')");
    TfrmUsers list;
    shot(list, "frmusers.png");
    EXPECT_EQ(list.grdUsers->rowCount(), 2);
    // With the first code alone, Add and Change each show the refusal once and open no window.
    setSupervisorRights("_6000000_");
    list.cmdAdd->click();
    list.cmdChange->click();
    EXPECT_EQ(prompter_.messages(), QStringList({"You have not been allowed access to this module",
                                                 "You have not been allowed access to this module"}));
    EXPECT_TRUE(windows().empty());

    // With all three codes, Add opens the user detail form in add mode.
    setSupervisorRights("_6000000__6000002__6000004_");
    list.cmdAdd->click();
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(windows()[0].formClass, "TfrmUserdet");
    EXPECT_EQ(windows()[0].tag.value_or(0), UserAddCode);
}

TEST_F(FrmUsersTest, UserListGrid)
{
    // ann has override on and no rights; bob has override off and one right.
    exec("insert into mnpsmain (name, realname, override) values ('ann', 'Ann', True)");
    exec("insert into mnpsmain (name, realname, override, modules) values ('bob', 'Bob', False, '_1000900_')");
    setSupervisorRights("_6000000__6000002__6000004_");
    TfrmUsers list;
    list.show();
    QApplication::setActiveWindow(&list);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list, testsupport::kNoLimit));
    ui::Grid& g = *list.grdUsers;
    ASSERT_EQ(g.rowCount(), 3);
    auto cell = [&](int row, int column, int role = Qt::DisplayRole) { return g.model()->index(row, column).data(role); };
    auto rowOf = [&](const char* name) {
        for (int r = 0; r < g.rowCount(); ++r) {
            if (cell(r, TfrmUsers::ColName).toString() == name) return r;
        }
        return -1;
    };
    const int ann = rowOf("ann"), bob = rowOf("bob"), s = rowOf("s");
    EXPECT_EQ(cell(ann, TfrmUsers::ColOverride, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(cell(bob, TfrmUsers::ColOverride, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // No rights yet: Ann's row stands out, the others do not.
    const QColor yellow = ui::gridStyle("YellowOnBlack")->background;
    EXPECT_EQ(g.rowStyle(ann, ann).background, yellow);
    EXPECT_NE(g.rowStyle(bob, bob).background, yellow);
    EXPECT_NE(g.rowStyle(s, s).background, yellow);

    SCOPED_TRACE("typing finds the user, Enter changes that user");
    g.setCurrentRow(s);
    g.view()->setFocus();
    // Typing An from the supervisor's row finds ann by name regardless of case.
    QTest::keyClicks(g.view(), "An");
    EXPECT_EQ(g.currentRow(), ann);
    EXPECT_EQ(list.currentRecord(), record("ann"));
    // Enter opens the change form and records which user is being edited.
    QTest::keyClick(g.view(), Qt::Key_Return);
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(windows()[0].tag.value_or(0), UserChangeCode);
    EXPECT_EQ(UserBeingEdited, record("ann"));

    SCOPED_TRACE("a saved user is read again and made current");
    exec("update mnpsmain set modules='_1000900_' where name='ann'");
    // Reloading with ann's record makes her row current again, now without the yellow style since
    // she has a right.
    list.reload(record("ann"));
    EXPECT_EQ(g.currentRow(), rowOf("ann"));
    EXPECT_NE(g.rowStyle(rowOf("ann"), 0).background, yellow);
}

TEST_F(FrmUsersTest, ModuleGridGroupsByCategoryAndTicksInPlace)
{
    exec("insert into mnpsmain (name, realname, modules) values ('ann', 'Ann', '')");
    UserBeingEdited = record("ann");
    TfrmModule f;
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, testsupport::kNoLimit));
    QTreeView* view = f.grdModule->view();
    const QAbstractItemModel* m = view->model();
    QSet<QString> categories;
    // Categories are counted from the offered modules, and the model has one top-level group row
    // for each of them.
    for (const OfferedModule& o : f.rows()) categories << o.modtype;
    ASSERT_GE(categories.size(), 2);
    ASSERT_EQ(m->rowCount(), categories.size());  // a group row per category
    for (int g = 0; g < m->rowCount(); ++g) EXPECT_FALSE(view->isExpanded(m->index(g, 0))) << g;  // collapsed

    // Open the first group, tick its first module with Space, the second with a click.
    view->expand(m->index(0, 0));
    // Row 0 of the first group is its first module; currentRow maps it to an index into rows().
    const QModelIndex first = m->index(0, TfrmModule::ColModdesc, m->index(0, 0));
    view->setCurrentIndex(first);
    view->setFocus();
    const int row = f.grdModule->currentRow();
    ASSERT_GE(row, 0);
    // Space toggles the current module's tick and sets the edit flag.
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(f.rows()[row].allow);
    EXPECT_TRUE(f.fieldsChanged());
    // The tick keeps the groups as they were and the current row.
    EXPECT_TRUE(view->isExpanded(m->index(0, 0)));
    EXPECT_FALSE(view->isExpanded(m->index(1, 0)));
    EXPECT_EQ(f.grdModule->currentRow(), row);

    // The second module of the first group is expected to be the next entry in rows().
    const QModelIndex box = m->index(1, TfrmModule::ColAllow, m->index(0, 0));
    ASSERT_TRUE(box.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(box).center());
    EXPECT_TRUE(f.rows()[row + 1].allow);
    ASSERT_TRUE(f.cmdOKClick());
    // Saved rights join the ticked modules' codes, each wrapped in underscores.
    EXPECT_EQ(scalar("select modules from mnpsmain where name='ann'").toString(),
              "_" + f.rows()[row].module + "__" + f.rows()[row + 1].module + "_");
}

TEST_F(FrmUsersTest, ModuleRightsWindow)
{
    // 9999999 is a code the grid does not offer; it must survive both saves below.
    exec("insert into mnpsmain (name, realname, modules) values ('ann', 'Ann', '_9999999__1000905_')");
    exec("insert into mnpsmain (name, realname, modules) values ('bob', 'Bob', '_2009100__1000900_')");
    UserBeingEdited = record("ann");
    {
        TfrmModule f;
        f.grdModule->expandAll();
        shot(f, "frmmodule.png");
        EXPECT_EQ(f.windowTitle(), "Manage Module Access For Ann");
        EXPECT_EQ(f.cboUsername->count(), 2);  // the other users
        // cmdAllClick(false) clears every tick before three are ticked again.
        f.cmdAllClick(false);
        for (const char* m : {"1000900", "1000905", "1000910"}) f.setAllow(m, true);
        ASSERT_TRUE(f.cmdOKClick());
    }
    // The module the grid does not offer keeps its right.
    EXPECT_EQ(scalar("select modules from mnpsmain where name='ann'").toString(),
              "_1000900__1000905__1000910__9999999_");
    {
        TfrmModule f;
        f.cboUsername->setCurrentText("bob");
        // Cloning replaces ann's offered rights with bob's and sets the edit flag; the code the
        // grid does not offer is still kept.
        f.cmdCloneClick();
        EXPECT_TRUE(f.fieldsChanged());
        ASSERT_TRUE(f.cmdOKClick());
    }
    EXPECT_EQ(scalar("select modules from mnpsmain where name='ann'").toString(), "_1000900__2009100__9999999_");
    {
        TfrmModule f;
        // Unticking a module is an unsaved change, so closing asks. Answering No keeps the form.
        f.setAllow("1000900", false);
        prompter_.clear();
        prompter_.answer(ui::Button::No);
        f.reject();
        EXPECT_EQ(prompter_.messages().value(0),
                  "Record appears to have been changed. Do you wish to discard changes?");
    }
}

}  // namespace
