#pragma once
// Recomputing stock costs from the stock movements: every item's cost layers,
// quantity on hand, average, current and last cost and last receipt date are
// rebuilt by replaying its movements in date order through the costing
// routines (CostStockReceipt, CostStockReturn, CostStockIssue) under the
// company's costing method, and the unit costs found are written back into
// the issuing and returning movements and into the stock adjustment lines.
//
// The routines run inside a job of the job runner (platform/ui/jobrunner.h):
// on the worker's connection, inside its transaction, reporting through its
// hand-overs. They open the table module's tblStokdat on the calling thread
// (the costing routines write through it) and close it again at the end.

#include <QDate>
#include <QHash>
#include <QString>

namespace ui {
class JobReport;
}

// An item's stock at the end of a day, as the replay costs it: the value of
// its movements dated up to that day, and the average its costing carried
// (what the last receipt returned: under the moving average, the average
// the next issue is costed at).
struct StockAtDate {
    double value = 0;
    double average = 0;
    // The unit cost its next issue would have taken from the layers as they
    // stood (StockIssueCostNow): what stock short at the day was short at.
    double issueCost = 0;
};

// The two uses of one replay: the stand-alone refresh and the rebuild's last
// stock stage.
struct StockReplayOptions {
    // Refresh: every item, or only those flagged stale (`rfshcost`).
    bool AllItems = true;
    // The rebuild's variant: every item whose code does not start with "!"
    // or that is a stock item; consignment movements keep their cost fields;
    // the item's figures are written unrounded; only the company's stale flag
    // is cleared (the items' flags were just set by the re-posting).
    // Otherwise the refresh's: stock items only; consignment movements get
    // zero cost fields; quantity and current cost rounded to 2 decimals; the
    // company's and every item's stale flag cleared. The average cost is
    // stored as the costing works it out in both, as the saves store it.
    // Movements of no quantity are left out by both.
    bool Rebuild = false;
    // When AtDate is given: each replayed item's stock at the end of
    // ValueUpTo, by item record, for the stock consolidation.
    QDate ValueUpTo{};
    QHash<int, StockAtDate>* AtDate = nullptr;
    // False: the stale flags stay as they are (the stock consolidation
    // costs the movements on the way, leaving the preferences untouched;
    // the refresh that follows it clears them).
    bool ClearStaleFlags = true;
};

// True for a movement type the replay treats as a consignment movement (no
// cost, quantity by its `isin`): a plain substring test of the code in the
// list of the variant.
bool IsReplayConsignmentCode(const QString& TranType, bool Rebuild);

// The replay: resets the items' figures, replays the movements, copies the
// unit costs into the adjustment lines and clears the stale flags. Status
// texts and the gauge go to Report.
//
// A receipt (a purchase, a stock adjustment's increase) goes into the layers
// at its net amount over its quantity and adds its net amount to the item's
// value: what it cost after the line's discount and without its tax. Its
// row stays as written, its unit amount the document's unit price.
//
// An opening movement (`ob`) opens its day and is valued at the amount it
// carries: what if(isin, netamt, -netamt) adds is the item's value that came
// forward, whatever the signs of its quantity and value, and its unit
// amount, kept to the cent, would value it a few cents off. Its row stays as
// written. It goes into the layers through CostStockOpening: under the
// moving average and standard cost at its unit amount (the average that was
// carried forward), otherwise at the exact unit cost (`netamt` / `qty`).
void ReplayStockCosts(ui::JobReport& Report, const StockReplayOptions& Options);

// The job of the "Refresh Stock Costs" window: the replay of the chosen
// items and, when WriteLog, the user-log row (module "Refresh Stock Costs",
// action "RFSHSTOCK"); finishes with "Stock Costs Refreshed Successfully".
void RefreshStockCostsJob(ui::JobReport& Report, bool AllStocks, bool WriteLog);
