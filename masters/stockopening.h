#pragma once
// The stock opening balances: the rows of `stokob`, edited in memory in the
// working list qryStokob and posted as opening stock movements ("STOB",
// `ob` True) that set the items' quantities on hand.

#include "masters/glopening.h"

#include <QDate>
#include <QString>

namespace db {
class DataSet;
}

// The net amount of an opening row: quantity times unit amount, to the cent.
double StockOpeningNetAmount(double Qty, double UnitAmt);

// A stock item found by its code, or else by its barcode (code then holds
// the item's code). Error: "Blank code not allowed", "Code is not valid" (no
// such item) or "Non-stock codes not allowed for opening balances"; empty
// when the item may take an opening balance.
struct StockItemCheck {
    int record = 0;
    QString code, name, ums, error;
    bool found = false;
};
StockItemCheck CheckOpeningStockCode(const QString& Code);

// Rewrites the opening stock in one transaction on "MyData": the quantity
// effect of every previous opening movement is taken back, those movements
// and every `stokob` row are deleted, each row of the list is posted again
// as a movement and a `stokob` row, the user log records "OBSTOCK" and the
// stock costs are marked for a refresh. False, with nothing changed and the
// engine's message in Error, when any step fails.
bool SaveStockOpeningBalances(db::DataSet& List, const ui::Progress& Progress = {}, QString* Error = nullptr);
