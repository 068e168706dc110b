// Module dispatch: the item table, the order of the checks, the follow-ups.

#include "tests/app/appfixture.h"

#include "app/dispatch.h"
#include "app/firstshow.h"
#include "app/forms/frmmodule.h"
#include "app/forms/frmusers.h"
#include "app/forms/registerappforms.h"
#include "app/loginrules.h"
#include "app/rights.h"
#include "app/users.h"
#include "core/modulecodes.h"

#include <QLineEdit>

#include <iostream>

namespace {

// The fixture runs the first-show steps once, then answers every window request with OK and clears
// the messages and requests that first show left behind.
class DispatchTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        start();
        // A host with no overrides keeps every MainWindowHost default during the first-show steps.
        struct FirstShowHost : MainWindowHost {
        } host;
        RunFirstShow(host);  // the default chart, the supervisor logged in
        // Tests that need another result for a window replace this answer.
        answer_ = [](const ui::WindowRequest&) -> std::optional<int> { return ui::ModalOk; };
        prompter_.clear();
        requests_.clear();
    }
    // Rights are stored as codes each wrapped in underscores and joined, for example
    // "_1002200_1003000_". This replaces the current user's whole list.
    void grantOnly(const QString& modules)
    {
        exec("update mnpsmain set modules=:m where record=:r", {{"m", modules}, {"r", CurrentUserRecNo}});
    }
    // The host records what dispatch asks of the main window: each reminder-timer switch in order,
    // each exit press and each display of the backup status.
    struct Host : MainWindowHost {
        void setReminderTimer(bool On) override { timer << On; }
        void pressExit() override { ++exits; }
        void showLastBackup() override { ++backupStatus; }
        QList<bool> timer;
        int exits = 0;
        int backupStatus = 0;
    } host_;
};

// The three messages below are compared in full against what the prompter received.
const QString kRefused = QStringLiteral("You have not been allowed access to this module");
const QString kNoRE = QStringLiteral("There is no RE type code in the list of general ledger codes");
const QString kBadGL = QStringLiteral("One or more default GL codes in Change Preferences is not valid");

// Every item that opens a window is tried twice, once with only its own code granted and once with
// a code none of these items uses.
TEST_F(DispatchTest, EveryItemOpensItsWindowWithItsTagOnlyWhenItsCodeIsGranted)
{
    int windowsChecked = 0;
    for (const MenuItemDef& item : MenuItems()) {
        const QString opens = QString::fromLatin1(item.opens);
        // Click items only press another item, and items with no window have nothing to open, so
        // both kinds are skipped.
        if (opens.isEmpty() || item.action == Action::Click) continue;
        SCOPED_TRACE(item.name);
        // The expected tag comes from the item's tag kind: the item's code, a fixed number, or no
        // tag at all.
        const std::optional<int> tag = item.tag == TagKind::Code    ? std::optional<int>(item.code)
                                       : item.tag == TagKind::Fixed ? std::optional<int>(item.fixedTag)
                                                                    : std::nullopt;
        // Granted: the window, with its Tag, between timer off and on.
        grantOnly(QStringLiteral("_%1_").arg(item.code));
        requests_.clear();
        host_.timer.clear();
        DispatchMenuItem(item.name, host_);
        const auto opened = windows();
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.front().formClass, opens);
        EXPECT_EQ(opened.front().tag, tag);
        // The timer must be switched off first and on again last, so that the window opens with
        // reminders paused.
        EXPECT_EQ(host_.timer.first(), false);
        EXPECT_EQ(host_.timer.last(), true);
        ++windowsChecked;

        // Refused: nothing opens, unless the item has no access check.
        grantOnly(QStringLiteral("_9999999_"));
        requests_.clear();
        prompter_.clear();
        DispatchMenuItem(item.name, host_);
        // Code 0 means the item has no access check, so it opens even without the right.
        if (item.code == 0) {
            EXPECT_FALSE(windows().empty());
        } else {
            EXPECT_TRUE(windows().empty());
            EXPECT_EQ(prompter_.messages(), QStringList{kRefused});
        }
    }
    // The lower bound makes the test fail if the table loses most of its items or the loop skips
    // them.
    EXPECT_GT(windowsChecked, 150);
}

TEST_F(DispatchTest, ItemsCarryTheirCodesAndWindows)
{
    // A tag of {} expects the item to give its window no tag.
    const struct {
        const char* name;
        int code;
        const char* opens;
        std::optional<int> tag;
    } cases[] = {
        {"mnuBackup", mod::BackupDataFiles, "TfrmBackup", mod::BackupDataFiles},   {"mnuRestore", mod::RestoreDataFiles, "TfrmBackup", mod::RestoreDataFiles},
        {"mnuGlcode", mod::ManageGLCodes, "TfrmMaingl", {}},         {"spdGlcode", mod::ManageGLCodes, "TfrmMaingl", {}},
        {"mnuCwbank", mod::ManageBanksForChequeWriting, "TfrmMaingl", mod::ManageBanksForChequeWriting},    {"mnuArinv", mod::ManageInvoiceData, "TfrmRctbrow", mod::ManageInvoiceData},
        {"spdArinv", mod::ManageInvoiceData, "TfrmRctbrow", mod::ManageInvoiceData},    {"mnuCsndlvr", mod::ManageDebtorsConsignments, "TfrmRctbrow", mod::ManageDebtorsConsignments},
        {"mnuCompany", mod::ManageCompanyData, "TfrmMaincomp", mod::ManageCompanyData}, {"mnuChgdate", 0, "TfrmChgdate", 0},
        {"mnuAbout", 0, "TfrmAbout", 1},                  {"mnuBfst", 1001960, "TfrmClosegl", 1001960},
        {"mnuClosegl", mod::PerformYearEndClosing, "TfrmClosegl", {}},       {"mnuPl", mod::PrintProfitAndLossAccount, "TfrmBspl", mod::PrintProfitAndLossAccount},
        {"mnuLastyr", 0, "TfrmLastyear", {}},             {"spdSo", mod::ExtractSalesOrders, "TfrmSohlp", mod::ExtractSalesOrders},
        {"mnuCsncsale", mod::ManageCreditorsConsignmentSales, "TfrmCsn", mod::ManageCreditorsConsignmentSales},     {"mnuAtrail", mod::PrintAuditTrail, "TfrmReports", mod::PrintAuditTrail},
    };
    for (const auto& c : cases) {
        const MenuItemDef* item = FindMenuItem(QString::fromLatin1(c.name));
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(item->code, c.code) << c.name;
        EXPECT_EQ(QString::fromLatin1(item->opens), QString::fromLatin1(c.opens)) << c.name;
        const std::optional<int> tag = item->tag == TagKind::Code    ? std::optional<int>(item->code)
                                       : item->tag == TagKind::Fixed ? std::optional<int>(item->fixedTag)
                                                                     : std::nullopt;
        EXPECT_EQ(tag, c.tag) << c.name;
    }
    // Component names are unique.
    QSet<QString> names;
    for (const MenuItemDef& item : MenuItems()) {
        EXPECT_FALSE(names.contains(QString::fromLatin1(item.name))) << item.name;
        names.insert(QString::fromLatin1(item.name));
    }
}

TEST_F(DispatchTest, WithoutAnREAccountTheMessageComesBeforeAnyAccessCheck)
{
    // Turning every RE account into BS leaves the chart without any RE account.
    exec("update glac set gltype='BS' where gltype='RE'");
    grantOnly("_9999999_");
    // No right is granted, yet the RE message appears instead of the refusal, and the timer is
    // never touched: this check runs before both.
    DispatchMenuItem("mnuArinv", host_);
    EXPECT_EQ(prompter_.messages(), QStringList{kNoRE});
    EXPECT_TRUE(windows().empty());
    EXPECT_TRUE(host_.timer.isEmpty());

    prompter_.clear();
    DispatchMenuItem("mnuGltran", host_);
    EXPECT_EQ(prompter_.messages(), QStringList{kNoRE});
}

TEST_F(DispatchTest, WithABadDefaultAccountTheAccessCheckComesFirstThenTheWarning)
{
    // The default sales account now points at an account that does not exist.
    exec("update prefer set defsales=999999");
    grantOnly("_9999999_");
    // With no right, the refusal is shown instead of the account warning, so access is checked
    // first.
    DispatchMenuItem("mnuArinv", host_);
    EXPECT_EQ(prompter_.messages(), QStringList{kRefused});

    prompter_.clear();
    // Once the right is granted, the same item stops at the default-account warning and opens
    // nothing.
    grantOnly("_1000900_");
    DispatchMenuItem("mnuArinv", host_);
    EXPECT_EQ(prompter_.messages(), QStringList{kBadGL});
    EXPECT_TRUE(windows().empty());

    // The GL transactions need no default accounts.
    prompter_.clear();
    // GL transactions skip the default-account check, so with their right granted they open one
    // window and show no message.
    grantOnly("_2008005_");
    DispatchMenuItem("mnuGltran", host_);
    EXPECT_TRUE(prompter_.messages().isEmpty());
    ASSERT_EQ(windows().size(), 1u);
}

TEST_F(DispatchTest, DeliveriesAndUnlistedNamesReachTheDocumentManager)
{
    // Both rights are granted at once; the first call goes through the delivery item, and the
    // second uses a name that no item has.
    grantOnly("_1002200_1003000_");
    DispatchMenuItem("spdCsndlv", host_);
    DispatchDocumentManager("mnuNoSuchItem", host_);
    const auto opened = windows();
    ASSERT_EQ(opened.size(), 2u);
    // The windows arrive in call order, each with the tag that matches its kind of document.
    EXPECT_EQ(opened[0].tag, mod::ManageDebtorsConsignments);
    EXPECT_EQ(opened[1].tag, mod::ManageDebtorsCreditNotes);
}

TEST_F(DispatchTest, ResetDataFilesClosesWithoutAQuestionOnlyWhenCompleted)
{
    grantOnly("_5000105_");
    // This answer marks data as changed and reports OK, which counts as a completed reset.
    answer_ = [](const ui::WindowRequest&) -> std::optional<int> {
        Settings[slot::DataChanged] = true;
        return ui::ModalOk;
    };
    // A completed reset presses Exit once and sets ExitWithoutAsking, so the program can close
    // without asking.
    DispatchMenuItem("mnuReset", host_);
    EXPECT_EQ(host_.exits, 1);
    EXPECT_TRUE(ExitWithoutAsking);

    ExitWithoutAsking = false;
    host_.backupStatus = 0;
    // A cancelled reset leaves the exit count at 1 and the flag false, and it shows the backup
    // status once.
    answer_ = [](const ui::WindowRequest&) -> std::optional<int> { return ui::ModalCancel; };
    DispatchMenuItem("mnuReset", host_);
    EXPECT_EQ(host_.exits, 1);
    EXPECT_FALSE(ExitWithoutAsking);
    EXPECT_EQ(host_.backupStatus, 1) << "the backup the reset window offers is shown";
}

TEST_F(DispatchTest, YearEndRunsTheRebuildOnlyAfterAFinishedClosing)
{
    grantOnly("_5000050_");
    // Only the closing window sets DialogResult to 1, which marks the closing as finished.
    answer_ = [](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass == QLatin1String("TfrmClosegl")) Settings[slot::DialogResult] = 1;
        return ui::ModalOk;
    };
    DispatchMenuItem("mnuClosegl", host_);
    auto opened = windows();
    // Two windows open: the closing window, then the rebuild, which gets tag 9999999.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].formClass, QStringLiteral("TfrmRebuild"));
    EXPECT_EQ(opened[1].tag, 9999999);
    // DialogResult is reset to 0 after the rebuild, and the backup status is read twice.
    EXPECT_EQ(Settings[slot::DialogResult].toInt(), 0);
    EXPECT_EQ(prompter_.messages().size(), 1);
    EXPECT_EQ(host_.backupStatus, 2) << "read again after the closing window and after the rebuild";
}

TEST_F(DispatchTest, AnImportReadsTheUserAgainAndRunsTheRebuildOnlyWhenItChangedData)
{
    grantOnly("_5000060_");
    const int user = CurrentUserRecNo;
    // A registered rebuild window answers OK.
    ui::windowRegistry().add("TfrmRebuild", [](const ui::WindowRequest&) { return ui::ModalOk; });
    bool imported = false;
    answer_ = [&](const ui::WindowRequest& r) -> std::optional<int> {
        // The first pass changes nothing. The second moves the current user's record up by 1000
        // and raises DataChanged, as an import that replaced the users would.
        if (r.formClass == QLatin1String("TfrmImpqodata") && imported) {
            // The import replaced the users: the current one has a new record.
            exec("update mnpsmain set record=record+1000 where record=:r", {{"r", user}});
            Settings[slot::DataChanged] = true;
        }
        return ui::ModalOk;
    };
    DispatchMenuItem("mnuImpqodata", host_);
    // When no data changed, only the import window opens and the current user keeps the same
    // record.
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(windows()[0].tag, 5000060);
    EXPECT_EQ(CurrentUserRecNo, user);

    imported = true;
    DispatchMenuItem("mnuImpqodata", host_);
    auto opened = windows();
    // requests_ is not cleared between the two runs, so the 3 windows are the first import, the
    // second import and the rebuild.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2].formClass, QStringLiteral("TfrmRebuild"));
    EXPECT_EQ(opened[2].tag, 9999999);
    // After the import, the current user is found again under the new record, and the rebuild
    // clears DataChanged.
    EXPECT_EQ(CurrentUserRecNo, user + 1000);
    EXPECT_FALSE(Settings[slot::DataChanged].toBool());
}

TEST_F(DispatchTest, WithNobodyLoggedInTheLoginPromptNamesOnlyTheConsignmentImport)
{
    // With no user logged in, each item first asks for a login.
    CurrentUserRecNo = 0;
    const struct {
        const char* item;
        int code;
        const char* caption;
        const char* window;
    } cases[] = {
        {"mnuImpcsn", 5000000, "Import Consignments/Sales", "TfrmImpcsn"},
        {"mnuDrill", 2007160, "", "TfrmDrilldown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        requests_.clear();
        // Any value left here from before must be overwritten: only the consignment import gets a
        // caption, and the other item gets an empty string.
        Settings[slot::AccessCaption] = QStringLiteral("stale");
        DispatchMenuItem(c.item, host_);
        ASSERT_FALSE(requests_.empty());
        EXPECT_EQ(requests_.front().formClass, QStringLiteral("TfrmAccess"));
        // The login prompt carries the item's code as its tag, and after login the item's own
        // window opens.
        EXPECT_EQ(requests_.front().tag, c.code);
        EXPECT_EQ(Settings[slot::AccessCaption].toString(), QString::fromLatin1(c.caption));
        // The login prompt does not count here; only the item's window is listed.
        ASSERT_EQ(windows().size(), 1u);
        EXPECT_EQ(windows()[0].formClass, QString::fromLatin1(c.window));
    }
}

TEST_F(DispatchTest, LoginNewUserLogsTheOldUserOutFirstAndAFailureKeepsHim)
{
    // The new user is given no module rights.
    exec("insert into mnpsmain (name, access, modules) values ('ann', 3, '')");
    const int oldRecNo = CurrentUserRecNo;
    // This name is what the fixture's login prompt answers for the new login.
    loginAs_ = QStringLiteral("ann");
    EXPECT_TRUE(LoginNewUser(host_));
    // The two newest log rows are read, newest first, so row 1 is the logout written before row 0,
    // the new login.
    const db::Result rows = cdata::select("select action, remarks from userlog order by record desc top 2");
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.value(1, "action").toString(), QStringLiteral("LOGOUT"));
    EXPECT_EQ(rows.value(1, "remarks").toString(), QStringLiteral("s"));
    EXPECT_EQ(rows.value(0, "action").toString(), QStringLiteral("LOGINNEW"));
    EXPECT_EQ(rows.value(0, "remarks").toString(), QStringLiteral("ann"));
    EXPECT_NE(CurrentUserRecNo, oldRecNo);

    const int annRecNo = CurrentUserRecNo;
    const int annAccess = CurrentUserAccess;
    // A failed login returns false and keeps Ann's record and access exactly as they were.
    loginOk_ = false;
    EXPECT_FALSE(LoginNewUser(host_));
    EXPECT_EQ(CurrentUserRecNo, annRecNo);
    EXPECT_EQ(CurrentUserAccess, annAccess);
    EXPECT_FALSE(Settings[slot::DataChanged].toBool());
}

TEST_F(DispatchTest, AnItemIsEnabledOnlyWhenItsWindowIsBuilt)
{
    // Only the application's forms are registered, so an item counts as enabled only if its window
    // is among them.
    ui::windowRegistry().clear();
    RegisterAppForms(ui::windowRegistry());
    EXPECT_TRUE(MenuItemEnabled(*FindMenuItem("mnuAbout")));
    EXPECT_TRUE(MenuItemEnabled(*FindMenuItem("mnuExit")));
    EXPECT_TRUE(MenuItemEnabled(*FindMenuItem("mnuLogin")));
    EXPECT_FALSE(MenuItemEnabled(*FindMenuItem("mnuArinv")));
    // This item only clicks a document manager item, so it becomes enabled once the window that
    // item opens is registered.
    EXPECT_FALSE(MenuItemEnabled(*FindMenuItem("spdCsndlv")));  // clicks a document manager item
    ui::windowRegistry().add("TfrmRctbrow", [](const ui::WindowRequest&) { return 1; });
    EXPECT_TRUE(MenuItemEnabled(*FindMenuItem("spdCsndlv")));
}

TEST_F(DispatchTest, CodesStillWithoutAWindow)
{
    ui::windowRegistry().clear();
    // The list is only printed for reading; the one check is that the About window is never on it.
    RegisterProgramForms(ui::windowRegistry());
    const QStringList missing = ItemsWithoutWindow();
    std::cout << "Module codes still without a window (" << missing.size() << "):\n";
    for (const QString& line : missing) std::cout << "  " << line.toStdString() << "\n";
    EXPECT_FALSE(missing.join('\n').contains("TfrmAbout"));
}

// Every item the menus or the ribbon show asks a right the users window
// offers: none refuses every user, the supervisor included.
TEST_F(DispatchTest, EveryShownItemAsksARightTheUsersWindowOffers)
{
    // GST is switched on so that the GST items are visible and checked too.
    Settings[slot::GstOn] = true;
    QSet<QString> offered;
    for (const OfferedModule& m : OfferedModules()) offered.insert(m.module);
    QStringList dead;
    for (const MenuItemDef& item : MenuItems()) {
        if (item.code == 0 || !MenuItemVisible(item)) continue;
        if (QString::fromUtf8(item.menu).startsWith(QLatin1String("x "))) continue;  // a menu hidden for everyone
        // Item codes are compared as decimal strings with the module field of the users window's
        // rows.
        if (!offered.contains(QString::number(item.code))) dead << QString::fromUtf8(item.name);
    }
    EXPECT_TRUE(dead.isEmpty()) << dead.join(' ').toStdString();
}

// The functions no user could be given: the supervisor grants each in the
// users window to a clerk who is logged in, and the clerk opens it at once,
// without logging in again.
TEST_F(DispatchTest, FunctionsOnceRefusedToEveryoneAreGrantedAndOpenAtOnce)
{
    Settings[slot::GstOn] = true;
    exec("insert into mnpsmain (name, realname, modules) values ('clerk', 'Clerk', '')");
    const int clerk = scalar("select record from mnpsmain where name='clerk'").toInt();
    // The clerk starts with an empty rights string, so every case is refused at first.
    CurrentUserRecNo = clerk;
    const struct {
        const char* item;
        int code;
        const char* window;
    } cases[] = {
        {"mnuBudget", mod::ManageBudgets, "TfrmBudget"},
        {"mnuFormat", mod::ManageFinancialStatementFormats, "TfrmFormed"},
        {"spdSo", mod::ExtractSalesOrders, "TfrmSohlp"},
        {"mnuDgstvstat", mod::PrintDebtorsGSTVerificationStatusReport, "TfrmRepdlgr"},
        {"mnuCgstvstat", mod::PrintCreditorsGSTVerificationStatusReport, "TfrmRepdlgr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        requests_.clear();
        prompter_.clear();
        DispatchMenuItem(c.item, host_);
        EXPECT_TRUE(windows().empty());
        EXPECT_EQ(prompter_.messages(), QStringList{kRefused});

        // The users window: the function is offered; ticked and saved.
        QVector<OfferedModule> rows = OfferedModules();
        const QString asRead = scalar("select modules from mnpsmain where record=:r", {{"r", clerk}}).toString();
        TickModules(rows, asRead);
        bool found = false;
        for (OfferedModule& m : rows) {
            if (m.module != QString::number(c.code)) continue;
            found = true;
            m.allow = true;
        }
        ASSERT_TRUE(found);
        // The saved rights take effect on the next dispatch without a new login.
        ASSERT_TRUE(SaveUserRights(clerk, "Clerk", BuildRightsString(rows, asRead), asRead).saved);

        requests_.clear();
        prompter_.clear();
        DispatchMenuItem(c.item, host_);
        const auto opened = windows();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened.front().formClass, QString::fromLatin1(c.window));
        EXPECT_TRUE(prompter_.messages().isEmpty()) << prompter_.messages().join('|').toStdString();
    }
}

// A supervisor adds a user in the users window and gives it two rights in
// the module access window: the new user's row holds no rights yet (a field
// never written), and the save must take it as the empty list the window
// showed. Logged in, the user opens what it was given and nothing else.
TEST_F(DispatchTest, ANewUserAddedInTheUsersWindowIsGivenRightsAndOpensOnlyThose)
{
    {
        TfrmUserdet f(UserAddCode);
        f.show();
        // Each typed value marks the form changed and runs the field check, as leaving the field
        // would.
        const auto type = [&](QLineEdit* e, const QString& text) {
            e->setText(text);
            f.setFieldsChanged(true);
            f.checkField(e);
        };
        type(f.edtName, "clerk1");
        type(f.edtRealname, "Clerk One");
        type(f.edtNewpass, "pw1");
        type(f.edtVerifypass, "pw1");
        ASSERT_TRUE(f.save());
    }
    const int clerk = scalar("select record from mnpsmain where name='clerk1'").toInt();
    ASSERT_GT(clerk, 0);
    EXPECT_TRUE(scalar("select modules from mnpsmain where record=:r", {{"r", clerk}}).isNull())
        << "the fault shows only on a row whose rights were never written";

    prompter_.clear();
    // The module access window edits the user named by UserBeingEdited.
    UserBeingEdited = clerk;
    {
        TfrmModule f;
        f.show();
        f.setAllow(QString::number(mod::ManageGLCodes), true);
        f.setAllow(QString::number(mod::DisplayGLCodes), true);
        ASSERT_TRUE(f.cmdOKClick()) << prompter_.messages().join('|').toStdString();
    }
    EXPECT_TRUE(prompter_.messages().isEmpty()) << prompter_.messages().join('|').toStdString();
    // The two granted codes are stored each wrapped in underscores and joined, in the order they
    // were ticked.
    EXPECT_EQ(scalar("select modules from mnpsmain where record=:r", {{"r", clerk}}).toString(), "_2007005__2007020_");

    // The clerk logs in with the password given in the users window.
    {
        AccessPrompt login(0);
        login.show();
        // A known user name moves the login prompt on to the password box.
        ASSERT_EQ(login.nameExit("clerk1"), AccessPrompt::Next::PasswordBox);
        login.passwordExit("pw1");
        ASSERT_TRUE(login.ok("clerk1"));
        login.close();
    }
    ASSERT_EQ(CurrentUserRecNo, clerk);
    const struct {
        const char* item;
        const char* window;  // empty: refused
    } cases[] = {
        {"mnuGlcode", "TfrmMaingl"},
        {"spdGlcode", "TfrmMaingl"},
        {"mnuBudget", ""},
        {"mnuArinv", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        requests_.clear();
        prompter_.clear();
        DispatchMenuItem(c.item, host_);
        const auto opened = windows();
        // An empty window string means the item must be refused.
        if (*c.window) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened.front().formClass, QString::fromLatin1(c.window));
            EXPECT_TRUE(prompter_.messages().isEmpty()) << prompter_.messages().join('|').toStdString();
        } else {
            EXPECT_TRUE(opened.empty());
            EXPECT_EQ(prompter_.messages(), QStringList{kRefused});
        }
    }
    // The rights can also be checked directly: display was granted and adding was not.
    EXPECT_TRUE(CheckModuleAccess(mod::DisplayGLCodes));
    EXPECT_FALSE(CheckModuleAccess(mod::AddGLCodes));
}

TEST_F(DispatchTest, TheMenusForTheUserFollowTheSettings)
{
    // This host records each visibility that ApplyUserMenus sets, keyed by item name.
    struct MenuHost : MainWindowHost {
        void setItemVisible(const QString& Name, bool Visible) override { shown[Name] = Visible; }
        QMap<QString, bool> shown;
    } host;
    Settings[slot::GstOn] = false;
    ApplyUserMenus(host);
    // With GST off, the GST items are hidden; an item that was never set defaults to true here, so
    // a missing entry fails the check.
    EXPECT_FALSE(host.shown.value("mnuGst", true));
    EXPECT_FALSE(host.shown.value("mnuDgstvstat", true));
    EXPECT_FALSE(host.shown.value("mnuClaims", true));
    // The cheque writer item is never set at all, while the other cheque and closing items stay
    // visible.
    EXPECT_FALSE(host.shown.contains("mnuChqwriter"));  // cheque writing is offered
    for (const char* item :
         {"mnuClosegl", "mnuBfst", "mnuCwbank", "mnuPrnchq", "mnuChqpaylst", "mnuAllochqlst", "mnuRemcwlog"})
        EXPECT_TRUE(MenuItemVisible(*FindMenuItem(item))) << item;
    EXPECT_FALSE(host.shown.value("spdReminders", true));
    EXPECT_TRUE(host.shown.value("spdQuote"));
    EXPECT_TRUE(host.shown.value("spdConsignc"));

    Settings[slot::BatchesOn] = false;
    // With batches off, the second argument decides the batch item's visibility.
    EXPECT_TRUE(MenuItemVisible(*FindMenuItem("mnuBatch"), false));
    EXPECT_FALSE(MenuItemVisible(*FindMenuItem("mnuBatch"), true));
    Settings[slot::NetworkFolder] = true;
    // A network folder hides the company item.
    EXPECT_FALSE(MenuItemVisible(*FindMenuItem("mnuCompany")));
}

}  // namespace
