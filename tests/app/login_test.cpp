// The login and module access prompt.

#include "tests/app/appfixture.h"

#include "app/forms/frmaccess.h"
#include "app/forms/registerappforms.h"
#include "app/loginrules.h"
#include "core/modulecodes.h"
#include "platform/ui/access.h"
#include "platform/ui/keyboardstate.h"
#include "core/dtaqry3.h"
#include "platform/ui/widgets/skins.h"
#include "services/passwords.h"
#include "tests/support/typing.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Fixture for the login prompt. It adds two users whose passwords are stored hashed: ann (access
// 3, may override) and bob (access 9, may not). It turns login mode on; only the module test turns
// it off.
class LoginTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        start();
        exec("insert into mnpsmain (name, password, access, override) values ('ann', :p, 3, True)",
             {{"p", HashUserPassword("Secret")}});
        exec("insert into mnpsmain (name, password, access, override) values ('bob', :p, 9, False)",
             {{"p", HashUserPassword("pw")}});
        AccessLoginMode = true;
    }
};

TEST_F(LoginTest, ThreeUnknownNamesEndThePromptWithoutAnyPasswordTried)
{
    AccessPrompt p(mod::AccessProgram);
    p.show();
    // nameExit returns where focus goes next. After an unknown name it stays on the name box until
    // the third one, which closes the prompt.
    EXPECT_EQ(p.nameExit("zed"), AccessPrompt::Next::NameBox);
    EXPECT_EQ(p.nameExit("yan"), AccessPrompt::Next::NameBox);
    EXPECT_EQ(p.nameExit("xu"), AccessPrompt::Next::Close);
    p.close();
    EXPECT_FALSE(AccessGranted);
    EXPECT_EQ(prompter_.messages(), QStringList({"Name is not valid. You have 2 tries left.",
                                                 "Name is not valid. You have 1 try left.",
                                                 "Name is not valid. You have 0 tries left."}));
    // Unknown names never reach the password, so all three password tries remain.
    EXPECT_EQ(p.passwordTries(), 3);
}

TEST_F(LoginTest, PasswordsMatchWithBlanksAroundButNotInAnotherCase)
{
    AccessPrompt p(mod::AccessProgram);
    p.show();
    // Names are matched regardless of case.
    ASSERT_EQ(p.nameExit("ANN"), AccessPrompt::Next::PasswordBox);  // found without regard to case
    // OK before any password is checked returns false, even with a known name.
    EXPECT_FALSE(p.ok("ANN"));                                        // no password checked yet
    // Passwords compare with case counting. A miss clears the box and uses one of three password
    // tries, leaving 2.
    EXPECT_EQ(p.passwordExit("secret"), AccessPrompt::Next::PasswordBox);
    EXPECT_TRUE(p.passwordCleared());
    EXPECT_EQ(p.passwordTries(), 2);
    EXPECT_EQ(p.nameTries(), 3);  // a wrong password costs no name try
    // Blanks around the typed password are ignored, so "  Secret " matches.
    EXPECT_EQ(p.passwordExit("  Secret "), AccessPrompt::Next::OkButton);
    EXPECT_TRUE(p.okEnabled());
    EXPECT_TRUE(p.ok("ANN"));
    EXPECT_TRUE(AccessGranted);
    // The current user takes the name as typed, along with the row's record number, access level
    // and override flag.
    EXPECT_EQ(CurrentUserName, QStringLiteral("ANN"));  // as typed
    EXPECT_EQ(CurrentUserRecNo, scalar("select record from mnpsmain where name='ann'").toInt());
    EXPECT_EQ(CurrentUserAccess, 3);
    EXPECT_TRUE(CurrentUserOverride);
    EXPECT_EQ(prompter_.messages(), QStringList{"Password is not correct. You have 2 tries left."});
}

// A password an earlier program stored as typed is accepted by the same
// rule (blanks around it ignored, case counting) and stored hashed at once;
// a wrong one leaves it as it is.
TEST_F(LoginTest, APasswordStoredAsTypedLogsInAndIsStoredHashed)
{
    exec("insert into mnpsmain (name, password, access) values ('cy', ' Old Pw', 3)");
    // Reads the stored password afresh on each call, so each check sees the row as it is then.
    const auto stored = [this] { return scalar("select password from mnpsmain where name='cy'").toString(); };
    {
        AccessPrompt p(mod::AccessProgram);
        p.show();
        ASSERT_EQ(p.nameExit("cy"), AccessPrompt::Next::PasswordBox);
        // A wrong case is refused, and the plain password is not rewritten on a miss.
        EXPECT_EQ(p.passwordExit("old pw"), AccessPrompt::Next::PasswordBox);
        EXPECT_EQ(stored(), " Old Pw");
        // The stored " Old Pw" and the typed "Old Pw  " match once blanks around both are ignored.
        EXPECT_EQ(p.passwordExit("Old Pw  "), AccessPrompt::Next::OkButton);
        EXPECT_TRUE(p.ok("cy"));
    }
    // After the successful login, the column holds a hash that checks against the trimmed
    // password.
    EXPECT_TRUE(IsUserPasswordHash(stored()));
    EXPECT_TRUE(CheckUserPassword("Old Pw", stored()));
    // The next login checks the hash.
    AccessPrompt again(mod::AccessProgram);
    again.show();
    ASSERT_EQ(again.nameExit("cy"), AccessPrompt::Next::PasswordBox);
    // The hash also accepts the password with a blank in front.
    EXPECT_EQ(again.passwordExit(" Old Pw"), AccessPrompt::Next::OkButton);
    // prompter_ collects messages across both prompts. The one miss in the first prompt is the
    // only message, so the second login raised none.
    EXPECT_EQ(prompter_.messages(), QStringList{"Password is not correct. You have 2 tries left."});
}

// In a users table not yet brought up to date, whose password column is too
// narrow for the hash, the password stays as typed: a cut hash would lock
// the user out.
TEST_F(LoginTest, APasswordStoredAsTypedStaysWhereTheHashWouldBeCut)
{
    exec("delete from mnpsmain where name in ('ann', 'bob')");
    // Narrowed to 10 characters, the column holds "Old Pw" but not a hash.
    exec("alter table mnpsmain redefine password varchar(10)");
    exec("insert into mnpsmain (name, password, access) values ('cy', 'Old Pw', 3)");
    // Two logins in a row: each accepts the plain password, and neither leaves anything but the
    // plain text in the column.
    for (int login = 0; login < 2; ++login) {
        SCOPED_TRACE(login);
        AccessPrompt p(mod::AccessProgram);
        p.show();
        ASSERT_EQ(p.nameExit("cy"), AccessPrompt::Next::PasswordBox);
        EXPECT_EQ(p.passwordExit("Old Pw"), AccessPrompt::Next::OkButton);
        EXPECT_EQ(scalar("select password from mnpsmain where name='cy'").toString(), "Old Pw");
    }
}

// A stored hash naming a cost of its own is not a password of this program:
// "Password is not correct", never an error or a long wait.
TEST_F(LoginTest, AStoredHashWithOtherParametersIsAWrongPassword)
{
    // The hash's parameter text is swapped for other parameters. The check must treat that as a
    // wrong password rather than throw or compute with them.
    const QString hash = HashUserPassword("pw");
    for (const char* cost : {"ln=20,r=99,p=1", "ln=18,r=8,p=4"}) {
        SCOPED_TRACE(cost);
        exec("update mnpsmain set password=:p where name='bob'",
             {{"p", QString(hash).replace("ln=15,r=8,p=1", QString::fromLatin1(cost))}});
        // Messages are cleared for each cost, so each pass expects exactly one message of its own.
        prompter_.clear();
        AccessPrompt p(mod::AccessProgram);
        p.show();
        ASSERT_EQ(p.nameExit("bob"), AccessPrompt::Next::PasswordBox);
        // Preset to Close, so a throw inside passwordExit leaves a value that also fails the check
        // after it.
        AccessPrompt::Next next = AccessPrompt::Next::Close;
        EXPECT_NO_THROW(next = p.passwordExit("pw"));
        EXPECT_EQ(next, AccessPrompt::Next::PasswordBox);
        EXPECT_EQ(prompter_.messages(), QStringList{"Password is not correct. You have 2 tries left."});
    }
}

TEST_F(LoginTest, ThreeWrongPasswordsEndThePrompt)
{
    AccessPrompt p(mod::AccessProgram);
    p.show();
    p.nameExit("ann");
    p.passwordExit("a");
    p.passwordExit("b");
    // The third miss closes the prompt without granting access, and the count reaches 0.
    EXPECT_EQ(p.passwordExit("c"), AccessPrompt::Next::Close);
    EXPECT_EQ(prompter_.messages().last(), QStringLiteral("Password is not correct. You have 0 tries left."));
    EXPECT_FALSE(AccessGranted);
}

TEST_F(LoginTest, ACancelledOrFailedPromptLeavesTheOverrideFlag)
{
    CurrentUserOverride = false;
    {
        AccessPrompt p(mod::AccessProgram);
        p.show();
        // A known name already sets CurrentUserOverride from that user's row, before any password.
        p.nameExit("ann");  // ann may override
        EXPECT_TRUE(CurrentUserOverride);
        p.close();  // Cancel
    }
    // Cancelling puts back the flag held before the prompt opened.
    EXPECT_FALSE(CurrentUserOverride);
    EXPECT_FALSE(AccessGranted);
}

TEST_F(LoginTest, ALevelAboveTheModulesCostsNoTry)
{
    // The module's row now asks for level 5. bob's 9 is above it and is refused; ann's 3 passes.
    exec("update mnmodcod set modaccess=5 where module='1000900'");
    // A module prompt rather than a login.
    AccessLoginMode = false;
    AccessPrompt p(mod::ManageInvoiceData);
    p.show();
    EXPECT_EQ(p.nameExit("bob"), AccessPrompt::Next::NameBox);
    EXPECT_EQ(prompter_.messages(), QStringList{"Access to this module not allowed"});
    // The refusal costs no name try; all 3 remain.
    EXPECT_EQ(p.nameTries(), 3);
    EXPECT_EQ(p.nameExit("ann"), AccessPrompt::Next::PasswordBox);
    p.passwordExit("Secret");
    EXPECT_TRUE(p.ok("ann"));
    EXPECT_EQ(CurrentUserRecNo, -1);  // a module prompt makes nobody current
}

TEST_F(LoginTest, TheStatusLine)
{
    // Each case gives a tag, the caption placed in Settings[slot::AccessCaption], the expected
    // status line and the module level. A caption, when set, replaces the status. Tag 0 reads
    // "User Login", and a tag with no known name reads "Unknown".
    const struct {
        int tag;
        const char* caption;
        const char* status;
        int level;
    } cases[] = {
        {0, "", "User Login", 9},
        {mod::AccessProgram, "", "Access Program", 9},
        {mod::AccessProgram, "Login New User", "Login New User", 9},
        {1234567, "", "Unknown", 9},
    };
    for (const auto& c : cases) {
        Settings[slot::AccessCaption] = QString::fromLatin1(c.caption);
        AccessPrompt p(c.tag);
        p.show();
        EXPECT_EQ(p.statusText(), QString::fromLatin1(c.status)) << c.tag;
        EXPECT_EQ(p.moduleLevel(), c.level);
        // Every fresh prompt starts with OK disabled and the name box marked.
        EXPECT_FALSE(p.okEnabled());
        EXPECT_TRUE(p.nameMarked());
    }
}

TEST_F(LoginTest, TheWindowLogsInWithKeysAndRefusesOkBeforeThePasswordIsChecked)
{
    TfrmAccess form(mod::AccessProgram);
    form.show();
    QApplication::setActiveWindow(&form);
    QTest::keyClicks(form.edtName, "ann");
    // Enter in the name box checks the name, and the password box is enabled only when the name is
    // known.
    QTest::keyClick(form.edtName, Qt::Key_Return);  // Enter moves on, checking the name
    EXPECT_TRUE(form.edtPassword->isEnabled());
    form.edtPassword->setFocus();
    QTest::keyClicks(form.edtPassword, "secret");
    // OK with an unchecked password checks it first. A wrong one keeps the dialog open, shows the
    // message and empties the box.
    form.cmdOK->click();  // checked first: wrong, so the prompt stays
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(prompter_.messages(), QStringList{"Password is not correct. You have 2 tries left."});
    EXPECT_TRUE(form.edtPassword->text().isEmpty());
    QTest::keyClicks(form.edtPassword, "Secret");
    form.cmdOK->click();  // the click checks the password first
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(AccessGranted);
    EXPECT_EQ(CurrentUserName, QStringLiteral("ann"));
}

TEST_F(LoginTest, EnterAfterTheRightPasswordLogsInAndAfterAWrongOneAsksAgain)
{
    TfrmAccess form(mod::AccessProgram);
    form.show();
    QApplication::setActiveWindow(&form);
    QTest::keyClicks(form.edtName, "ann");
    QTest::keyClick(form.edtName, Qt::Key_Return);
    form.edtPassword->setFocus();
    QTest::keyClicks(form.edtPassword, "secret");
    // Enter in the password box checks it as OK does. A miss keeps the dialog open.
    QTest::keyClick(form.edtPassword, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(prompter_.messages(), QStringList{"Password is not correct. You have 2 tries left."});
    QTest::keyClicks(form.edtPassword, "Secret");
    QTest::keyClick(form.edtPassword, Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(AccessGranted);
    EXPECT_EQ(CurrentUserName, QStringLiteral("ann"));
}

// Name, Tab, password, Enter is a login; so is name, a click on the
// password box, password, Enter.
TEST_F(LoginTest, TabOrAClickOnThePasswordLeavesTheNameAsEnterDoes)
{
    // Runs once with Tab and once with a mouse click. Either must check the name, enable the
    // password box and move focus there, and must raise no message.
    for (const bool click : {false, true}) {
        TfrmAccess form(mod::AccessProgram);
        form.show();
        QApplication::setActiveWindow(&form);
        QTest::keyClicks(form.edtName, "ann");
        if (click) {
            QTest::mouseClick(form.edtPassword, Qt::LeftButton);
        } else {
            QTest::keyClick(form.edtName, Qt::Key_Tab);
        }
        ASSERT_TRUE(form.edtPassword->isEnabled()) << click;
        EXPECT_TRUE(form.edtPassword->hasFocus()) << click;
        QTest::keyClicks(form.edtPassword, "Secret");
        QTest::keyClick(form.edtPassword, Qt::Key_Return);
        EXPECT_EQ(form.result(), QDialog::Accepted) << click;
        EXPECT_TRUE(prompter_.messages().isEmpty()) << click;
    }
}

// The empty boxes are yellow under either skin, the disabled password box
// too; a name typed gives the name box the skin's colour back.
TEST_F(LoginTest, TheMarksShowUnderEitherSkin)
{
    // Pending events are processed first so the style is applied. Then the centre pixel of the
    // widget's grab is taken as its colour.
    const auto middle = [](QWidget* w) {
        QApplication::processEvents();
        const QImage img = w->grab().toImage();
        return QColor(img.pixel(img.width() / 2, img.height() / 2));
    };
    const QColor yellow(0xFF, 0xFF, 0x00);
    // Every skin the app offers is applied in turn, and a new form is built under each.
    for (const QString& skin : ui::skinNames()) {
        SCOPED_TRACE(skin.toStdString());
        ui::applySkin(skin);
        TfrmAccess form(mod::AccessProgram);
        ASSERT_TRUE(testsupport::showActive(&form));
        EXPECT_EQ(middle(form.edtName), yellow);
        EXPECT_EQ(middle(form.edtPassword), yellow);
        QTest::keyClicks(form.edtName, "ann");
        EXPECT_NE(middle(form.edtName), yellow);
    }
    // Clears the stylesheet the last skin left, so later tests do not draw under it.
    qApp->setStyleSheet(QString());
}

TEST_F(LoginTest, TheBoxesTypeOverUnlessInsertIsOn)
{
    TfrmAccess form(mod::AccessProgram);
    form.show();
    QApplication::setActiveWindow(&form);
    // The insert toggle is a global. Its value is saved and put back at the end.
    const bool insertWas = ui::insertToggle();
    for (const bool insert : {false, true}) {
        ui::setInsertToggle(insert);
        form.edtName->setText(QStringLiteral("bxb"));
        form.edtName->setFocus();
        // With the cursor after "b", typing "o" replaces the "x" in overwrite mode ("bob") and is
        // inserted in insert mode ("boxb").
        form.edtName->setCursorPosition(1);
        QTest::keyClicks(form.edtName, "o");
        EXPECT_EQ(form.edtName->text(), insert ? QStringLiteral("boxb") : QStringLiteral("bob")) << insert;
    }
    ui::setInsertToggle(insertWas);
}

TEST_F(LoginTest, TheProgramsAccessCheckGuardsTheBrowseForms)
{
    // Installed with the program's hooks: a right held passes, one not held
    // is refused with the access message.
    InstallAppFormHooks();
    // bob holds only the debtor browse right: ManageDebtors passes and AddDebtors is refused.
    exec("update mnpsmain set modules='_1000600_' where name='bob'");
    CurrentUserRecNo = scalar("select record from mnpsmain where name='bob'").toInt();
    CurrentUserName = QStringLiteral("bob");
    // The user rows may already be read into qryMnpsmain. Closing it makes the access check read
    // the rights just written.
    if (dtaQry3) dtaQry3->qryMnpsmain.close();  // read again with the rights just set
    EXPECT_TRUE(ui::checkAccess(mod::ManageDebtors));
    EXPECT_FALSE(ui::checkAccess(mod::AddDebtors));
    // Only the refused check shows a message; the passing one is silent.
    EXPECT_EQ(prompter_.messages(), QStringList{"You have not been allowed access to this module"});
}

}  // namespace
