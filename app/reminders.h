#pragma once
// The main window's reminder grid (row colours, user parameter, column
// widths, the side bar's actions) and the last-backup status with its
// banner.

#include "app/mainhost.h"
#include "core/modulecodes.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QTime>

// Module codes of the side bar's reminder actions.
constexpr int ReminderAddCode = mod::AddReminders;
constexpr int ReminderChangeCode = mod::ChangeReminders;
constexpr int ReminderDisplayCode = mod::DisplayReminders;
constexpr int ReminderDeleteCode = mod::DeleteReminders;
constexpr int ReminderRefreshCode = mod::RefreshReminders;
constexpr int ReminderCategoriesCode = mod::ManageReminderCategories;

// The style of a reminder row from the grid's texts of grace days, days
// left and archived: "" (the grid's default) when the grace text is empty
// or not all digits; "AquaOnBlack2" when archived is "True"; then
// "RedOnBlack" overdue, "LimeOnBlack" due today, "WhiteOnBlack" more days
// left than grace days, else "YellowOnBlack2".
QString ReminderRowStyle(const QString& Grace, const QString& DaysLeft, const QString& Archived);

// The value of the reminder query's cUserrecno for a user. The query
// matches it against the reminder's list of users with a blank added in
// front, so user 1 finds " 1 " and never user 11's " 11 ".
QString ReminderUserParam(int UserRecNo);

// Column-width memory in "rmdcfg.ini" of the company folder, section "U" +
// the user's record, one integer key per column (catname, desc, amt,
// expdate, grace, daysleft, createdby). Restore gives each key's stored
// width, or the current one when the file or key is missing. Nothing
// happens (Current comes back) while nobody is logged in.
QMap<QString, int> RestoreReminderColumnWidths(const QMap<QString, int>& Current);
void SaveReminderColumnWidths(const QMap<QString, int>& Widths);
// The seven keys, in column order.
const QStringList& ReminderColumnKeys();

// The last-backup status: N is 1 for a backup made today, 2 yesterday, 0
// when there was none (or it is dated before 1900).
struct BackupStatus {
    int days = 0;             // N
    QString colorText;        // "#00FF00", "#FDD604" or "#FF0000"
    quint32 panelColor = 0;   // lime, yellow or red as 0xRRGGBB
    QString status;           // "TODAY AT 4:05PM", "3 DAYS AGO AT 9:05AM", "UNKNOWN"
    QString panelText() const { return QStringLiteral("LAST BACKUP DONE: ") + status; }
};
// From a backup's date and time (a null date: none) as of Today.
BackupStatus MakeBackupStatus(const QDateTime& LastBackup, const QDate& Today);
// From the preferences' `lastbackupdate` as of the computer's date.
BackupStatus ReadBackupStatus();
// The banner's HTML text.
QString BackupBannerHtml(const BackupStatus& Status);

// A side-bar action on the grid's current reminder (Add, Change, Display,
// Delete, Refresh, Categories): owner checks by exact user number, the
// access check, the reminder or category window between timer off and on,
// the delete question. Delete and Refresh always reload the grid.
void RunReminderAction(int Code, MainWindowHost& Host);
