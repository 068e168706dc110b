#pragma once
// The price table `price`: special selling prices for one debtor, stock item
// and salesman, with a discount amount or percentage and a validity period.
// One row per debtor, stock item and salesman, whatever the dates.

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <optional>

struct PriceRow {
    int record = 0;  // 0 for a row not yet written
    int arprecno = 0, stkrecno = 0, arpsprecno = 0;
    QDate startdate, enddate;
    double price = 1.0, discamt = 0.0, discprct = 0.0;
    // After a save: empty, or the engine's note that it is stored but not
    // yet safe on the disk.
    QString notDurable;
};

// The default end of a new price: 31/12/2999.
QDate DefaultPriceEndDate();

// The combination check: "" when no other row has this debtor, stock item
// and salesman. Adding (OwnRecord 0) any row fails; changing, the row being
// changed may keep its own combination.
QString CheckPriceCombination(int ArpRecNo, int StkRecNo, int SpRecNo, int OwnRecord);

// "Value must be more than 0.00" for a price not above 0.
QString CheckPriceAmount(double Price);
// "Value must be more than or equal 0.00" for a negative discount.
QString CheckDiscount(double Value);
// The date checks: blank dates, then the order of the two. LeftStart tells
// which of the two was left last (and carries the message).
QString CheckPriceDates(const QDate& Start, const QDate& End, bool LeftStart);

// The first row of the combination, as it stands now; nothing when another
// workstation removed it.
std::optional<PriceRow> FindPriceRow(int ArpRecNo, int StkRecNo, int SpRecNo);
std::optional<PriceRow> ReadPriceRow(int Record);

// Writes the row (a new one when record is 0, which then receives its
// record) and its user-log row ("ADD" or "CHANGE", Module, remarks the three
// codes) in one transaction. Refuses a combination another row has by now,
// and a changed row that no longer exists. False with the reason in Error.
// A change with AsRead (the row as the window read it) writes only the
// fields that differ from it, held against it: another workstation's change
// to the same field is refused with the engine's words, a row deleted
// meanwhile with the price list's own.
bool SavePriceRow(PriceRow& Row, const QString& Module, const QString& Remarks, QString* Error = nullptr,
                  const QVariantMap& AsRead = {});

// Deletes the row with its user-log row ("Delete Debtor/Stock Price Data",
// "DELETE", debtor, salesman and stock codes). False (nothing written) when
// the row is gone or the engine fails.
bool DeletePriceRow(int Record, QString* Error = nullptr);
