#pragma once
// Stock items (`stokdat`): the checks of the stock form, a new item and a
// copy of one, the one-transaction save, and the stock code search.

#include "services/saveoutcome.h"

#include <QString>
#include <QVariantMap>

// The codes typed for an item's links; the save turns them into record
// numbers (0 when blank or not found).
struct StockLinks {
    QString taxcode, purtaxcode;    // taxcode.code
    QString supp1, supp2;           // apdata.arpcode
    QString salecode, purcode;      // glac.glcode
};

// A new item: "NEW CODE", "*New Name" (or Name), unit "EA", the default tax
// codes and GL accounts of the preferences, "FIFO", the first category,
// default price 1.0000 and MSRP 1.00, everything else 0 or off.
QVariantMap NewStockItem(const QString& Name = QString());
// A copy of the stored item to add from: its prices, codes, suppliers,
// category and flags; the code and bar code blank, quantity 0, and no cost,
// cost layer, last cost or validation message.
QVariantMap CopyStockItem(int RecordNo);
QVariantMap ReadStockItem(int RecordNo);
// The links of an item as codes (blank for a record that matches nothing).
StockLinks StockItemLinks(const QVariantMap& Item);

// Field checks: the message, empty when the value passes. Record is the
// item being changed (0 while adding or copying).
QString CheckStockCode(const QString& Code, int Record);
QString CheckStockName(const QString& Name);
QString CheckStockUnit(const QString& Unit);
// Blank; or with the EAN-13 bar-code type twelve or thirteen digits.
QString CheckBarcode(const QString& Text, bool Ean13);
// Above 0; for a non-stock code (beginning with "!") not below 0.
QString CheckDefaultPrice(const QString& Code, const QString& Text);
QString CheckNotNegativeAmount(const QString& Text);
// Blank or a tax code of that kind ('S' supply, 'P' purchase).
QString CheckTaxCode(const QString& Code, QChar Kind);
QString CheckSupplierCode(const QString& Code);
QString CheckGLCode(const QString& Code);
// The description (tax code), name (creditor) or GL name of a linked code.
QString TaxCodeDescription(const QString& Code);
QString SupplierName(const QString& Code);
QString GLCodeName(const QString& Code);

enum class StockSaveMode { Add, AddFrom, Change };
// Saves the item in one transaction on "MyData" with its user-log row
// ("Add Stock Data" / "Add From Stock Data" / "Change Stock Data"):
// `nonstock` from the code's "!", the links from their codes. A change
// writes only what differs from AsRead (the item as the window read it),
// held against it: another workstation's change to other fields survives, a
// change to the same field or a deletion refuses the save (Outcome Changed).
// Without AsRead a change writes every field. Returns the item's record, 0
// after a failure, when none of it is kept; Outcome, when given, tells why.
int SaveStockItem(StockSaveMode Mode, const QVariantMap& Item, const StockLinks& Links, const QVariantMap& AsRead = {},
                  SaveResult* Outcome = nullptr);

// The stock search: items whose bar code (By 1), code (2) or name (any
// other) contains Text, compared in capitals, ordered by that field. Text
// matches literally: "%", "_" and quotes are no patterns.
QString StockSearchSql(int By);
// The parameter value of the search: "%" + Text in capitals (its wildcards
// escaped with "\") + "%".
QString StockSearchPattern(const QString& Text);
// "0 records found", "1 record found", "2 records found".
QString StockSearchCountText(int Count);
