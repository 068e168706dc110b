#pragma once
// Reminders and their categories without the windows: the checks, the
// saves (each one unit of work with its log row where there is one), the
// list of users who see a reminder and the category delete.

#include "core/modulecodes.h"
#include "platform/db/commitsave.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QVector>

constexpr int CategoryAddCode = mod::AddReminderCategories;
constexpr int CategoryChangeCode = mod::ChangeReminderCategories;
constexpr int CategoryDeleteCode = mod::DeleteReminderCategories;

// ---- categories (`rmdcat`)

// The category the list hands to the category detail when changing.
extern int CategoryBeingEdited;

// "Field cannot be blank", or "Duplicate name found" when another category
// has the name in any letter case (EditedRecord: the one being changed, 0
// while adding).
QString CheckCategoryName(const QString& Name, int EditedRecord);
// Adds (Record 0) or renames a category with its log row (Caption, "ADD" or
// "CHANGE", the name); its record (with the note of a commit not yet safe
// on the disk), or record 0 after the warning "The category could not be
// saved at this time. Please try again later.". A rename is held against
// AsRead (the category's row as the window read it): a name another
// workstation saved meanwhile, or the category deleted meanwhile, is
// refused with the engine's words as an error, nothing written and no log
// row.
SavedRecord SaveCategory(int Record, const QString& Name, const QString& Caption, const QVariantMap& AsRead = {});
// Refused with "This category cannot be deleted because it is being used"
// while a reminder is filed under it; then the access check (2009115) and
// "Are you sure you want to DELETE this category?"; log row and delete in
// one unit of work. True when deleted.
bool DeleteCategory(int Record);
// The record of the category named exactly Name; 0 when none.
int CategoryRecordOf(const QString& Name);

// ---- who sees a reminder (`foruserlist`)

// The saving user first, then each ticked user, each followed by a blank:
// "3 1 7 ".
QString ForUserList(int SavingUser, const QList<int>& Ticked);
// Whether User is in the list, by exact number (user 1 is not in "11 "),
// or the list is "all".
bool ReminderListHolds(const QString& List, int User);

struct IncludedUser {
    int record = 0;
    QString realName;
    bool ticked = false;
};
// Every user but the current one, by real name, ticked when in List.
QVector<IncludedUser> IncludedUsers(int CurrentUser, const QString& List);

// ---- one reminder (`remind`)

struct ReminderData {
    int record = 0;  // 0 while adding
    int grprecno = 0;
    QString desc = QStringLiteral("*Change Me*");
    QDate expdate;
    int grace = 7;
    bool retain = false;
    QString longdesc = QStringLiteral("*Change Me*");
    double amt = 0;
    int userrecno = -999;
    QString foruserlist;
};
// The reminder as stored; a default one when there is none.
ReminderData ReadReminder(int Record);
// The due date from "days to due date": ProgramDate plus the days when
// above 0, else the due date as it is.
QDate DueDateFromDays(int Days, const QDate& Current);
// An amount box left empty or negative holds 0.
double ReminderAmount(const QString& Text);
// Adds or changes the reminder; its record (with the note of a commit not
// yet safe on the disk), or record 0 after the warning "The
// reminder could not be saved at this time. Please try again later.". A
// change with AsRead (the reminder's row as the window read it) writes only
// the fields that differ from it, held against it: a field another
// workstation changed too, or the reminder deleted meanwhile, is refused
// with the engine's words as an error (nothing written).
SavedRecord SaveReminder(const ReminderData& Reminder, const QVariantMap& AsRead = {});
