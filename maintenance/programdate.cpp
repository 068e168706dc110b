/*
 * Keeps the program date within fixed limits and records each change of it in the user log.
 */
#include "maintenance/programdate.h"

#include "core/globals.h"
#include "services/formats.h"
#include "services/moduleaccess.h"

QDate FirstProgramDate()
{
    return QDate(1980, 1, 1);
}

QDate LastProgramDate()
{
    return QDate(2999, 12, 31);
}

QDate LimitProgramDate(const QDate& D)
{
    if (!D.isValid()) return D;
    // An invalid date passes unchanged. A date in 1975 becomes 01/01/1980, and one in 3050 becomes
    // 31/12/2999.
    return std::clamp(D, FirstProgramDate(), LastProgramDate());
}

void ChangeProgramDate(const QDate& Old, const QDate& New)
{
    ProgramDate = LimitProgramDate(New);
    const QString format = QStringLiteral("dd/MM/yyyy");
    WriteUserLog(QStringLiteral("Change Date"), QStringLiteral("CHANGE"), Old.toString(format) + QStringLiteral(" To ") + ProgramDate.toString(format));
    ShowProgramDate();
}
