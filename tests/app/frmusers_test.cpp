// The users, user detail and module rights windows offscreen.

#include "tests/app/appfixture.h"

#include "app/forms/frmmodule.h"
#include "app/forms/frmusers.h"
#include "app/users.h"
#include "services/passwords.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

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
    EXPECT_FALSE(f.edtPassword->isVisible());
    EXPECT_TRUE(f.isMarked(f.edtNewpass));
    EXPECT_FALSE(f.cmdOK->isEnabled());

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
    EXPECT_TRUE(f.isMarked(f.edtNewpass));
}

TEST_F(FrmUsersTest, ChangingNeedsTheOldPasswordUnlessReset)
{
    exec("insert into mnpsmain (name, password, realname) values ('ann', :p, 'Ann')", {{"p", HashUserPassword("old")}});
    UserBeingEdited = record("ann");
    TfrmUserdet f(UserChangeCode);
    f.show();
    EXPECT_EQ(f.windowTitle(), "Changing User's Data");
    EXPECT_EQ(f.edtName->text(), "ann");
    EXPECT_FALSE(f.grpPassword->isEnabled());
    type(f, f.edtName, "S");
    EXPECT_TRUE(f.isMarked(f.edtName));
    type(f, f.edtName, "ann");
    f.chkChgpass->setChecked(true);
    type(f, f.edtPassword, "wrong");
    EXPECT_EQ(f.edtPassword->toolTip(), "Existing password is not valid");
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.edtNewpass->setFocus();
    f.edtNewpass->setText("pw1");
    f.edtVerifypass->setFocus();
    f.edtVerifypass->setText("pw1");
    f.edtNewpass->setFocus();  // Verify passes on the way back to New
    ASSERT_FALSE(f.isMarked(f.edtVerifypass));
    f.edtNewpass->setText("pw2");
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
    setSupervisorRights("_6000000_");
    list.cmdAdd->click();
    list.cmdChange->click();
    EXPECT_EQ(prompter_.messages(), QStringList({"You have not been allowed access to this module",
                                                 "You have not been allowed access to this module"}));
    EXPECT_TRUE(windows().empty());

    setSupervisorRights("_6000000__6000002__6000004_");
    list.cmdAdd->click();
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(windows()[0].formClass, "TfrmUserdet");
    EXPECT_EQ(windows()[0].tag.value_or(0), UserAddCode);
}

TEST_F(FrmUsersTest, ModuleRightsWindow)
{
    exec("insert into mnpsmain (name, realname, modules) values ('ann', 'Ann', '_9999999__1000905_')");
    exec("insert into mnpsmain (name, realname, modules) values ('bob', 'Bob', '_2009100__1000900_')");
    UserBeingEdited = record("ann");
    {
        TfrmModule f;
        f.grdModule->expandAll();
        shot(f, "frmmodule.png");
        EXPECT_EQ(f.windowTitle(), "Manage Module Access For Ann");
        EXPECT_EQ(f.cboUsername->count(), 2);  // the other users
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
        f.cmdCloneClick();
        EXPECT_TRUE(f.fieldsChanged());
        ASSERT_TRUE(f.cmdOKClick());
    }
    EXPECT_EQ(scalar("select modules from mnpsmain where name='ann'").toString(), "_1000900__2009100__9999999_");
    {
        TfrmModule f;
        f.setAllow("1000900", false);
        prompter_.clear();
        prompter_.answer(ui::Button::No);
        f.reject();
        EXPECT_EQ(prompter_.messages().value(0),
                  "Record appears to have been changed. Do you wish to discard changes?");
    }
}

}  // namespace
