#pragma once
// The arithmetic of a document: the line calculation, the totals of the
// whole document and the price a line takes from the party's price level
// or the price table.

#include "documents/documentdata.h"
#include "documents/documentkinds.h"

#include <QString>
#include <QVector>

// Works out the line's gross, discount in effect, GST and net amount; every
// step rounded to cents. Under manual calculation (`mancalc`) the gross and
// GST are the typed ones. With GST off the line carries no tax code or GST.
// While Editing is false (the line is only shown) the stored GST stays.
// TaxRate is the rate of the line's tax code (0 when none). Returns the
// discount in effect, which is also put into `cdiscamt`; `xdiscamt` and
// `total` follow.
double RecalcLine(DocLine& Line, bool GstOn, double TaxRate, bool Editing = true);

// The amount fields of the line form as they read when Save is pressed.
struct LineAmountTexts {
    QString qty, unitp, discprct, discamt;
};

// Copies the typed quantity, unit price, discount percentage and discount
// amount (read as amounts: "1,234.5" is 1234.50, "abc" 0) into the line
// where they differ from its values, and tells whether any did; the caller
// then recalculates the line.
bool SyncAmountFields(DocLine& Line, const LineAmountTexts& Typed);

// Options of RecalcTotals beside the lines and the header.
struct TotalsOptions {
    bool roundToFiveSen = false;  // the kind rounds (debtors' invoices, consignments) and rounding is on
    bool storedRounding = false;  // displaying: the stored `roundamt` is shown instead of working it out
};

// The document's totals over its lines (those with a stock item) and its
// header discount and header tax; Settings slot 56 receives the amount after
// the header discount, from which the document's GST is worked out.
DocTotals RecalcTotals(const QVector<DocLine>& Lines, const DocHeader& Header, const TotalsOptions& Options);

// Whether the kind rounds its net to five sen while rounding is on.
bool KindRoundsNet(DocKind Kind);

struct LinePrice {
    double unitp = 0;
    double discamt = 0;
    double discprct = 0;
};
// The price of stock item Code for party PartyRecNo (a debtor): its price
// level's base price; at level 0 with a salesman, the first row of the
// price table for that debtor, item and salesman whose dates hold Date.
// An unknown debtor or item gives 0.
LinePrice LookupPrice(int PartyRecNo, const QString& Code, int SalesmanRecNo, const QDate& Date);
