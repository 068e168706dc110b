#pragma once
// The stock opening balances: the rows of `stokob`, edited in memory in the
// working list qryStokob, written back row by row and posted as opening stock movements ("STOB",
// `ob` True) that set the items' quantities on hand.

#include "masters/glopening.h"
#include "services/childrows.h"
#include "services/saveoutcome.h"

#include <QDate>
#include <QString>

#include <optional>

namespace db {
class DataSet;
}

// The net amount of an opening row: quantity times unit amount, to the cent.
double StockOpeningNetAmount(double Qty, double UnitAmt);

// An opening row's figures as they were when it was opened for a change.
struct StockOpeningFigures {
    double qty = 0, unitamt = 0, netamt = 0;
};
// The net amount a row is to carry once edited: its stored amount while its
// quantity and unit amount are still those it was opened with (a
// brought-forward row carries its value at the date, which its unit amount,
// rounded to the cent, does not give back), else StockOpeningNetAmount. A
// new row has no Opened.
double EditedStockOpeningNetAmount(double Qty, double UnitAmt, const std::optional<StockOpeningFigures>& Opened);
// "Value cannot be negative" for a negative unit amount the user typed;
// empty for the one the row was opened with (a brought-forward row of stock
// below zero worth more than nothing carries one) and for any other.
QString CheckStockOpeningUnitAmount(double UnitAmt, const std::optional<StockOpeningFigures>& Opened);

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

// Why an opening stock row dated Date may not take Step (a change or a
// removal): the stock ledger is shut to its date (StockClosedPeriodOpensOn:
// the recorded closings, and beyond them the latest stock consolidation).
// Empty when it may, and for a row not yet stored (no date).
QString StockOpeningRowRefusal(ClosedPeriodStep Step, const QDate& Date, const ClosedYear& Closed);
QString StockOpeningRowRefusal(ClosedPeriodStep Step, const QDate& Date);

// The list as the window read it when it opened: its save is held against
// it.
cdata::ChildRows ReadStockOpeningBalances(db::DataSet& List);

// Writes the opening stock in one transaction on "MyData": the rows of the
// list this window added, changed or removed are written to `stokob`, held
// against the rows as read (AsRead) row by row, so what another workstation
// saved meanwhile in other rows stays, and a row changed or removed here that
// another workstation changed or removed meanwhile refuses the save
// (SaveOutcome::Changed). The opening movements follow `stokob` as it then
// stands: the quantity effect of every previous opening movement is taken
// back, those movements deleted and each `stokob` row posted again (the
// posting plan's opening movement), all but those dated in a period the
// stock ledger is shut to (StockClosedPeriodOpenDay: the recorded closings
// and the latest stock consolidation), which stay as they are. No row dated
// in such a period is added, changed or removed: such a step refuses the
// whole save (SaveOutcome::Refused, naming the item and the day the stock
// books open on). The user log records "OBSTOCK" and the
// stock costs are marked for a refresh. Nothing is changed when any step
// fails; the result says why, or, saved, carries CommitSave's note.
SaveResult SaveStockOpeningBalances(db::DataSet& List, const cdata::ChildRows& AsRead, const ui::Progress& Progress = {});
