#pragma once
// Warranties (`warranty`) with their limits per stock item (`wperiod`), and
// warranty claims (`wclaims`): checks, proposals and saves.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <QVector>

struct WarrantyLimit {
    QString stkcode;  // a code of no item keeps the row without an item: it is not written
    double maxqty = 1.0;
    double unitcost = 0.0;
    QDate enddate;
    QString remarks;
    bool error = false;  // set by the save's check
};

struct WarrantyData {
    int record = 0;  // 0 while adding
    QString wno = QStringLiteral("*Change Me*");
    QString arpcode;
    QString stkcode;
    QDate pdate;
    QDate enddate;
    QString invoice = QStringLiteral("*Change Me*");
    QString addref;
    double pcost = 1.0;
    QString dealer = QStringLiteral("Self");
    QString location;
    QString serialno;
    bool locked = false;
    QVector<WarrantyLimit> limits;  // the working copy
    // After a save: empty, or the engine's note that it is stored but not
    // yet safe on the disk.
    QString notDurable;
};

// Purchased on Day: Day plus 12 months (day clamped to the month's length)
// minus one day.
QDate DefaultWarrantyEndDate(const QDate& Day);

QString CheckWarrantyNumber(const QString& Wno, int Record);
// A debtor (`arpcode`) or stock item (`code`) code: blank or unknown.
QString CheckWarrantyDebtor(const QString& Code);
QString CheckWarrantyStock(const QString& Code);
QString CheckWarrantyNotBlank(const QString& Text);
// The purchase and end dates, with the text of the field being left.
QString CheckWarrantyDates(const QDate& Purchase, const QDate& End, bool LeavingEnd);
QString CheckWarrantyLimitDate(const QDate& LimitEnd, const QDate& Purchase, const QDate& End);
QString CheckWarrantyNotNegative(double Value);
QString CheckMaxQty(double Value);
// The stock item's `baseprice`, 0 for an unknown code.
double StockBasePrice(const QString& StkCode);

// The limits' check at save: "One or more duplicate stock code errors
// encountered in warranty limits", or, after marking each row's `error`,
// "One or more out-of-range date errors encountered in warranty limits".
QString CheckWarrantyLimits(WarrantyData& Data);

// The warranty as the window read it when it opened it for a change: its
// row and its limits' rows (wperiod, in the order of their record).
struct WarrantyAsRead {
    QVariantMap row;
    QVector<QVariantMap> limits;
};
WarrantyAsRead ReadWarrantyAsRead(int Record);

// Checks, then writes the warranty and replaces its limits in one
// transaction; returns its record. std::runtime_error with the refusal.
// A change with AsRead writes only the fields that differ from the row as
// read, held against it, and the limits only when the user changed them and
// only while they are still those read; otherwise another workstation's
// limits stay. A field or the limits changed by both, or the warranty
// deleted meanwhile, is db::Error 8708 (nothing written).
int SaveWarranty(WarrantyData& Data, const WarrantyAsRead* AsRead = nullptr);

struct WarrantyClaimData {
    int record = 0;
    QString tranno;  // blank while adding: drawn at save
    QString wno;
    QString stkcode;
    QDate trandate;
    QString desc = QStringLiteral("*Change Me*");
    bool billbytime = false;
    QDateTime startdate, enddate;
    double qty = 1.0;
    double unitcost = 1.0;
    bool tobill = true;
    QString extinvno;
    QDate extinvdate;
    bool locked = false;
    // After a save: empty, or the engine's note that the claim is stored but
    // not yet safe on the disk.
    QString notDurable;
};

QString CheckClaimNumber(const QString& TranNo, int Record, bool Adding);
// The warranty: known, not expired on the claim date, not locked.
QString CheckClaimWarranty(const QString& Wno, const QDate& ClaimDate);
QString CheckClaimTimes(const QDateTime& Start, const QDateTime& End, bool LeavingEnd);
QString CheckClaimQty(double Qty);
QString CheckClaimUnitCost(double UnitCost);
// Minutes from Start to End, rounded to cents.
double MinutesBetween(const QDateTime& Start, const QDateTime& End);
// The unit cost of the warranty's limit for the item; false when none.
bool WarrantyLimitCost(const QString& Wno, const QString& StkCode, double& UnitCost);
double ClaimTotalCost(double Qty, double UnitCost);
// The `invno` of the claim's invoice, blank when none.
QString ClaimInternalInvoice(int InvRecNo);

// Checks, draws a "WC" number when the number is blank while adding, and
// writes the claim in one transaction. Returns true when a number was drawn.
// A change with AsRead (the claim's row as the window read it) writes only
// the fields that differ from it, held against it: a field another
// workstation changed too, or the claim deleted meanwhile, is db::Error 8708.
bool SaveWarrantyClaim(WarrantyClaimData& Data, const QVariantMap& AsRead = {});
