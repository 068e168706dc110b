#pragma once
// Payroll mapping (`paymap`, `paymap2`): income and deduction codes assigned
// to employees, each with its processing-date ranges.

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <QVector>

struct PaymapDate {
    QDate startdate;
    int nomonth = 12;
    double unitamt = 1.0;
    double lastunitamt = 1.0;
    bool dateforever = false;
    bool computeonly = false;
    QString basedon;  // idcode.code the amount is based on; blank for fixed amounts
    bool hourly = false;
    bool daily = false;
};

struct PaymapData {
    int record = 0;  // 0 while adding
    QString empcode;  // employee.eno
    QString idcode;   // idcode.code
    QVector<PaymapDate> dates;  // the working copy
    // After a save: empty, or the engine's note that it is stored but not
    // yet safe on the disk.
    QString notDurable;
};

// Start plus Months - 1 calendar months, a day beyond the month's end
// becoming its last day.
QDate PaymapEndDate(const QDate& Start, int Months);
// (Months - 1) x monthly amount + last amount.
double PaymapTotal(int Months, double UnitAmt, double LastAmt);

QString CheckPaymapEmployee(const QString& EmpCode);
QString CheckPaymapIdCode(const QString& IdCode);
QString CheckPaymapPair(const QString& EmpCode, const QString& IdCode, int Record);
QString CheckPaymapAmount(double Amt);
// A based-on code: blank passes.
QString CheckPaymapBasedOn(const QString& IdCode);
// The first range whose start lies in another range (from that range's
// start up to and including the same day Months months later):
// "Processing date dd/mm/yyyy is entered twice or is within other
// processing date ranges"; "" when none.
QString PaymapOverlap(const QVector<PaymapDate>& Dates);

// Saves the mapping and replaces its processing dates in one transaction;
// returns its record. std::runtime_error with the refusal or the first
// failing check; db::Error when a write fails (nothing is then written).
// A change with AsRead writes only the fields that differ from the row as
// read, held against it, and the dates only when the user changed them and
// only while they are still those read; otherwise another workstation's
// dates stay. A field or the dates changed by both, or the mapping deleted
// meanwhile, is db::Error 8708.
struct PaymapAsRead {
    QVariantMap row;                // paymap
    QVector<QVariantMap> dates;     // its paymap2 rows
};
PaymapAsRead ReadPaymapAsRead(int Record);
int SavePaymap(PaymapData& Data, const PaymapAsRead* AsRead = nullptr);
