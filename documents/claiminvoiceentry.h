#pragma once
// A warranty claim invoice (`wcbill` with its `wcbill2` lines) as its entry
// form holds it: read from the tables, worked out as a debtors' invoice
// without GST, and saved back in one transaction. An invoice that Assign has
// numbered is posted: its save takes its "WCINV" rows away and posts the
// saved rows again, so the ledgers always show the invoice as stored.

#include "documents/documentdata.h"
#include "services/stockposting.h"

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <QVector>

// The Tags of the manager's Change and Display.
constexpr int ChangeClaimInvoiceTag = 2012010;
constexpr int DisplayClaimInvoiceTag = 2012015;
inline bool IsClaimInvoiceTag(int Tag)
{
    return Tag == ChangeClaimInvoiceTag || Tag == DisplayClaimInvoiceTag;
}

struct ClaimInvoiceLine : DocLine {
    int wcrecno = 0;  // the warranty claim the line bills
};

struct ClaimInvoice {
    int record = 0;
    int arprecno = 0;
    QDate date;
    QString invno;  // blank until Assign
    int payrecno = 0;
    QString payref;
    QString othrref;
    int sprecno = 0;
    QString remarks;
    // Kept as stored: the form does not edit them.
    double discamt = 0;
    double discprct = 0;
    double cdiscamt = 0;
    QVector<ClaimInvoiceLine> lines;
};

// The invoice of Record with its lines in stored order (record 0 when there
// is no such invoice).
ClaimInvoice LoadClaimInvoice(int Record);

// A line's gross, discount in effect and total (no GST on claim invoices).
void RecalcClaimInvoiceLine(ClaimInvoiceLine& Line);
// Gross (line amounts less their discounts) and net (less the header
// discount), as a debtors' invoice works them out.
DocTotals ClaimInvoiceTotals(const ClaimInvoice& Invoice);

// The header checks; each gives the message of the first failing rule, "" when it passes.
struct ClaimInvoiceParty {
    QString message;
    int record = 0;
    QString name;  // "Unknown Code" when the code names no debtor
};
ClaimInvoiceParty CheckClaimInvoiceParty(const QString& Code);
// The entry dates, the GST lock, the fiscal year's start and the closed
// period (CheckDocumentDate, as an invoice of items to invoice), judged by
// what the invoice's Lines would move: lines that move stock are shut out
// also up to the latest stock consolidation.
QString CheckClaimInvoiceDate(const QDate& Date, const QVector<ClaimInvoiceLine>& Lines = {});
// The stock movements Lines would post on an invoice dated Date ("WCINV",
// before any closing drops one).
QVector<StockMovement> ClaimInvoiceLinesStockMoves(const QDate& Date, const QVector<ClaimInvoiceLine>& Lines);

// The line checks.
struct ClaimInvoiceItem {
    QString message;
    int record = 0;
    QString code;
    QString name;
    bool nonstock = false;
};
ClaimInvoiceItem CheckClaimInvoiceItem(const QString& Text);
QString CheckClaimInvoiceGlCode(const QString& Code);

// Writes the header's edited fields and totals, replaces the lines and,
// when the stored invoice has a number, removes its postings and posts it
// again; one transaction (joining the caller's), which also holds the user
// log's "CHANGE" row under Module (the form's caption) with the invoice
// number. Throws when the invoice is gone or a write fails: nothing of it
// stays. A date in a closed period (the new date by the lines saved, and the
// stored one of a numbered invoice by its stored lines, as
// CheckSourceClosedPeriod judges them) is refused with that rule's message
// (SaveRefusal) before anything is written. With AsRead (the invoice as the window read it) only the header
// fields that differ from the row as read are written, held against it, and
// the user's lines only while the stored lines are still those read; lines
// the user left as read are kept as stored, another workstation's changes
// with them, and the totals follow the lines kept. A field or the lines
// changed by both, or the invoice deleted meanwhile, is db::Error 8708.
struct ClaimInvoiceAsRead {
    QVariantMap row;             // wcbill
    QVector<QVariantMap> lines;  // its wcbill2 rows
};
ClaimInvoiceAsRead ReadClaimInvoiceAsRead(int Record);
// Returns empty, or the note of a commit that went in but is not yet safe on
// the disk (never within a caller's transaction: the caller's commit says).
QString SaveClaimInvoice(const ClaimInvoice& Invoice, const QString& Module, const ClaimInvoiceAsRead* AsRead = nullptr);
