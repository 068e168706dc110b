#pragma once
// Stock costing. Each stock item carries ten cost layers, quantities
// `lot1`..`lot10` with unit costs `cost1`..`cost10`, valued by the company's
// method in Settings slot StockCostMethod:
//   "FIFO"  receipts fill the first empty layer of 1 to 9 and are merged into
//           layer 10 at the weighted cost when none is empty (at their own
//           cost while layer 10 is below zero); issues take
//           layers 1, 2, ..., 10 in turn, the rest from layer 10 (which may go
//           negative); returns go into the newest layer that has a cost
//           (10 down to 1), else into layer 1.
//   "LIFO"  the same layers and receipts, but issues take the newest layers
//           first: 10, 9, ..., 1, the rest from layer 1 (which may go
//           negative); returns as for FIFO. A receipt returns the cost the
//           next issue would take: the newest occupied layer's.
//   "MA"    moving average, layer 1 only: `lot1` the quantity, `cost1` the
//           running average cost.
//   "SC"    standard cost: quantities as for "MA", every routine returns
//           the item's `stdcost`.
// Values written R(x) below are rounded to 2 decimals (RoundDecimals); a
// quotient whose divisor is zero is 0.
//
// The routines work on the table module's `tblStokdat`, which the calling
// job keeps open: they find the item by its record number (switching to the
// "record" index when another is active and putting it back afterwards),
// edit and post its row. An item that is not found is left alone and the
// routine returns 0. Engine errors reach the calling job.

// A run of costing calls on one thread that keeps the layers of the item it
// last worked on in memory (as the table would store them: four decimals)
// and writes them to the item's row when the calls move on to another item
// and at writeBack(): a replay of every item's movements in item order then
// reads and writes each item's row once, not once per movement. While one
// lives, the routines of its thread neither read nor write the layers
// through tblStokdat, so nothing else may change the held item's layers,
// `stdcost` or `avgcost` meanwhile. What is not written back when it ends
// is lost, as the job that used it fails anyway.
class StockCostingRun {
public:
    StockCostingRun();
    ~StockCostingRun();
    StockCostingRun(const StockCostingRun&) = delete;
    StockCostingRun& operator=(const StockCostingRun&) = delete;
    // Writes the held item's changed layers; engine errors reach the caller.
    void writeBack();
};

// Received goods into the layers; returns the unit cost to carry forward.
double CostStockReceipt(int StkRecNo, double Qty, double UnitCost);
// Issued goods out of the layers; returns their unit cost (0 for a quantity
// of 0 or below, which changes nothing). A result of 0 becomes `avgcost`.
double CostStockIssue(int StkRecNo, double Qty);
// Returned goods back into a layer; returns their unit cost (0 for a
// quantity of 0 or below, which changes nothing).
double CostStockReturn(int StkRecNo, double Qty);
// The company's costing method, as Settings slot StockCostMethod names it
// (any other name costs first in, first out).
enum class StockCostMethod { Fifo, Lifo, Average, Standard };
StockCostMethod CurrentStockCostMethod();

// An opening balance into the layers: SignedQty its quantity with its sign,
// UnitAmt its unit amount and Value its signed value. Above zero it is
// received, as CostStockReceipt receives, at a unit cost of UnitAmt where
// the method keeps one average ("MA", "SC": the average carried forward),
// else at Value / SignedQty (exact, where UnitAmt is rounded to the cent).
// Below zero, where no layer holds anything, the layer issues fall back on
// (layer 1, or layer 10 under "FIFO") is left below zero at UnitAmt, the
// cost the stock was short at (what its next issue would have cost), so
// that stock brought forward short is issued and received later as it
// would have been without the consolidation; where a layer holds stock it
// is issued, as CostStockIssue issues.
struct OpeningCost {
    // The unit cost to carry forward when Carried (a receipt, or an average
    // set), else the unit cost of the goods issued.
    double cost = 0;
    bool carried = false;
};
OpeningCost CostStockOpening(int StkRecNo, double SignedQty, double UnitAmt, double Value);
// The unit cost the item's next issue would take from its layers as they
// stand, the layers left as they are: under FIFO and LIFO the first layer in
// the order issues take them that holds stock, else the layer issues fall
// back on; under the moving average layer 1; a cost of 0 gives `avgcost`, as
// an issue gives; under standard cost `stdcost`.
double StockIssueCostNow(int StkRecNo);
// Marks the company's stock costs as needing a refresh (`prefer.rfshcost`).
void MarkStockCostsStale();
