// The reminder grid's colours and users, and the last-backup status.

#include "tests/app/appfixture.h"

#include "app/reminders.h"

#include <QFile>
#include <QSettings>

namespace {

TEST(ReminderRows, ColoursByGraceDaysLeftAndArchive)
{
    // Each row holds grace days, days left, the archived flag and the expected style name. The
    // archived flag beats any day count. Otherwise a count above grace is white, 1 to grace is
    // yellow, 0 is lime and negative is red. An empty, non-numeric or negative grace gives an
    // empty style, even when archived, so the input is checked before the archive test.
    const struct {
        const char *grace, *daysLeft, *archived, *style;
    } cases[] = {
        {"5", "3", "False", "YellowOnBlack2"}, {"5", "5", "False", "YellowOnBlack2"},
        {"5", "6", "False", "WhiteOnBlack"},   {"5", "0", "False", "LimeOnBlack"},
        {"5", "-1", "False", "RedOnBlack"},    {"5", "-1", "True", "AquaOnBlack2"},
        {"5", "30", "True", "AquaOnBlack2"},   {"", "-1", "False", ""},
        {"5a", "-1", "True", ""},              {"-5", "0", "False", ""},
    };
    // The streamed values name the failing row, because one test body runs every case.
    for (const auto& c : cases) {
        EXPECT_EQ(ReminderRowStyle(c.grace, c.daysLeft, c.archived), QString::fromLatin1(c.style))
            << c.grace << "/" << c.daysLeft << "/" << c.archived;
    }
}

TEST(BackupStatusText, TodayYesterdayEightDaysAgoAndNever)
{
    // A fixed day is passed to MakeBackupStatus, so the day counts do not depend on the clock.
    const QDate today(2024, 5, 20);
    const struct {
        QDateTime when;
        const char* panel;
        const char* color;
        // panelColor is checked apart from colorText because they can differ: yellow is "#FDD604"
        // as text but 0xFFFF00 as the panel value.
        quint32 panelColor;
    } cases[] = {
        {QDateTime(today, QTime(16, 5)), "LAST BACKUP DONE: TODAY AT 4:05PM", "#00FF00", 0x00FF00},
        {QDateTime(today.addDays(-1), QTime(9, 5)), "LAST BACKUP DONE: YESTERDAY AT 9:05AM", "#FDD604", 0xFFFF00},
        {QDateTime(today.addDays(-2), QTime(0, 30)), "LAST BACKUP DONE: 2 DAYS AGO AT 0:30AM", "#FDD604", 0xFFFF00},
        {QDateTime(today.addDays(-6), QTime(12, 0)), "LAST BACKUP DONE: 6 DAYS AGO AT 12:00PM", "#FDD604", 0xFFFF00},
        {QDateTime(today.addDays(-7), QTime(9, 5)), "LAST BACKUP DONE: 7 DAYS AGO AT 9:05AM", "#FF0000", 0xFF0000},
        {QDateTime(), "LAST BACKUP DONE: UNKNOWN", "#FF0000", 0xFF0000},
        {QDateTime(QDate(1899, 12, 31), QTime(0, 0)), "LAST BACKUP DONE: UNKNOWN", "#FF0000", 0xFF0000},
    };
    for (const auto& c : cases) {
        const BackupStatus s = MakeBackupStatus(c.when, today);
        EXPECT_EQ(s.panelText(), QString::fromLatin1(c.panel));
        EXPECT_EQ(s.colorText, QString::fromLatin1(c.color)) << c.panel;
        EXPECT_EQ(s.panelColor, c.panelColor) << c.panel;
    }
    // The banner splits the text: "LAST BACKUP" stays in the default font and only the part after
    // "DONE:" takes colorText.
    EXPECT_EQ(BackupBannerHtml(MakeBackupStatus(QDateTime(today, QTime(16, 5)), today)),
              QStringLiteral("<FONT bgcolor=\"#0080C0\"></FONT><P align=\"center\"><font face=\"Arial\" size=\"30\">"
                             "<b>LAST BACKUP</b>: </font><font color=\"#00FF00\" face=\"Arial\" size=\"30\" >"
                             "TODAY AT 4:05PM</font></P>"));
}

class ReminderTest : public AppFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up before start(), so start() runs on a prepared fixture.
        AppFixture::SetUp();
        start();
    }
    // Reruns the shared qryRemind for one user and returns the descriptions sorted, so the checks
    // do not depend on row order.
    QStringList seenBy(int user)
    {
        db::Query& q = dtaQry->qryRemind;
        // The query is closed before the parameter changes, so open() runs again with the new
        // user.
        q.close();
        q.paramByName("cUserrecno").setAsString(ReminderUserParam(user));
        q.open();
        QStringList d;
        for (q.first(); !q.eof(); q.next()) d << q.fieldByName("desc").asString();
        q.close();
        d.sort();
        return d;
    }
};

TEST_F(ReminderTest, UsersSeeTheirRemindersByTheirExactNumber)
{
    // foruserlist holds space-separated user numbers or "all". User 1 must not match 11 or 21, and
    // user 2 matches only "all".
    exec("insert into remind (desc, foruserlist) values ('for 11 and 3', '11 3 ')");
    exec("insert into remind (desc, foruserlist) values ('for 1', '1 ')");
    exec("insert into remind (desc, foruserlist) values ('for 21 and 1', '21 1 ')");
    exec("insert into remind (desc, foruserlist) values ('for all', 'all')");
    EXPECT_EQ(seenBy(1), QStringList({"for 1", "for 21 and 1", "for all"}));
    EXPECT_EQ(seenBy(11), QStringList({"for 11 and 3", "for all"}));
    EXPECT_EQ(seenBy(3), QStringList({"for 11 and 3", "for all"}));
    EXPECT_EQ(seenBy(2), QStringList({"for all"}));
}

TEST_F(ReminderTest, OwnersAreComparedByTheirExactNumber)
{
    // The stub host returns a fixed current row and counts grid reloads, so the test can see
    // refreshes without a real window.
    struct Host : MainWindowHost {
        ReminderRow row;
        ReminderRow currentReminder() override { return row; }
        void refreshReminderGrid(bool) override { ++reloads; }
        int reloads = 0;
    } host;
    CurrentUserRecNo = 1;
    exec("update mnpsmain set modules='_2009210_2009215_2009220_' where record=1");
    // The row's owner is 11 while the current user is 1, so change and delete must both refuse.
    host.row = {5, 11, "someone else's"};
    RunReminderAction(ReminderChangeCode, host);
    RunReminderAction(ReminderDeleteCode, host);
    EXPECT_EQ(prompter_.messages(), QStringList({"You cannot change a reminder created by another user",
                                                 "You cannot delete a reminder created by another user"}));
    EXPECT_EQ(host.reloads, 1);  // Delete reloads whatever happened
    // Neither refusal opens a form.
    EXPECT_TRUE(windows().empty());

    RunReminderAction(ReminderDisplayCode, host);  // displaying is allowed
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(windows().front().formClass, QStringLiteral("TfrmRemind"));
    // The opened form's tag carries the action code it was opened for.
    EXPECT_EQ(windows().front().tag, ReminderDisplayCode);
}

TEST_F(ReminderTest, DeleteAsksAndLogs)
{
    struct Host : MainWindowHost {
        ReminderRow currentReminder() override { return {rec, 1, "Pay rent"}; }
        int rec = 0;
    } host;
    CurrentUserRecNo = 1;
    exec("update mnpsmain set modules='_2009220_' where record=1");
    exec("insert into remind (desc, userrecno) values ('Pay rent', 1)");
    host.rec = scalar("select record from remind where desc='Pay rent'").toInt();
    // Answering No leaves the row in place. The later Yes removes it, and DataChanged records the
    // change.
    prompter_.answer(ui::Button::No);
    RunReminderAction(ReminderDeleteCode, host);
    EXPECT_EQ(scalar("select count(*) from remind where desc='Pay rent'").toInt(), 1);
    prompter_.answer(ui::Button::Yes);
    RunReminderAction(ReminderDeleteCode, host);
    EXPECT_EQ(scalar("select count(*) from remind where desc='Pay rent'").toInt(), 0);
    EXPECT_EQ(prompter_.messages().first(), QStringLiteral("Are you sure you want to DELETE this reminder?"));
    EXPECT_TRUE(Settings[slot::DataChanged].toBool());
}

TEST_F(ReminderTest, ColumnWidthsPerUserInRmdcfgIni)
{
    const QMap<QString, int> designed = {{"catname", 100}, {"desc", 300}, {"amt", 80}};
    // User -1 saves nothing, and no ini file is created.
    CurrentUserRecNo = -1;
    SaveReminderColumnWidths({{"catname", 1}});
    EXPECT_FALSE(QFile::exists(QDir(DataDir).filePath("rmdcfg.ini")));
    CurrentUserRecNo = 7;
    // With no stored widths, the designed widths come back unchanged.
    EXPECT_EQ(RestoreReminderColumnWidths(designed), designed);  // no file yet
    SaveReminderColumnWidths({{"catname", 120}, {"desc", 250}, {"amt", 90}});
    CurrentUserRecNo = 8;
    // Widths saved by user 7 are not applied to user 8.
    EXPECT_EQ(RestoreReminderColumnWidths(designed), designed);
    CurrentUserRecNo = 7;
    EXPECT_EQ(RestoreReminderColumnWidths(designed), (QMap<QString, int>{{"catname", 120}, {"desc", 250}, {"amt", 90}}));
    QSettings ini(QDir(DataDir).filePath("rmdcfg.ini"), QSettings::IniFormat);
    // Widths are stored per user under a "U" plus record-number group, keyed by column name.
    EXPECT_EQ(ini.value("U7/desc").toInt(), 250);
}

}  // namespace
