// The main window's first show and exit, headless.

#include "tests/app/appfixture.h"

#include "app/firstshow.h"
#include "app/mainhost.h"
#include "core/modulecodes.h"
#include "services/formats.h"
#include "services/scratchtables.h"

namespace {

// Stands in for the main window and only records each call it gets as a short string in calls, so
// a test can check which window steps ran and in what order; "timer on", "layout restore" and
// "terminate" are the strings the tests look for.
class RecordingHost : public MainWindowHost {
public:
    void setReminderTimer(bool On) override { calls << (On ? "timer on" : "timer off"); }
    void reminderGridLayout(const QString& Mode) override { calls << "layout " + Mode.toStdString(); }
    void closeReminderQuery() override { calls << "close reminders"; }
    void showLastBackup() override { calls << "last backup"; }
    void showBackupBanner() override { calls << "banner"; }
    void setItemVisible(const QString& Name, bool Visible) override
    {
        calls << Name.toStdString() + (Visible ? " shown" : " hidden");
    }
    void applyUserMenus() override { calls << "user menus"; }
    void closeSplash() override { calls << "close splash"; }
    void terminate() override { calls << "terminate"; }
    // Grows in call order and is never cleared by the host itself; tests search it with contains
    // and indexOf, or clear it before the step they want to check on its own.
    QList<std::string> calls;
};

// Every test starts after AppFixture::SetUp and start() have both run, and host_ collects the
// window calls that the code under test makes.
class FirstShowTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        start();
    }
    // Returns the record number of the chart row with the given code, so that preference fields,
    // which hold record numbers, can be compared with account codes.
    int glRecord(const char* code)
    {
        return scalar("select record from glac where glcode=:c", {{"c", QString::fromLatin1(code)}}).toInt();
    }
    // The column name is put into the query text rather than bound, because a bound parameter
    // cannot name a column.
    int pref(const char* field) { return scalar(QStringLiteral("select %1 from prefer").arg(field)).toInt(); }
    RecordingHost host_;
};

// On an empty chart, RunFirstShow must add the fourteen accounts in this record order, and each
// default preference must point at the record of its account.
TEST_F(FirstShowTest, AnEmptyChartGetsTheFourteenAccountsAndThePreferencesTheirDefaults)
{
    RunFirstShow(host_);
    const db::Result rows = cdata::select("select glcode, gltype, fincategory, finorder from glac order by record");
    QStringList codes;
    // Each row becomes "code:type:category:order", for example "SALES:PL:IN:1", so that one list
    // comparison checks all four columns and the row order together.
    for (int r = 0; r < rows.rows.size(); ++r) {
        codes << rows.value(r, "glcode").toString() + ":" + rows.value(r, "gltype").toString() + ":" +
                     rows.value(r, "fincategory").toString() + ":" + QString::number(rows.value(r, "finorder").toInt());
    }
    EXPECT_EQ(codes, QStringList({"SALES:PL:IN:1", "SALESRETN:PL:IN:2", "BCHARGE:PL:SM:1", "RCVBANK:BS:CA:1",
                                  "PAYBANK:BS:CA:2", "CASH:BS:CA:3", "PURCHASES:PL:CG:1", "PURRETN:PL:CG:2",
                                  "DISCALL:PL:SM:2", "DISCRCV:PL:SM:3", "ROUNDADJ:PL:SM:3", "DL:DL:CA:1",
                                  "CL:CL:CL:1", "PLAC:RE:SF:1"}));
    EXPECT_EQ(scalar("select glname from glac where glcode='DL'").toString(), QStringLiteral("Debtors' Control"));

    // The cash sale and cash purchase defaults share the bank accounts RCVBANK and PAYBANK, while
    // CASH and PLAC are expected in the chart without any preference pointing at them.
    const struct {
        const char* field;
        const char* code;
    } expected[] = {
        {"defsales", "SALES"},        {"defsalesretn", "SALESRETN"}, {"defbcharge", "BCHARGE"},
        {"defrcvbank", "RCVBANK"},    {"defpaybank", "PAYBANK"},     {"defpurchases", "PURCHASES"},
        {"defpurchasesretn", "PURRETN"}, {"defdiscallowed", "DISCALL"}, {"defdiscrcv", "DISCRCV"},
        {"defcashsale", "RCVBANK"},   {"defcashpur", "PAYBANK"},     {"defdrctrl", "DL"},
        {"defroundingadj", "ROUNDADJ"}, {"defcrctrl", "CL"},
    };
    // The streamed field name tells which preference failed.
    for (const auto& e : expected) EXPECT_EQ(pref(e.field), glRecord(e.code)) << e.field;

    // A second start changes nothing.
    exec("update prefer set defsales=:n", {{"n", glRecord("CASH")}});
    // Moving defsales to CASH's record first proves that a second call neither adds accounts nor
    // resets the preferences.
    EXPECT_FALSE(AddDefaultChart());
    EXPECT_EQ(scalar("select count(*) from glac").toInt(), 14);
    EXPECT_EQ(pref("defsales"), glRecord("CASH"));
}

// One hand-made row makes the chart non-empty, so AddDefaultChart adds nothing and sets no
// preferences.
TEST_F(FirstShowTest, AChartWithRowsAndItsPreferencesAreLeftAlone)
{
    exec("insert into glac (glcode, glname, gltype) values ('1000', 'Bank', 'BS')");
    EXPECT_FALSE(AddDefaultChart());
    EXPECT_EQ(scalar("select count(*) from glac").toInt(), 1);
    // Preferences that were never set are expected to be below 1, meaning they point at no record.
    EXPECT_LT(pref("defsales"), 1);
    EXPECT_LT(pref("defdrctrl"), 1);
}

TEST_F(FirstShowTest, TheLoginThenTheCaptionMenusGridAndTimer)
{
    // The company name is stored with a doubled "&&", and the caption below expects it shown
    // upper-cased with a single "&" after the program name.
    exec("update prefer set coname=:c, ask4date=True, rmdrefresh=15", {{"c", "Acme && Co Sdn Bhd"}});
    ReportParams[1] = QStringLiteral("Acme && Co Sdn Bhd");
    QString caption;
    // The hook captures the local caption by reference, so it is cleared right after the run and
    // does not outlive that variable.
    SetMainCaptionHook = [&](const QString& c) { caption = c; };
    RunFirstShow(host_);
    SetMainCaptionHook = nullptr;

    EXPECT_EQ(logins_, 1);
    EXPECT_EQ(CurrentUserName, QStringLiteral("s"));
    EXPECT_GT(CurrentUserRecNo, 0);
    EXPECT_EQ(caption, QStringLiteral("VELTA Ledgro+ 2023.1.03 - ACME & CO SDN BHD"));
    // Ordering by record descending with top 1 reads the newest log row.
    EXPECT_EQ(scalar("select action from userlog order by record desc top 1").toString(), QStringLiteral("LOGIN"));
    // The preferences in Settings, slot::AskForDate among them.
    EXPECT_TRUE(Settings[slot::AskForDate].toBool());
    EXPECT_EQ(Settings[slot::ReminderRefresh].toInt(), 15);
    EXPECT_EQ(Settings[slot::FiscalYearStart].toDate().day(), 1);
    EXPECT_TRUE(Settings[slot::QuotationsOn].toBool());
    // The session scratch record number is expected to be negative after a login.
    EXPECT_LT(SessionTempRecNo, 0);
    EXPECT_FALSE(Settings[slot::GstLockDate].toDate().isNull());
    // The order of the window's work.
    const QList<std::string> tail = host_.calls.mid(host_.calls.indexOf("close splash"));
    EXPECT_EQ(tail, (QList<std::string>{"close splash", "user menus", "layout restore", "banner", "last backup",
                                        "timer on"}));
}

// When the login fails, the host is told to terminate, the reminder timer never starts and no user
// record is set, leaving -1.
TEST_F(FirstShowTest, AFailedLoginEndsTheProgram)
{
    loginOk_ = false;
    RunFirstShow(host_);
    EXPECT_EQ(logins_, 1);
    EXPECT_TRUE(host_.calls.contains("terminate"));
    EXPECT_FALSE(host_.calls.contains("timer on"));
    EXPECT_EQ(CurrentUserRecNo, -1);
}

// An empty file named "testnet" in the current folder marks a network folder: the company menu
// item is hidden and the login runs without the company list.
TEST_F(FirstShowTest, ANetworkFolderHidesTheCompanyItemAndLogsInAtOnce)
{
    QFile(QDir::current().filePath("testnet")).open(QIODevice::WriteOnly);
    // The list window is registered so that, if it were opened, windows() would not be empty.
    ui::windowRegistry().add("TfrmMaincomp", [](const ui::WindowRequest&) { return 1; });
    RunFirstShow(host_);
    EXPECT_TRUE(host_.calls.contains("mnuCompany hidden"));
    EXPECT_TRUE(Settings[slot::NetworkFolder].toBool());
    EXPECT_TRUE(windows().empty());  // no company list
    EXPECT_EQ(logins_, 1);
}

// Answering the company list with 1 for the SelectCompanyData request counts as a selection, so no
// login prompt follows.
TEST_F(FirstShowTest, ACompanySelectedInTheListIsNotAskedToLogInAgain)
{
    ui::windowRegistry().add("TfrmMaincomp", [](const ui::WindowRequest&) { return 1; });
    answer_ = [](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass == QLatin1String("TfrmMaincomp")) {
            EXPECT_EQ(r.tag, mod::SelectCompanyData);
            return 1;
        }
        return std::nullopt;
    };
    RunFirstShow(host_);
    EXPECT_EQ(logins_, 0);

    // Closing the list without a selection (result 2) leads to the login.
    restart();
    // The fixture is reset and started again so the login count starts from zero for the second
    // case.
    start();
    answer_ = [](const ui::WindowRequest&) -> std::optional<int> { return 2; };
    RunFirstShow(host_);
    EXPECT_EQ(logins_, 1);
}

// DateSampleReminders moves only demo reminders, by their dodemo code: due30 goes to 30 days
// ahead, past5 to 5 days back and today to today, while arc is marked retain. An unknown code or a
// non-demo row keeps its date.
TEST_F(FirstShowTest, SampleRemindersAreDatedFromTheComputersDate)
{
    const QDate today = QDate::currentDate();
    for (const char* demo : {"due30", "past5", "today", "arc", "other"}) {
        // Each demo row uses its desc as its dodemo code, and all rows start at the same old
        // expiry so that any change shows.
        exec("insert into remind (desc, isdemo, dodemo, expdate) values (:d, True, :d, :x)",
             {{"d", QString::fromLatin1(demo)}, {"x", QDate(2001, 1, 1)}});
    }
    exec("insert into remind (desc, isdemo, dodemo, expdate) values ('real', False, 'due30', :x)",
         {{"x", QDate(2001, 1, 1)}});
    DateSampleReminders(today);
    const auto date = [&](const char* desc) {
        return scalar("select expdate from remind where desc=:d", {{"d", QString::fromLatin1(desc)}}).toDate();
    };
    EXPECT_EQ(date("due30"), today.addDays(30));
    EXPECT_EQ(date("past5"), today.addDays(-5));
    EXPECT_EQ(date("today"), today);
    EXPECT_EQ(date("other"), QDate(2001, 1, 1));
    EXPECT_EQ(date("real"), QDate(2001, 1, 1));
    // For arc only the retain flag is checked, not the date.
    EXPECT_TRUE(scalar("select retain from remind where desc='arc'").toBool());
}

// Each exit test starts after a complete first show. The backup window is registered and records
// its tag (-1 when it has none), every window answers 1, and the prompter is cleared so it holds
// only the exit messages.
class ExitTest : public FirstShowTest {
protected:
    void SetUp() override
    {
        FirstShowTest::SetUp();
        RunFirstShow(host_);
        ui::windowRegistry().add("TfrmBackup", [](const ui::WindowRequest&) { return 1; });
        answer_ = [this](const ui::WindowRequest& r) -> std::optional<int> {
            if (r.formClass == QLatin1String("TfrmBackup")) backups_.push_back(r.tag.value_or(-1));
            return 1;
        };
        prompter_.clear();
    }
    std::vector<int> backups_;
};

// With backuponexit on, the backup question has caption Confirm and default No. Cancel keeps the
// program open with no backup, Yes opens the backup with the BackupDataFiles tag and then closes,
// and No closes without a backup.
TEST_F(ExitTest, TheBackupQuestionCancelKeepsTheProgramOpen)
{
    exec("update prefer set backuponexit=True");
    prompter_.answer(ui::Button::Cancel);
    EXPECT_FALSE(MainWindowCloseQuery(host_));
    ASSERT_EQ(prompter_.records().size(), 1);
    const ui::Message& m = prompter_.records().first().message;
    EXPECT_EQ(m.text, QStringLiteral("Do you wish to perform a data BACKUP now?"));
    EXPECT_EQ(m.caption, QStringLiteral("Confirm"));
    EXPECT_EQ(m.defaultButton, ui::Button::No);
    EXPECT_TRUE(backups_.empty());

    prompter_.answer(ui::Button::Yes);
    EXPECT_TRUE(MainWindowCloseQuery(host_));
    EXPECT_EQ(backups_, std::vector<int>{mod::BackupDataFiles});

    prompter_.answer(ui::Button::No);
    EXPECT_TRUE(MainWindowCloseQuery(host_));
    // Still one backup, because the No answer added none.
    EXPECT_EQ(backups_.size(), 1u);
}

// With backuponexit off, the plain exit question is asked and only Yes closes; once
// ExitWithoutAsking is set, the close goes ahead with no prompt at all.
TEST_F(ExitTest, WithoutBackupOnExitOnlyYesCloses)
{
    exec("update prefer set backuponexit=False");
    prompter_.answer(ui::Button::No);
    EXPECT_FALSE(MainWindowCloseQuery(host_));
    EXPECT_EQ(prompter_.messages(), QStringList{"Are you sure you wish to exit?"});
    prompter_.answer(ui::Button::Yes);
    EXPECT_TRUE(MainWindowCloseQuery(host_));

    prompter_.clear();
    ExitWithoutAsking = true;
    EXPECT_TRUE(MainWindowCloseQuery(host_));
    EXPECT_TRUE(prompter_.records().isEmpty());
}

TEST_F(ExitTest, TheCloseWritesLogoutAndDropsTheScratchTables)
{
    // The scratch slot holds a file name ending in ".dat", and the table name is that name without
    // its last four characters, for example "tmp1.dat" gives "tmp1".
    const QString scratch = Settings[ScratchNameFirstSlot].toString();
    ASSERT_FALSE(scratch.isEmpty());
    const QString table = scratch.left(scratch.size() - 4);  // without ".dat"
    // The catalogue lookup lowers both sides so the table is found whatever case was used to
    // create it.
    const auto exists = [&] {
        return scalar(QStringLiteral("select count(*) from sqlite_master where lower(name)=lower(:n)"), {{"n", table}})
                   .toInt() > 0;
    };
    ASSERT_TRUE(exists());
    host_.calls.clear();
    MainWindowClose(host_);
    // Closing makes exactly two host calls: it saves the grid layout first, then closes the
    // reminders.
    EXPECT_EQ(host_.calls, (QList<std::string>{"layout save", "close reminders"}));
    EXPECT_FALSE(exists());
    // The newest log row must be a LOGOUT with the user name in remarks and the current user's
    // record number.
    const db::Result last = cdata::select("select action, remarks, userrecno from userlog order by record desc top 1");
    ASSERT_EQ(last.rows.size(), 1);
    EXPECT_EQ(last.value(0, "action").toString(), QStringLiteral("LOGOUT"));
    EXPECT_EQ(last.value(0, "remarks").toString(), QStringLiteral("s"));
    EXPECT_EQ(last.value(0, "userrecno").toInt(), CurrentUserRecNo);
}

}  // namespace
