/*
 * Supplies the main window's reminder grid with its row styles, the user parameter of its query
 * and per-user column widths, builds the last-backup status and banner, and runs the side bar's
 * reminder actions. Column widths go to an INI file in DataDir under a section named for the
 * logged-in user. RunReminderAction reads the grid's current row through MainWindowHost, and the
 * display, change and delete actions work on that record. It stores the record in Settings for the
 * grid to use afterwards. Opening a window turns the host's reminder timer off, and the timer is
 * turned on again when the window returns.
 */
#include "app/reminders.h"

#include "core/dtamod.h"
#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/companydata.h"
#include "services/statements.h"

#include <QDir>
#include <QSettings>

namespace {

bool allDigits(const QString& s)
{
    // An empty text is not a number, so an empty grace text gives the grid's default style rather
    // than a colour.
    if (s.isEmpty()) return false;
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    return true;
}

QString layoutFile()
{
    return QDir(DataDir).filePath(QStringLiteral("rmdcfg.ini"));
}

QString layoutSection()
{
    // User 12 reads and writes section "U12", so each user keeps their own widths in the one file.
    return QStringLiteral("U") + QString::number(CurrentUserRecNo);
}

// Opens the reminder or category window between timer off and on; the
// timer comes back (reloading the grid) also when the window fails.
void showBetweenTimer(MainWindowHost& host, const QString& formClass, int tag)
{
    host.setReminderTimer(false);
    struct TimerOn {
        MainWindowHost& h;
        ~TimerOn() { h.setReminderTimer(true); }
    } timerOn{host};
    ui::OpenWindow(formClass, tag);
}

}  // namespace

QString ReminderRowStyle(const QString& Grace, const QString& DaysLeft, const QString& Archived)
{
    // Archived is only checked once the grace text is all digits, so an archived row with no grace
    // shows in the default style.
    if (!allDigits(Grace)) return QString();
    if (Archived == QLatin1String("True")) return QStringLiteral("AquaOnBlack2");
    const int g = Grace.toInt();
    const int d = DaysLeft.toInt();
    // The cases are tried in order. With grace 7, days left -2 is red, 0 is lime, 10 is white and
    // 5 is yellow.
    if (d < 0) return QStringLiteral("RedOnBlack");
    if (d == 0) return QStringLiteral("LimeOnBlack");
    if (d > g) return QStringLiteral("WhiteOnBlack");
    return QStringLiteral("YellowOnBlack2");
}

QString ReminderUserParam(int UserRecNo)
{
    // User 7 gives " 7 ". The blanks on both sides stop " 7 " from matching inside " 17 ".
    return QLatin1Char(' ') + QString::number(UserRecNo) + QLatin1Char(' ');
}

const QStringList& ReminderColumnKeys()
{
    static const QStringList keys = {QStringLiteral("catname"), QStringLiteral("desc"),     QStringLiteral("amt"),
                                     QStringLiteral("expdate"), QStringLiteral("grace"),    QStringLiteral("daysleft"),
                                     QStringLiteral("createdby")};
    return keys;
}

QMap<QString, int> RestoreReminderColumnWidths(const QMap<QString, int>& Current)
{
    // No user is logged in, so there is no section to read and the widths stay as they are.
    if (CurrentUserRecNo <= 0) return Current;
    QSettings ini(layoutFile(), QSettings::IniFormat);
    ini.beginGroup(layoutSection());
    QMap<QString, int> widths = Current;
    for (const QString& key : ReminderColumnKeys()) {
        bool ok = false;
        const int w = ini.value(key).toInt(&ok);
        // A key that is missing or not a number keeps its current width. Keys outside the seven
        // pass through untouched.
        if (ok && ini.contains(key)) widths[key] = w;
    }
    return widths;
}

void SaveReminderColumnWidths(const QMap<QString, int>& Widths)
{
    if (CurrentUserRecNo <= 0) return;
    QSettings ini(layoutFile(), QSettings::IniFormat);
    ini.beginGroup(layoutSection());
    for (const QString& key : ReminderColumnKeys()) {
        // Only the columns handed in are written, and the others keep what is already stored. The
        // sync below writes the file at once instead of when the object is destroyed.
        if (Widths.contains(key)) ini.setValue(key, Widths.value(key));
    }
    ini.endGroup();
    ini.sync();
}

BackupStatus MakeBackupStatus(const QDateTime& LastBackup, const QDate& Today)
{
    BackupStatus s;
    // A missing backup falls to a date before 1900, so it takes the same "unknown" path as a
    // genuinely old date.
    const QDate date = LastBackup.isValid() ? LastBackup.date() : QDate(1899, 12, 31);
    const bool known = date >= QDate(1900, 1, 1);
    // Counting starts at 1 for today. A backup yesterday gives daysTo 1, so days is 2 and the
    // status is "YESTERDAY" in yellow. A backup 8 days ago gives 9 and is red.
    s.days = known ? static_cast<int>(date.daysTo(Today)) + 1 : 0;
    if (s.days == 1) {
        s.colorText = QStringLiteral("#00FF00");
        s.panelColor = 0x00FF00;
    } else if (s.days < 2 || s.days > 7) {
        s.colorText = QStringLiteral("#FF0000");
        s.panelColor = 0xFF0000;
    } else {
        s.colorText = QStringLiteral("#FDD604");
        s.panelColor = 0xFFFF00;
    }
    if (!known) {
        s.status = QStringLiteral("UNKNOWN");
        return s;
    }
    if (s.days == 1) {
        s.status = QStringLiteral("TODAY");
    } else if (s.days == 2) {
        s.status = QStringLiteral("YESTERDAY");
    } else {
        s.status = QString::number(s.days - 1) + QStringLiteral(" DAYS AGO");
    }
    // Hour and minute as plain numbers; FormatTime12 gives the minutes two
    // digits ("16:5" shows as 4:05PM).
    const QTime t = LastBackup.time();
    const QString time = QString::number(t.hour()) + QLatin1Char(':') + QString::number(t.minute());
    s.status += QStringLiteral(" AT ") + AsciiUpper(FormatTime12(time.left(5)));
    return s;
}

BackupStatus ReadBackupStatus()
{
    const QVariant last = cdata::scalar(QStringLiteral("select lastbackupdate from prefer"));
    QDateTime when;
    if (!last.isNull()) {
        when = last.toDateTime();
        // A value that does not convert to a date and time is read as a date at midnight. If that
        // also fails, the QDateTime is invalid and the status is "UNKNOWN".
        if (!when.isValid()) when = QDateTime(last.toDate(), QTime(0, 0));
    }
    return MakeBackupStatus(when, QDate::currentDate());
}

QString BackupBannerHtml(const BackupStatus& Status)
{
    // Status.colorText and Status.status are placed into the markup as they are.
    return QStringLiteral("<FONT bgcolor=\"#0080C0\"></FONT><P align=\"center\"><font face=\"Arial\" size=\"30\">"
                          "<b>LAST BACKUP</b>: </font><font color=\"") +
           Status.colorText + QStringLiteral("\" face=\"Arial\" size=\"30\" >") + Status.status +
           QStringLiteral("</font></P>");
}

void RunReminderAction(int Code, MainWindowHost& Host)
{
    Settings[slot::DataChanged] = false;
    const ReminderRow row = Host.currentReminder();
    // The current row's record is saved before any branch runs, so the value is set even when the
    // action stops early.
    Settings[slot::SavedRecNo] = row.record;

    if (Code == ReminderCategoriesCode) {
        if (CheckModuleAccess(Code)) showBetweenTimer(Host, QStringLiteral("TfrmCategory"), Code);
        return;
    }

    // The destructor reloads the grid on every return below, including a refused access check or a
    // declined delete. The categories branch returns before this point, so it does not reload
    // here.
    struct ReloadAfter {
        MainWindowHost& h;
        bool on;
        ~ReloadAfter()
        {
            if (on) h.refreshReminderGrid(true);
        }
    } reload{Host, Code == ReminderDeleteCode || Code == ReminderRefreshCode};

    // Add, and codes not above that limit, go ahead with no row selected. Any other code needs a
    // current reminder with a record above 0.
    const bool mayGo = Code == ReminderAddCode || Code <= 2009209 || row.record > 0;
    if (!mayGo) return;
    // Owners are compared by their exact user number.
    if (Code == ReminderChangeCode && row.userrecno != CurrentUserRecNo) {
        ui::showWarning(QStringLiteral("You cannot change a reminder created by another user"));
        return;
    }
    if (!CheckModuleAccess(Code)) return;

    if (Code <= ReminderDisplayCode) {
        OpenTableList({QStringLiteral("rmdcat"), QStringLiteral("remind")}, true);
        if (dtaMod && dtaMod->tblRemind.active()) {
            dtaMod->tblRemind.locate(QStringLiteral("record"), row.record);
        }
        showBetweenTimer(Host, QStringLiteral("TfrmRemind"), Code);
        if (Code == ReminderDisplayCode && dtaMod && dtaMod->tblRemind.active() && !dtaMod->tblRemind.isEmpty()) {
            // The saved record follows wherever the window left the table, not the row that was
            // clicked.
            Settings[slot::SavedRecNo] = dtaMod->tblRemind.fieldByName(QStringLiteral("record")).asInteger();
        }
        return;
    }

    if (Code == ReminderDeleteCode) {
        if (row.userrecno != CurrentUserRecNo) {
            ui::showWarning(QStringLiteral("You cannot delete a reminder created by another user"));
            return;
        }
        ui::Message question;
        question.kind = ui::MessageKind::Confirmation;
        question.text = QStringLiteral("Are you sure you want to DELETE this reminder?");
        question.caption = QStringLiteral("Confirm");
        question.buttons = ui::Button::Yes | ui::Button::No;
        question.defaultButton = ui::Button::No;
        if (ui::prompter().message(question) != ui::Button::Yes) return;
        WriteUserLog(QStringLiteral("Delete Reminder"), QStringLiteral("DELETE"), row.desc);
        const int kept = row.record;
        // The saved record moves to the next row, if there is one, before the delete, so it no
        // longer names a row that is about to disappear.
        if (const std::optional<ReminderRow> next = Host.nextReminder()) Settings[slot::SavedRecNo] = next->record;
        cdata::execute(QStringLiteral("delete from remind where record=:nRecord"), {{QStringLiteral("nRecord"), kept}});
        Settings[slot::DataChanged] = true;
    }
}
