// Module rights, the login prompt's gate and the user log.

#include "core/utils.h"
#include "core/modulecodes.h"
#include "services/comutils.h"
#include "services/statements.h"
#include "platform/ui/windowkit.h"
#include "tests/support/companyfixture.h"

#include <QDateTime>

#include <thread>

namespace {

// The hooks are cleared in TearDown because a test's lambdas capture its locals by reference and
// must never be called after the test has returned.
class ModuleAccessTest : public CompanyFixture {
protected:
    void TearDown() override
    {
        AccessDialogHook = nullptr;
        MainWindowVisibleHook = nullptr;
        CompanyFixture::TearDown();
    }

    // Inserts a user with the given module string and override flag and returns its record number,
    // read back by name. Names must therefore be unique within a test.
    int addUser(const QString& name, const QString& modules, bool override = false)
    {
        sql("insert into mnpsmain (name, modules, override) values (:n, :m, :o)",
            {{"n", name}, {"m", modules}, {"o", override}});
        return scalar("select record from mnpsmain where name=:n", {{"n", name}}).toInt();
    }
};

TEST_F(ModuleAccessTest, ACodeCountsOnlyBetweenUnderscores)
{
    struct Case {
        const char* modules;
        int code;
        bool granted;
    };
    // A code is granted only when it appears whole between two underscores. "_10009050_" does not
    // grant the shorter code, and the bare digits without underscores grant nothing.
    const Case cases[] = {
        {"_1000900_1000905_1000910_", mod::AddInvoiceData, true},
        {"_1000905_", mod::AddInvoiceData, true},
        {"_10009050_", mod::AddInvoiceData, false},  // a longer code with the same digits
        {"_10009050_", 10009050, true},
        {"_1000905_", 10009050, false},
        {"1000905", mod::AddInvoiceData, false},  // the digits without the underscores
        {"", mod::AddInvoiceData, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Each case gets its own user so one case's modules cannot carry over to the next. The
        // counter keeps the names distinct for addUser's lookup by name.
        CurrentUserRecNo = addUser(QStringLiteral("u%1").arg(i++), QString::fromLatin1(c.modules));
        EXPECT_EQ(HasModuleAccess(c.code), c.granted) << c.modules << " " << c.code;
    }
    // HasModuleAccess must leave the users query closed, as it found it.
    EXPECT_FALSE(dtaQry3->qryMnpsmain.active());  // closed again as it was found

    // -1 means nobody is logged in, and then no code is granted.
    CurrentUserRecNo = -1;
    EXPECT_FALSE(HasModuleAccess(mod::AddInvoiceData));
}

TEST_F(ModuleAccessTest, RefusalIsShownThroughThePrompter)
{
    CurrentUserRecNo = addUser("jo", "_1000900_");
    int prompts = 0;
    // Counts the dialog prompts so the test can show that a refusal does not open one.
    AccessDialogHook = [&](int) { ++prompts; };

    // The user holds "_1000900_", which grants this code, so the check passes without any message.
    EXPECT_TRUE(CheckModuleAccess(mod::ManageInvoiceData));
    EXPECT_TRUE(prompter_.messages().isEmpty());

    // A refusal returns false and is reported once through the prompter as an error message.
    EXPECT_FALSE(CheckModuleAccess(mod::AddInvoiceData));
    ASSERT_EQ(prompter_.records().size(), 1);
    EXPECT_EQ(prompter_.records()[0].message.text, QStringLiteral("You have not been allowed access to this module"));
    EXPECT_EQ(prompter_.records()[0].message.kind, ui::MessageKind::Error);
    EXPECT_EQ(prompts, 0);  // a logged-in user is never prompted for a function
}

TEST_F(ModuleAccessTest, LoginAndNobodyLoggedInGoThroughTheLoginDialog)
{
    const int jo = addUser("jo", "_1000900_");
    QVector<int> shown;
    QVector<bool> mainVisible;
    // Stands in for the access dialog. It records each code shown, checks the caption set for that
    // code, makes jo current only in login mode, and reports access as granted.
    AccessDialogHook = [&](int code) {
        shown << code;
        EXPECT_EQ(Settings[slot::AccessCaption].toString(), code == LoginModuleCode ? "Login New User" : "");
        if (AccessLoginMode) CurrentUserRecNo = jo;
        AccessGranted = true;
    };
    MainWindowVisibleHook = [&](bool visible) { mainVisible << visible; };

    // Nobody logged in: a function code prompts without making anyone current.
    EXPECT_TRUE(CheckModuleAccess(mod::AddInvoiceData));
    // Without a current user, a function code still opens the dialog, but since login mode is off
    // nobody becomes current.
    EXPECT_EQ(CurrentUserRecNo, -1);

    // The login while the program starts hides the main window meanwhile.
    EXPECT_TRUE(CheckModuleAccess(LoginModuleCode, true, QStringLiteral("Login New User")));
    // The startup login hides the main window while the dialog is up and shows it afterwards,
    // which gives the visibility sequence false then true.
    EXPECT_EQ(CurrentUserRecNo, jo);
    EXPECT_EQ(shown, (QVector<int>{mod::AddInvoiceData, LoginModuleCode}));
    EXPECT_EQ(mainVisible, (QVector<bool>{false, true}));

    // A login with a user logged in still prompts; a dialog that fails
    // still gives the main window back.
    AccessDialogHook = [&](int) { throw db::Error(db::ErrEngine, QStringLiteral("broken")); };
    // The throwing dialog checks that the main window is shown again even when the dialog fails,
    // and that the error still reaches the caller.
    mainVisible.clear();
    EXPECT_THROW(CheckModuleAccess(LoginModuleCode, true, QStringLiteral("Login New User")), db::Error);
    EXPECT_EQ(mainVisible, (QVector<bool>{false, true}));

    // Without a dialog nobody is admitted.
    AccessDialogHook = nullptr;
    // AccessGranted and StartupDone are set true beforehand, so a false result can come only from
    // the missing dialog. With no dialog, the main window is never hidden.
    AccessGranted = true;
    StartupDone = true;
    mainVisible.clear();
    EXPECT_FALSE(CheckModuleAccess(LoginModuleCode, true));
    EXPECT_TRUE(mainVisible.isEmpty());
}

TEST_F(ModuleAccessTest, ARightGrantedOrTakenMeanwhileCountsAtTheNextCheck)
{
    CurrentUserRecNo = addUser("jo", "_1000900_");
    // The users query is opened before the rights change, so it holds the old module string. The
    // checks below must read the stored row, not this open one.
    dtaQry3->qryMnpsmain.open();
    sql("update mnpsmain set modules='_1000900_1000905_' where record=:r", {{"r", CurrentUserRecNo}});

    // Not the open users query as last read: the rights as stored now.
    EXPECT_TRUE(HasModuleAccess(mod::AddInvoiceData));
    prompter_.clear();
    EXPECT_TRUE(CheckModuleAccess(mod::AddInvoiceData));
    sql("update mnpsmain set modules='_1000900_' where record=:r", {{"r", CurrentUserRecNo}});
    EXPECT_FALSE(CheckModuleAccess(mod::AddInvoiceData));
    sql("update mnpsmain set modules='_1000900_1000905_' where record=:r", {{"r", CurrentUserRecNo}});
    // The refreshed check sees the regranted right and leaves the users query open, as it was.
    EXPECT_TRUE(HasModuleAccessRefreshed(mod::AddInvoiceData));
    EXPECT_TRUE(HasModuleAccess(mod::AddInvoiceData));
    EXPECT_TRUE(dtaQry3->qryMnpsmain.active());

    // With nobody logged in, even a refreshed check grants nothing.
    CurrentUserRecNo = -1;
    EXPECT_FALSE(HasModuleAccessRefreshed(mod::AddInvoiceData));
}

TEST_F(ModuleAccessTest, OwnerOrOverrideMayChangeARecord)
{
    const int owner = addUser("owner", "");
    // Only boss has the override flag; owner and other have none.
    const int boss = addUser("boss", "", true);
    const int other = addUser("other", "");

    CurrentUserRecNo = owner;
    // A user may change their own record. The override lets boss change owner's record, but owner
    // cannot change boss's record and other cannot change owner's.
    EXPECT_TRUE(IsCurrentUserOrOverride(owner));
    EXPECT_FALSE(IsCurrentUserOrOverride(boss));
    CurrentUserRecNo = boss;
    EXPECT_TRUE(IsCurrentUserOrOverride(owner));
    CurrentUserRecNo = other;
    EXPECT_FALSE(IsCurrentUserOrOverride(owner));
    // A current user number that matches no row is refused without an error, and the users table
    // is left closed.
    CurrentUserRecNo = 9999;  // a user whose row is gone
    EXPECT_FALSE(IsCurrentUserOrOverride(owner));
    EXPECT_FALSE(dtaMod->tblMnpsmain.active());
}

class UserLogTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        ASSERT_TRUE(OpenTables(QStringLiteral("prefer"), true));
        // User 7 is made current so the log rows can be checked for its record number.
        CurrentUserRecNo = 7;
    }

    // Inserts the rows inside one transaction, committed once at the end, so a thousand-row fill
    // is a single save.
    void fillLog(int rows)
    {
        db::Transaction tx(dtaTemp->dbaData);
        for (int i = 0; i < rows; ++i) sql("insert into userlog (action) values ('OLD')");
        tx.commit();
    }
};

TEST_F(UserLogTest, OnlyLoginsAndLogoutsAreLoggedWhileLoggingIsOff)
{
    // With LogUser off, only LOGIN, LOGINNEW and LOGOUT are written; DELETE and POST are dropped.
    Settings[slot::LogUser] = false;
    for (const char* action : {"DELETE", "LOGIN", "LOGINNEW", "LOGOUT", "POST"}) {
        WriteUserLog(QStringLiteral("Some Module"), QString::fromLatin1(action), QStringLiteral("X1"));
    }
    const db::Result r = sql("select action from userlog order by record");
    QStringList actions;
    for (const db::Row& row : r.rows) actions << row.value(0).toString();
    EXPECT_EQ(actions, (QStringList{"LOGIN", "LOGINNEW", "LOGOUT"}));

    Settings[slot::LogUser] = true;
    // The remark contains a quote, so seeing it stored intact shows the text reached the table
    // unchanged.
    WriteUserLog(QStringLiteral("Delete GL Code"), QStringLiteral("DELETE"), QStringLiteral("it's 4000"));
    const db::Result last =
        sql("select computername, userrecno, module, action, remarks from userlog order by record desc top 1");
    ASSERT_EQ(last.rows.size(), 1);
    // The row carries the computer name, which is also kept in the ComputerName setting, along
    // with the current user's record number 7.
    EXPECT_EQ(last.rows[0].value(0).toString(), GetComputerNameStr());
    EXPECT_EQ(Settings[slot::ComputerName].toString(), GetComputerNameStr());
    EXPECT_EQ(last.rows[0].value(1).toInt(), 7);
    EXPECT_EQ(last.rows[0].value(2).toString(), QStringLiteral("Delete GL Code"));
    EXPECT_EQ(last.rows[0].value(3).toString(), QStringLiteral("DELETE"));
    EXPECT_EQ(last.rows[0].value(4).toString(), QStringLiteral("it's 4000"));
}

TEST_F(UserLogTest, LongActionWordsAreStoredWholeWithTheClockTime)
{
    Settings[slot::LogUser] = true;
    // ProgramDate is set to a day long past, so a stamp taken from it would fail the range check
    // below; the row must carry the clock time.
    ProgramDate = QDate(2001, 1, 1);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // Action words longer than the earlier ones, including one with a space, must be stored whole.
    for (const char* action : {"CHANGEPRICE", "DELEASSTRAN", "CLEAR CLAIMS"}) {
        WriteUserLog(QStringLiteral("Module"), QString::fromLatin1(action), QString());
        EXPECT_EQ(scalar("select action from userlog order by record desc top 1").toString(),
                  QString::fromLatin1(action));
    }
    const QDateTime stamp = scalar("select datetime from userlog top 1").toDateTime();
    // before is already a second early, and its milliseconds are dropped too, so a stamp stored in
    // whole seconds still passes.
    EXPECT_GE(stamp, before.addMSecs(-before.time().msec()));
    EXPECT_LE(stamp, QDateTime::currentDateTime());
}

TEST_F(UserLogTest, LogoutTrimsToTheNewestRows)
{
    struct Case {
        int loglines, clearlog, rowsBefore, kept;
    };
    // rowsBefore counts the rows before the logout row is added.
    const Case cases[] = {
        {1000, 200, 1000, 800},  // 1,001 rows: the newest 800 stay
        {1000, 200, 999, 1000},  // 1,000 rows: nothing goes
        {10, 10, 20, 1},         // nothing to keep: the logout row stays
        {10, 50, 20, 1},
    };
    // The log is trimmed only when the rows, counting the logout row, exceed loglines, and then
    // the newest loglines minus clearlog remain. With 1000/200, 1,001 rows exceed 1,000, so 800
    // stay; 999 old rows make exactly 1,000, so nothing goes. When clearlog reaches or passes
    // loglines, only the logout row remains.
    for (const Case& c : cases) {
        sql("delete from userlog");
        sql("update prefer set loglines=:l, clearlog=:c", {{"l", c.loglines}, {"c", c.clearlog}});
        fillLog(c.rowsBefore);
        WriteUserLog(QStringLiteral("Logout User"), QStringLiteral("LOGOUT"), QStringLiteral("s"));
        EXPECT_EQ(count("userlog"), c.kept) << c.loglines << "/" << c.clearlog << "/" << c.rowsBefore;
        const int newest = scalar("select max(record) from userlog").toInt();
        // The rows kept must be a run of the newest records: with 800 kept and newest n, the
        // oldest left is n - 799.
        EXPECT_EQ(scalar("select min(record) from userlog").toInt(), newest - c.kept + 1);
        EXPECT_EQ(scalar("select action from userlog where record=:r", {{"r", newest}}).toString(),
                  QStringLiteral("LOGOUT"));
    }
    // Logins never trim.
    sql("update prefer set loglines=5, clearlog=1");
    WriteUserLog(QStringLiteral("Login User"), QStringLiteral("LOGIN"), QStringLiteral("s"));
    // The last case left one row, and the login adds a second without anything being removed.
    EXPECT_EQ(count("userlog"), 2);
}

TEST_F(UserLogTest, RowGoesWithTheSaveThatRollsBack)
{
    {
        // The log row is written inside the caller's transaction, so when tx is destroyed without
        // a commit the row is rolled back with it.
        db::Transaction tx(dtaTemp->dbaData);
        WriteUserLog(QStringLiteral("Login User"), QStringLiteral("LOGIN"), QStringLiteral("s"));
        EXPECT_EQ(count("userlog"), 1);
    }
    EXPECT_EQ(count("userlog"), 0);
}

// The user-log row is written by jobs on a worker too (a rebuild, a year-end
// closing): only the main thread may touch the cursor.
TEST_F(UserLogTest, TheBusyCursorIsTheMainThreadsOnly)
{
    // A recording window kit is installed for this scope so the test can see whether the busy
    // cursor was set and cleared.
    ui::RecordingWindowKit kit;
    ui::WindowKitScope useKit(&kit);
    {
        svc::BusyCursor busy;
        EXPECT_TRUE(kit.busyCursor());
    }
    EXPECT_FALSE(kit.busyCursor());
    kit.clear();
    // On a worker thread, BusyCursor must make no call on the kit at all.
    std::thread worker([] { svc::BusyCursor busy; });
    worker.join();
    EXPECT_TRUE(kit.calls().isEmpty());
}

}  // namespace
