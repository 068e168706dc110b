#pragma once
// Expense limits (`exlimit`): the amount one employee may claim on one
// expense GL code within a date range. Checks, the used amount, the save,
// the delete and the global change of dates and/or amounts.

#include <QDate>
#include <QString>
#include <QVariantMap>

struct ExLimitData {
    int record = 0;  // 0 while adding
    QString empcode;  // employee.eno
    QString glcode;   // glac.glcode
    QDate startdate;
    QDate enddate;
    double amt = 1.0;
    // After a save: empty, or the engine's note that it is stored but not
    // yet safe on the disk.
    QString notDurable;
};

// Field checks; each gives the message of the first rule that fails, or an
// empty text.
QString CheckExLimitEmployee(const QString& EmpCode);
QString CheckExLimitExpenseCode(const QString& GlCode);
// The pair employee and code is used by no other limit (Record: the limit
// itself while changing, 0 while adding).
QString CheckExLimitPair(const QString& EmpCode, const QString& GlCode, int Record);
// A date on its own: not blank, inside the allowed entry dates.
QString CheckExLimitDate(const QDate& Date);
// The order of the two dates, with the text of the field being left.
QString CheckExLimitOrder(const QDate& Start, const QDate& End, bool LeavingEnd);
QString CheckExLimitAmount(double Amt);

// Every claim line of the employee on the code dated within the range,
// whatever its state.
double ExLimitUsedAmount(int EmpRecNo, int GlRecNo, const QDate& Start, const QDate& End);

// Checks every field, then writes the limit and its user-log row (module
// Caption) in one transaction; returns the record. std::runtime_error with
// the first failing field's message; db::Error when the write fails. A
// change with AsRead (the limit's row as the window read it) writes only the
// fields that differ from it, held against it: a field another workstation
// changed too, or the limit deleted meanwhile, is db::Error 8708.
int SaveExLimit(ExLimitData& Data, const QString& Caption, const QVariantMap& AsRead = {});

// A claim line of the limit's employee uses its code.
bool ExLimitInUse(int Record);
// Deletes the limit with its user-log row in one transaction;
// std::runtime_error "This expense limit cannot be deleted currently because
// it is being used" when a claim line uses it.
void DeleteExLimit(int Record);

enum class ExLimitChange { DatesOnly, AmountOnly, Both };
struct ExLimitsChanged {
    int changed = 0;
    QString notDurable;
};
// Sets the dates and/or the amount of every limit of the code (every limit
// when GlCode is blank) in one statement, with its user-log row (module
// Caption); returns the number of rows changed and the note of a commit
// that went in but is not yet safe on the disk.
ExLimitsChanged ChangeExLimits(const QString& GlCode, const QDate& Date1, const QDate& Date2, double Amt,
                               ExLimitChange Mode, const QString& Caption);
// "n record(s) updated".
QString ExLimitsUpdatedText(int Count);
// The global change's checks of the code: blank passes.
QString CheckExLimitChangeCode(const QString& GlCode);
