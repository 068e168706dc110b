// Users and their module rights, headless.

#include "tests/app/appfixture.h"

#include "app/loginrules.h"
#include "app/rights.h"
#include "app/users.h"
#include "services/passwords.h"

namespace {

class UsersTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        start();
        // Every test acts as the user named 's', whose record is read only after start() has run.
        CurrentUserRecNo = supervisor();
    }
    int supervisor() { return scalar("select record from mnpsmain where name='s'").toInt(); }
    // Rights are one string of module codes, each wrapped in underscores, so "_6000000__6000007_"
    // grants two modules. Closing and reopening the query makes the new string visible before the
    // next rights check.
    void setSupervisorRights(const QString& rights)
    {
        exec("update mnpsmain set modules=:m where name='s'", {{"m", rights}});
        dtaQry3->qryMnpsmain.close();  // the rights check reads the users query
        dtaQry3->qryMnpsmain.open();
    }
};

TEST_F(UsersTest, NewUserLogsInWithItsPasswordStoredHashed)
{
    UserDetails u;
    u.name = "clerk";
    u.realName = "Counter Clerk";
    u.changePassword = true;
    // The surrounding spaces are not kept as part of the password: the check below succeeds with
    // "Open Sesame" against the stored value.
    u.password = " Open Sesame ";
    const int record = SaveUser(u).record;
    ASSERT_GT(record, 0);
    const QString stored = scalar("select password from mnpsmain where record=:n", {{"n", record}}).toString();
    EXPECT_NE(stored, "Open Sesame");
    EXPECT_TRUE(CheckUserPassword("Open Sesame", stored));
    // A new user starts with an empty rights string, so it holds no module rights.
    EXPECT_TRUE(scalar("select modules from mnpsmain where record=:n", {{"n", record}}).toString().isEmpty());

    AccessLoginMode = true;
    AccessPrompt p(LoginModuleCode);
    p.show();
    // The name typed in capitals still finds "clerk". A known name moves on to the password box,
    // and the right password moves on to the OK button.
    EXPECT_EQ(p.nameExit("CLERK"), AccessPrompt::Next::PasswordBox);
    EXPECT_EQ(p.passwordExit("Open Sesame"), AccessPrompt::Next::OkButton);
    EXPECT_TRUE(p.ok("CLERK"));
    p.close();
    // A successful ok() makes the logged-in user the current one.
    EXPECT_EQ(CurrentUserRecNo, record);

    SCOPED_TRACE("a change without Change Password keeps the password");
    // Setting the record makes SaveUser change that row rather than add one.
    u.record = record;
    u.changePassword = false;
    u.realName = "Senior Clerk";
    ASSERT_EQ(SaveUser(u).record, record);
    EXPECT_EQ(scalar("select password from mnpsmain where record=:n", {{"n", record}}).toString(), stored);
    EXPECT_EQ(scalar("select realname from mnpsmain where record=:n", {{"n", record}}).toString(), "Senior Clerk");
}

TEST_F(UsersTest, AChangeOfAUserDeletedMeanwhileIsNotReportedSaved)
{
    UserDetails u;
    u.name = "temp";
    u.changePassword = true;
    u.password = "x";
    u.record = SaveUser(u).record;
    ASSERT_GT(u.record, 0);
    exec("delete from mnpsmain where record=:n", {{"n", u.record}});
    u.realName = "Temporary";
    // Saving a user whose row is gone returns record 0. The query below, covering both cases of
    // the name, shows that no row was added again.
    EXPECT_EQ(SaveUser(u).record, 0);
    EXPECT_EQ(scalar("select count(*) from mnpsmain where name='TEMP' or name='temp'").toInt(), 0);
    // Said as what it is: another workstation deleted the user.
    EXPECT_TRUE(prompter_.messages().contains("That record has been deleted or its ID changed"));
}

TEST_F(UsersTest, DetailChecks)
{
    UserDetails u;
    u.name = "Ann";
    u.changePassword = true;
    u.password = "x";
    const int ann = SaveUser(u).record;
    // The second argument is the record being edited (0 for a new user), so a name clashes only
    // with another user's record.
    EXPECT_EQ(CheckUserName("", 0), "Field cannot be blank");
    EXPECT_EQ(CheckUserName("ANN", 0), "User name already entered");
    EXPECT_EQ(CheckUserName("aNn", supervisor()), "User name already entered");  // renaming to another's name
    EXPECT_TRUE(CheckUserName("ANN", ann).isEmpty());                            // keeping one's own
    EXPECT_TRUE(CheckUserName("bob", 0).isEmpty());

    const QString stored = HashUserPassword("Secret");
    EXPECT_TRUE(CheckExistingPassword(" Secret ", stored, false).isEmpty());
    EXPECT_EQ(CheckExistingPassword("secret", stored, false), "Existing password is not valid");
    EXPECT_EQ(CheckExistingPassword("", stored, false), "Field cannot be blank");
    // The third argument lets a blank existing password through, as after Reset.
    EXPECT_TRUE(CheckExistingPassword("", stored, true).isEmpty());  // after Reset
    EXPECT_EQ(CheckVerifyPassword("abc", "abd"), "The verify password does not match the new password");
    EXPECT_EQ(CheckVerifyPassword("abc", ""), "Field cannot be blank");
    EXPECT_TRUE(CheckVerifyPassword("abc", "abc").isEmpty());

    // The reason is filled in only when the file is missing.
    QString reason;
    QFile sig(company_ + "/Sign.jpg");
    ASSERT_TRUE(sig.open(QIODevice::WriteOnly));
    sig.close();
    // A path given without an extension gets ".jpg". "Sign.jpg" exists, so no reason is given,
    // while "sign.jpg" is looked for as written and is not found.
    EXPECT_EQ(NormaliseSignatureFile(company_ + "/Sign", reason), company_ + "/Sign.jpg");
    EXPECT_TRUE(reason.isEmpty());
    EXPECT_EQ(NormaliseSignatureFile(company_ + "/sign", reason), company_ + "/sign.jpg");
    EXPECT_EQ(reason, "File not found");  // paths keep their case
    EXPECT_TRUE(NormaliseSignatureFile("", reason).isEmpty());
    EXPECT_TRUE(reason.isEmpty());
}

TEST_F(UsersTest, DeleteRefusedWhileInUseAndNeedsItsOwnRight)
{
    UserDetails u;
    u.name = "temp";
    u.changePassword = true;
    u.password = "t";
    const int temp = SaveUser(u).record;
    exec("insert into userlog (userrecno, module, action) values (:n, 'Login', 'LOGIN')", {{"n", temp}});
    // Any userlog row that names the user blocks the deletion.
    EXPECT_FALSE(DeleteUser(temp));
    EXPECT_EQ(prompter_.messages().value(0), "This user cannot be deleted because it is being used");
    exec("delete from userlog where userrecno=:n", {{"n", temp}});

    // A holder of the users module alone may not delete.
    setSupervisorRights("_6000000_");
    prompter_.clear();
    EXPECT_FALSE(DeleteUser(temp));
    EXPECT_EQ(prompter_.messages().value(0), "You have not been allowed access to this module");

    // The users module together with 6000007 is enough to delete.
    setSupervisorRights("_6000000__6000007_");
    prompter_.clear();
    // This answers the confirmation question that DeleteUser asks.
    prompter_.answer(ui::Button::Yes);
    EXPECT_TRUE(DeleteUser(temp));
    EXPECT_EQ(scalar("select count(*) from mnpsmain where record=:n", {{"n", temp}}).toInt(), 0);
    // The deletion leaves exactly one mdaccess row for module 6000007.
    EXPECT_EQ(scalar("select count(*) from mdaccess where module='6000007'").toInt(), 1);
}

TEST_F(UsersTest, RightsStringTicksCloneAndModulesOutsideTheGrid)
{
    // These are the rows the rights grid offers, each with a module code, a type prefix and an
    // allow flag.
    QVector<OfferedModule> rows = OfferedModules();
    ASSERT_FALSE(rows.isEmpty());
    QStringList codes;
    for (const OfferedModule& m : rows) {
        // Module 5000095 is never offered, so it is used below as a right the grid cannot show.
        EXPECT_NE(m.module, "5000095");
        // Of the asset register only the asset list's Add, which a GL line
        // on an asset account opens.
        if (m.modtype.startsWith("T-")) EXPECT_EQ(m.module, "2004110");
        else EXPECT_TRUE(QString("A-B-C-O-G-D-N-H-F-L-M-P-").contains(m.modtype.left(2))) << m.modtype.toStdString();
        codes << m.module;
    }
    // The functions the menus show can be granted, with what their windows
    // ask: cheque writing, the year-end closing, the price table, the
    // capital goods adjustment, the budgets, the format editor, the sales
    // orders and the GST verification status (catalogue rows not in use)
    // and the stock bring-forward (no row).
    for (const char* code : {"2003000", "2003035", "2003065", "5000050", "1001960", "1000800", "1000805", "1000840",
                             "4000045", "4000905", "4000920", "4000925", "2007155", "2008500", "2008505", "2008535",
                             "1000995", "4001180", "4001185", "2004110"})
        EXPECT_TRUE(codes.contains(code)) << code;
    // With every row cleared and three rows ticked, BuildRightsString wraps each ticked code in
    // underscores and joins them.
    SetAllAllow(rows, false);
    for (OfferedModule& m : rows) {
        if (m.module == "1000900" || m.module == "1000905" || m.module == "1000910") m.allow = true;
    }
    EXPECT_EQ(BuildRightsString(rows, QString()), "_1000900__1000905__1000910_");

    SCOPED_TRACE("rights to modules the grid does not offer are kept");
    const QString old = "_1000900__5000095__9999999_";
    SetAllAllow(rows, false);
    // From the old string "_1000900__5000095__9999999_", 1000900 is offered and now unticked, so
    // it is dropped. 5000095 and 9999999 are not in the grid, so they are kept.
    EXPECT_EQ(BuildRightsString(rows, old), "_5000095__9999999_");

    SCOPED_TRACE("clone");
    exec("insert into mnpsmain (name, realname, modules) values ('ann', 'Ann', '_1000905__2009100_')");
    SetAllAllow(rows, true);
    // Cloning from the same user, or from a name that has no record, fails and leaves the rows as
    // they were.
    EXPECT_FALSE(CloneRights(rows, "s", "s"));
    EXPECT_EQ(prompter_.messages().value(0), "Cannot clone the same user");
    EXPECT_FALSE(CloneRights(rows, "nobody", "s"));
    ASSERT_TRUE(CloneRights(rows, "ann", "s"));
    // Every row was ticked before the clone, yet only Ann's two codes remain, so cloning replaces
    // every allow flag with the source user's rights.
    EXPECT_EQ(BuildRightsString(rows, QString()), "_1000905__2009100_");

    // The last argument is the rights string stored just before, read at the moment of the call.
    ASSERT_TRUE(SaveUserRights(supervisor(), "Supervisor", "_1000905_", scalar("select modules from mnpsmain where name='s'").toString()).saved);
    EXPECT_EQ(scalar("select modules from mnpsmain where name='s'").toString(), "_1000905_");
}

}  // namespace
