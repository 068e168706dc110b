#pragma once
// Changes to many rows of the price table at once. Each run is one
// transaction: it is written whole, with its user-log row, or not at all.

#include <QDate>
#include <QString>

// n + " record" + ("s" unless n is 1) + Verb ("changed", "deleted").
QString RecordCountText(int Count, const QString& Verb);

struct BulkRunResult {
    bool ok = false;
    int count = 0;     // rows changed, deleted or added
    int selected = 0;  // fast addition: debtors selected
    QString error;     // the engine's message when ok is false
    QString notDurable;  // when ok: the note of a commit not yet safe on the disk
};

// Every price of salesman OldSp goes to NewSp ("CHANGESP").
BulkRunResult ChangePriceSalesman(int OldSp, int NewSp, const QString& FromName, const QString& ToName);
// Every price row of the item gets Price ("CHANGEPRICE").
BulkRunResult ChangeStockPrice(int StkRecNo, double Price, const QString& StockCode, const QString& PriceText);

// One price row for the item for every debtor whose code lies between Low
// and High (a blank end is open: both blank select every debtor), with the
// debtor's own salesman or "NS" when it has none. A debtor that already has
// a row with this item, salesman and start date is skipped.
BulkRunResult FastAddPrices(const QString& Low, const QString& High, int StkRecNo, const QString& StockCode,
                            double Price, const QDate& Start, const QDate& End);
// The text of the fast addition's result.
QString FastAddText(int Added, int Selected);

enum class FastDeleteBy { Debtors, Stocks, StartDates };
// Deletes the price rows of the debtors or stock items with codes from
// Code1 to Code2, or those starting from Date1 to Date2 ("FASTDELETE").
BulkRunResult FastDeletePrices(FastDeleteBy By, const QString& Code1, const QString& Code2, const QDate& Date1,
                               const QDate& Date2);
