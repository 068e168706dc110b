#pragma once
// GST submission periods (`gstsub`): the period a date gives, the checks of a
// period and its save and deletion. A period runs N whole months (the
// preference `gstretnmonth`), never starting before 01/04/2015.

#include <QDate>
#include <QString>
#include <QVariantMap>

// The earliest first day of any period.
QDate FirstGstPeriodDay();

struct GstPeriodDates {
    QDate from;
    QDate to;
};

// The preference `gstretnmonth` (at least 1).
int GstReturnMonths();
// The period a new record proposes on the program date P: its first month
// is N - 1 months before P's (not before April 2015).
GstPeriodDates DefaultGstPeriod(const QDate& ProgramDate, int Months);
// The period that starts in the month of a first date typed.
GstPeriodDates GstPeriodFromStart(const QDate& Start, int Months);
// The period that ends in the month of a last date typed.
GstPeriodDates GstPeriodFromEnd(const QDate& End, int Months);
// The submission date proposed for a period: 15 days after its end.
QDate DefaultGstSubmissionDate(const QDate& To);

struct GstSubmission {
    int record = 0;  // 0 while adding
    QDate taxdate1;
    QDate taxdate2;
    QDate subdate;
    double taxamt = 1.00;
    QString subtranno = QStringLiteral("*CHANGE ME*");
    bool claimcf = false;
    QString remarks;
    // After a save: empty, or the engine's note that it is stored but not
    // yet safe on the disk.
    QString notDurable;
};

// "Duplicate date found" when another period starts on the same day.
QString CheckGstStartDate(const QDate& From, int Record);
QString CheckGstSubmissionDate(const QDate& SubDate, const QDate& To);
// The period-length refusal: the months from the first to the last date,
// both counted, must be N.
QString CheckGstPeriodLength(const QDate& From, const QDate& To, int Months);
// A period sharing any day with another stored period is refused, so that
// no tax is counted in two periods.
QString CheckGstOverlap(const QDate& From, const QDate& To, int Record);

// Saves the period in one transaction and returns its record;
// std::runtime_error with the message when a check fails, db::Error when
// the write fails (nothing is then written).
// A change with AsRead (the period's row as the window read it) writes only
// the fields that differ from it, held against it: another workstation's
// change to the same field, or the period deleted meanwhile, is db::Error
// 8708.
int SaveGstSubmission(GstSubmission& Data, int Months, const QVariantMap& AsRead = {});
// Deletes a period in one transaction; db::Error on failure.
void DeleteGstSubmission(int Record);
