/*
 * Covers the non-window logic of reminders and their categories, which lives in the rmdcat and
 * remind tables. It checks category names for duplicates, adds and renames categories, deletes
 * unused ones and looks up categories by name. It builds and tests the blank-separated list of
 * users who see a reminder, reads a reminder into ReminderData and saves it back. Each save or
 * delete runs in one db::Transaction finished by CommitSave. A failure is reported to the user,
 * and the function returns record 0 or false.
 */
#include "app/remindersedit.h"

#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "services/moduleaccess.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"
#include "services/statements.h"

// This is shared state: the category list writes it before it opens the detail window, and the
// detail window reads it.
int CategoryBeingEdited = 0;

QString CheckCategoryName(const QString& Name, int EditedRecord)
{
    if (Name.trimmed().isEmpty()) return QStringLiteral("Field cannot be blank");
    // The name is compared trimmed and with lower() on both sides, so "Tax " collides with "TAX".
    // Rows with record 0 or below are never counted.
    const db::Result rows =
        cdata::select(QStringLiteral("select record from rmdcat where lower(name)=lower(:cName) and record>0 "),
                      {{QStringLiteral("cName"), Name.trimmed()}});
    for (int row = 0; row < rows.rows.size(); ++row) {
        // The edited category's own row is skipped, so renaming category 5 from "Tax" to "TAX"
        // passes. A row with any other record is a duplicate.
        if (rows.value(row, QStringLiteral("record")).toInt() != EditedRecord) {
            return QStringLiteral("Duplicate name found");
        }
    }
    return QString();
}

SavedRecord SaveCategory(int Record, const QString& Name, const QString& Caption, const QVariantMap& AsRead)
{
    try {
        db::Transaction work(cdata::database());
        // Checked again under the write lock: another workstation may have
        // taken the name since the field was left.
        if (const QString why = CheckCategoryName(Name, Record); !why.isEmpty()) {
            ui::showWarning(why);
            return {};
        }
        // The log row is written inside the same transaction as the category write. The action is
        // "CHANGE" for an existing record and "ADD" otherwise.
        WriteUserLog(Caption, Record > 0 ? QStringLiteral("CHANGE") : QStringLiteral("ADD"), Name.trimmed());
        int record = Record;
        if (record > 0) {
            // Held against the category as the window read it: a rename
            // saved meanwhile elsewhere, or the category deleted, is refused
            // (with the log row) rather than written over or said as saved.
            const db::FieldValues values{{QStringLiteral("name"), Name.trimmed()}};
            if (!AsRead.isEmpty())
                cdata::updateChanged(QStringLiteral("rmdcat"), record, AsRead, values);
            else
                cdata::update(QStringLiteral("rmdcat"), record, values);
        } else {
            record =
                static_cast<int>(cdata::insert(QStringLiteral("rmdcat"), {{QStringLiteral("name"), Name.trimmed()}}));
        }
        // The new or changed record is returned together with the commit result. The catch below
        // returns a default, which is record 0.
        return {record, CommitSave(work)};
    } catch (const std::exception&) {
        ShowSaveFailure(std::current_exception(), QStringLiteral("SaveCategory"),
                        QStringLiteral("The category could not be saved at this time. Please try again later."));
        return {};
    }
}

bool DeleteCategory(int Record)
{
    if (Record <= 0) return false;
    // The checks run in this order: record, then access, then whether the category is in use, then
    // the confirmation. The transaction starts only after the user answers Yes.
    if (!CheckModuleAccess(CategoryDeleteCode)) return false;
    const int used = cdata::scalar(QStringLiteral("select count(record) as record from remind where grprecno=:nRecord"),
                                   {{QStringLiteral("nRecord"), Record}})
                         .toInt();
    if (used > 0) {
        ui::showWarning(QStringLiteral("This category cannot be deleted because it is being used"));
        return false;
    }
    ui::Message question;
    question.kind = ui::MessageKind::Confirmation;
    question.text = QStringLiteral("Are you sure you want to DELETE this category?");
    question.caption = QStringLiteral("Confirm");
    question.buttons = ui::Button::Yes | ui::Button::No;
    question.defaultButton = ui::Button::No;
    if (ui::prompter().message(question) != ui::Button::Yes) return false;
    try {
        db::Transaction work(cdata::database());
        // The name is read before the delete so the log row can still show it.
        const QString name = cdata::scalar(QStringLiteral("select name from rmdcat where record=:nRecord"),
                                           {{QStringLiteral("nRecord"), Record}})
                                 .toString();
        WriteUserLog(QStringLiteral("Delete Reminder Category"), QStringLiteral("DELETE"), name);
        cdata::execute(QStringLiteral("delete from rmdcat where record=:nRecord"),
                       {{QStringLiteral("nRecord"), Record}});
        CommitSave(work);
        return true;
    } catch (const std::exception&) {
        ShowSaveFailure(std::current_exception(), QStringLiteral("DeleteCategory"),
                        QStringLiteral("The category could not be deleted at this time. Please try again later."));
        return false;
    }
}

int CategoryRecordOf(const QString& Name)
{
    // This match is exact and case-sensitive, unlike the duplicate check. A missing row converts
    // to 0.
    return cdata::scalar(QStringLiteral("select record from rmdcat where name=:cName"),
                         {{QStringLiteral("cName"), Name}})
        .toInt();
}

QString ForUserList(int SavingUser, const QList<int>& Ticked)
{
    // Saving user 3 with users 1 and 7 ticked gives "3 1 7 ". The trailing blank after each number
    // is what lets ReminderListHolds find the last entry. Duplicates are kept as given.
    QString list = QString::number(SavingUser) + QLatin1Char(' ');
    for (int u : Ticked) list += QString::number(u) + QLatin1Char(' ');
    return list;
}

bool ReminderListHolds(const QString& List, int User)
{
    // The list "all" holds every user.
    if (List == QLatin1String("all")) return true;
    // The leading blank makes the match exact: " 1 " never finds " 11 ".
    return (QLatin1Char(' ') + List).contains(QLatin1Char(' ') + QString::number(User) + QLatin1Char(' '));
}

QVector<IncludedUser> IncludedUsers(int CurrentUser, const QString& List)
{
    QVector<IncludedUser> users;
    // The current user is filtered out by the query, so they never appear in the tick list.
    const db::Result rows =
        cdata::select(QStringLiteral("select record, realname from mnpsmain where record<>:nUserrecno"
                                     " order by realname"),
                      {{QStringLiteral("nUserrecno"), CurrentUser}});
    for (int row = 0; row < rows.rows.size(); ++row) {
        IncludedUser u;
        u.record = rows.value(row, QStringLiteral("record")).toInt();
        u.realName = rows.value(row, QStringLiteral("realname")).toString();
        // A list of "all" leaves every box unticked instead of ticking them all.
        u.ticked = List != QLatin1String("all") && ReminderListHolds(List, u.record);
        users << u;
    }
    return users;
}

ReminderData ReadReminder(int Record)
{
    ReminderData r;
    // These defaults stay in place when the record is 0 or its row is gone. record then stays 0,
    // so saving the result inserts a new reminder.
    r.expdate = ProgramDate;
    r.userrecno = CurrentUserRecNo;
    if (Record <= 0) return r;
    const db::Result row = cdata::select(QStringLiteral("select * from remind where record=:nRecord"),
                                         {{QStringLiteral("nRecord"), Record}});
    if (row.rows.isEmpty()) return r;
    const auto f = [&](const char* n) { return row.value(0, QString::fromLatin1(n)); };
    r.record = Record;
    r.grprecno = f("grprecno").toInt();
    r.desc = f("desc").toString();
    r.expdate = f("expdate").toDate();
    r.grace = f("grace").toInt();
    r.retain = f("retain").toBool();
    r.longdesc = f("longdesc").toString();
    r.amt = f("amt").toDouble();
    r.userrecno = f("userrecno").toInt();
    r.foruserlist = f("foruserlist").toString();
    return r;
}

QDate DueDateFromDays(int Days, const QDate& Current)
{
    // With 10 days the due date is ProgramDate plus 10. With 0 or fewer days the given due date is
    // kept.
    return Days > 0 ? ProgramDate.addDays(Days) : Current;
}

double ReminderAmount(const QString& Text)
{
    const double a = ParseAmount(Text);
    // A negative parsed amount is stored as 0.
    return a < 0 ? 0.0 : a;
}

SavedRecord SaveReminder(const ReminderData& R, const QVariantMap& AsRead)
{
    // What a change writes; the creator stays.
    db::FieldValues values{{QStringLiteral("grprecno"), R.grprecno}, {QStringLiteral("desc"), R.desc},
                           {QStringLiteral("expdate"), R.expdate},   {QStringLiteral("grace"), R.grace},
                           {QStringLiteral("retain"), R.retain},     {QStringLiteral("longdesc"), R.longdesc},
                           {QStringLiteral("amt"), R.amt},           {QStringLiteral("foruserlist"), R.foruserlist}};
    try {
        db::Transaction work(cdata::database());
        int record = R.record;
        // With the row as it was read, only the differing fields are written and they are checked
        // against that row. Without it, every field in values is written.
        if (record > 0 && !AsRead.isEmpty()) {
            cdata::updateChanged(QStringLiteral("remind"), record, AsRead, values);
        } else if (record > 0) {
            cdata::update(QStringLiteral("remind"), record, values);
        } else {
            // Only an insert sets the creator. It goes into both userrecno and foruserrecno.
            values.append({QStringLiteral("userrecno"), R.userrecno});
            values.append({QStringLiteral("foruserrecno"), R.userrecno});
            record = static_cast<int>(cdata::insert(QStringLiteral("remind"), values));
        }
        return {record, CommitSave(work)};
    } catch (const std::exception&) {
        const QString failed = QStringLiteral("The reminder could not be saved at this time. Please try again later.");
        const SaveResult r = SaveResultOf(std::current_exception(), QStringLiteral("SaveReminder"));
        // Another workstation changed a field changed here too, or deleted
        // the reminder: said as such (an error), and the window keeps what was
        // typed; anything else is a warning with its cause.
        ShowSaveResult(r, failed);
        return {};
    }
}
