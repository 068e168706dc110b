#pragma once
// Stock movements and the quantity on hand. Every document line that moves a
// stock item posts one `stokmove` row and changes the item's `qtyonhand` at
// once, so that the quantity on hand is always the sum of the effects of the
// item's movements: +`qty` when `isin` is set, -`qty` otherwise.
//
// No routine here catches engine errors: they reach the caller, whose
// transaction then rolls back the whole save. While the table module's
// `tblStokdat` / `tblStokmove` are open (the ledger rebuild's worker), the
// routines work through them; otherwise through statements on "MyData".

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>

// The kind flags of a movement, by its transaction type code.
struct StockMovementFlags {
    bool isin = false, isreceipt = false, isbycust = false, istocust = false, istosupp = false,
         isbysupp = false, iswriteoff = false, isissue = false, isinv = false, isincqty = false,
         isdecqty = false;
};
// Flags of trantype (trimmed) for a movement of quantity Qty (the sign
// decides an opening balance "STOB": above 0 a receipt, below 0 an issue).
StockMovementFlags StockMovementFlagsFor(const QString& TranType, double Qty);
// True for the consignment codes, whose movements carry no value.
bool IsConsignmentStockCode(const QString& TranType);

// One document line's movement of a stock item: the item (`stkrecno`), the
// party (`arprecno`), the quantity and amount going out and coming in, and
// the source it came from (`trantype`, its header `tranrecno` and line
// `tranrecno2`). No expiry date is an empty QDate.
struct StockMovement {
    int stkrecno = 0;
    int arprecno = 0;
    QDate trandate{};
    QDate expdate{};
    QString ref{};
    QString desc{};
    double qtyout = 0.0;
    double qtyin = 0.0;
    double unitamt = 0.0;
    double discamt = 0.0;
    double amtout = 0.0;
    double amtin = 0.0;
    QString trantype{};
    int tranrecno = 0;
    int tranrecno2 = 0;
    bool ob = false;
    double sellprice = 0.0;
    int batchrecno = 0;
};

// Posts nothing for an unknown item, a code beginning "!" or a non-stock
// item. A date before 01/01/1900 (the empty date) is stored empty.
//
// An opening balance with a negative quantity is an issue: it is stored with
// its quantity without sign (`isissue`, not `isin`), so that the general
// rule above lowers the quantity on hand by the absolute quantity and taking
// the row back raises it by the same amount. Its amount is stored negated,
// as every row's amount counts against its direction: what it adds to the
// item's value, if(isin, netamt, -netamt), is the opening row's signed
// amount. Stock below zero is usually worth less than nothing (a positive
// amount stored), but stock sold before it was bought may be worth more (a
// negative one), and the value comes forward with its own sign.
void PostStockMovement(const StockMovement& Movement);
// The same with the values in the order of StockMovement's fields (18 items:
// stkrecno, arprecno, trandate, expdate, ref, desc, quantity out, quantity
// in, unitamt, discamt, amount out, amount in, trantype, tranrecno,
// tranrecno2, ob, sellprice, batchrecno). A date item may also be a day
// number counted from 30/12/1899, as callers pass the empty date (0). Fewer
// items is an engine error and nothing is written.
void PostStockMovement(const QVariantList& Values);

// Adds Qty to the item's `qtyonhand` when IsIn, subtracts it otherwise, and
// marks the item's costs stale (`rfshcost`). An unknown item is left alone.
void AdjustQtyOnHand(int StkRecNo, bool IsIn, double Qty);

// A run of stock postings on one thread (the ledger rebuild's re-posting),
// which changes no item's code or non-stock flag and reads no quantity on
// hand meanwhile: while one lives, PostStockMovement looks each item up
// once, and AdjustQtyOnHand adds each item's changes up exactly in memory;
// writeBack() then changes each item's `qtyonhand` (and `rfshcost`) by one
// statement, to what the changes one by one would have left. What is not
// written back when it ends is lost, as the job that used it fails anyway.
class StockPostingRun {
public:
    StockPostingRun();
    ~StockPostingRun();
    StockPostingRun(const StockPostingRun&) = delete;
    StockPostingRun& operator=(const StockPostingRun&) = delete;
    // Engine errors reach the caller.
    void writeBack();
};

// Takes back the quantity effect of every movement of one source document
// (with the consignment-sale rows "CSNS" of the same document as well while
// Settings slot ReverseConsignmentSales is True), then deletes the rows
// (Delete) or keeps them with quantity and amounts zero (a cancellation).
// Deleting an invoice ("INV") or a claim invoice ("WCINV") also deletes its
// lines (`salesdet` / `wcbill2`), which its save writes again.
void ReverseStockMovements(const QString& TranType, int TranRecNo, bool Delete);

// The sold and returned quantities of the consignment lines: a debtors'
// delivery line (`consign2`) and a creditors' receipt line (`csncrct2`)
// carry what the documents drawing on them book, by the state those
// documents record, and nothing else: a debtors' consignment sale books its
// lines as sold once it is invoiced (`invrecno` above 0), a creditors'
// consignment sale once it is numbered (`tranno` not empty), a return of
// either side once it is saved (numbered); a cancelled one books nothing.
// Each line books its quantity on the lines of its delivery or receipt
// (`csnrecno`) with the same stock item. A unit is booked once: where a
// delivery or receipt holds the item on several lines (books written before
// such documents were refused), what is sold and then what is returned fill
// those lines in the order they were entered, each up to its own quantity,
// and the last of them takes any excess. The saves and jobs book by these
// rules, and the ledger rebuild writes the quantities again by them.
//
// The kinds that book ("CSNS", "CSNR", "CSNCS", "CSNCR").
bool BooksConsignmentQuantities(const QString& TranType);
// Writes both quantities (sold and returned) of the side of that kind
// (debtors' "CSNS"/"CSNR", creditors' "CSNCS"/"CSNCR") on every line of one
// delivery or receipt, or of every one when Consignment is 0, from the
// stored documents; a line already holding its figures is not written.
void WriteConsignmentQuantities(const QString& TranType, int Consignment = 0);
// Both quantities of every line of one delivery (Debtors: through
// UpdateConsignmentQuantities) or receipt; nothing for a record of 0 or below.
void RecomputeConsignmentQuantities(bool Debtors, int Consignment);

// Books the sold and returned quantities of the lines of one consignment
// delivery (`consign2` of ConsignRecNo) by the one consignment rule
// (WriteConsignmentQuantities): what its invoiced, numbered sales sold and its
// numbered returns took back, none of them cancelled, each unit once, in
// line order. The figures come from the stored documents alone, whatever the
// lines held before, so a second call changes nothing. A delivery's save
// reaches the booking through it once its lines are written again.
void UpdateConsignmentQuantities(int ConsignRecNo);
