#pragma once
// How the creditors' consignment goods the company's invoices sell stay
// accounted: what a numbered creditors' consignment sale holds, what Extract
// would make of the invoices as they stand, and which invoices a road may
// not remove or number on stale figures.
//
// What a numbered creditors' consignment sale holds. Once numbered (and not
// cancelled), it accounts the consigned goods of the debtors' invoices its
// lines name (`csncsal2.invrecno`) to their creditor as sold, and its
// receipt lines book them so. While it stands, none of those invoices may be
// deleted, cleared, cancelled or have those goods rewritten by any road: the
// goods would be back in stock, or sold again by a later extraction, while
// the receipt still books them as sold. Each road asks here first and is
// refused with nothing written.

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <QVector>

namespace db {
struct Result;
}

// The number of the numbered, standing creditors' consignment sale that
// accounts goods of the debtors' invoice Record to their creditor as sold
// (the first by number); empty when none does.
QString CreditorConsignmentSaleOfInvoice(int Record);

// A debtors' invoice a numbered creditors' consignment sale holds.
struct HeldInvoice {
    int record = 0;
    QString invno;   // "!?" while it waits in the items-to-invoice batch
    QDate date;
    QString debtor;  // the debtor's name
    QString sale;    // the first creditors' consignment sale by number
    bool extracted = false;  // awaiting: named by an unnumbered extraction
};

// The invoices among those Condition selects that such a sale holds, by
// date and record. Condition is a condition on `sales` under the alias s
// (the caller's own text, never the user's), with its parameters in Params.
QVector<HeldInvoice> InvoicesHeldByCreditorConsignmentSales(const QString& Condition, const QVariantMap& Params = {});

// A refusal that names invoices names at most this many, one a line, then
// how many more there are ("... and 1,980 more invoices"), so that its box
// fits on a screen.
constexpr int kInvoicesNamed = 20;
// Lines, at most kInvoicesNamed of them, each on a line of its own after a
// line break, then the count of those left out.
QString NamedInvoiceLines(const QStringList& Lines);

// The refusal of a road that would delete them: the debtors' invoice
// manager's words ("This invoice number is currently in use by another
// module and cannot be deleted"), a line for each invoice ("debtor, invoice
// number dated dd/mm/yyyy: creditor's consignment sale number", the first
// kInvoicesNamed), then Advice on a line of its own when given. Empty when
// Held is.
QString HeldInvoicesRefusal(const QVector<HeldInvoice>& Held, const QString& Advice = {});

// What Extract makes of the invoices as they stand. Its selection: the
// lines of creditors' consignment stock (`iscsnc`) on invoices not yet
// processed for creditors' consignments and not made from debtors'
// consignment sales, dated on or after the earliest receipt that still has
// an open balance, in order of stock, date, invoice and line. Each line's
// quantity is allocated over its stock's open receipt lines in their order
// of entry, each receipt line giving at most its open balance; what no
// receipt line holds stays unallocated.
struct CreditorConsignmentAllocation {
    int line = 0;      // the selected invoice line it comes from (its index)
    int creditor = 0;  // the receipt's creditor
    int receipt = 0;   // the receipt header (`csnrecno`)
    int stkrecno = 0;
    QString maindesc;
    double qty = 0.0;
    int invrecno = 0;
    QString invno;
};

// The earliest date of a creditors' consignment receipt with an open
// balance; invalid when none has one.
QDate FirstOpenConsignmentReceiptDate();
// Extract's selection statement (parameter dDate: the earliest date), with
// the rows also put into the table Into when it is given (a quoted name).
// Its columns: record, date, invno (the invoice), linerec, stkrecno,
// maindesc, qty, code (the line and its stock).
QString CreditorConsignmentInvoiceLinesSql(const QString& Into = {});
// An invoice's consigned goods are accounted share by share: when they came
// from several creditors' receipts, each numbered sale accounts its share,
// and cancelling or deleting one share marks the whole invoice not
// processed. Extract takes up of it only what no standing numbered sale
// already accounts, or the shares left standing would be sold twice. The
// rows of that selection for the earliest date First, in its order (put
// into the table Into first when it is given), each line's quantity less
// what the standing numbered sales naming its invoice account for its item,
// taken from the invoice's lines of the item in their order; a line left
// with nothing to take up is dropped.
db::Result CreditorConsignmentLinesToExtract(const QDate& First, const QString& Into = {});
// The allocations of Lines (rows of that selection, in its order), in
// that order.
QVector<CreditorConsignmentAllocation> AllocateCreditorConsignmentSales(const db::Result& Lines);
// What Extract would write now; reads only. Numbering's check of an
// extraction and the closing's and clearing's check of invoices not yet
// accounted read this, so that they agree with Extract.
QVector<CreditorConsignmentAllocation> PlanCreditorConsignmentSales();

// The unnumbered creditors' consignment sales are a draft of what Extract
// made of the invoices when it ran. Numbering them on figures that changed
// since (an invoice deleted, cancelled or changed, a receipt's balance
// moved) would book goods sold that are at home, or mark an invoice
// processed whose goods were never accounted. The refusal of numbering
// them, naming each invoice whose allocations Extract would now make
// otherwise (the first kInvoicesNamed by date, deleted ones last), and
// asking for Extract to be run again; empty when they agree.
QString StaleCreditorConsignmentExtractionRefusal();

// A road that removes invoices but keeps their postings (the closing that
// condenses, Clear Invoice Data) leaves the creditor's share of their
// consigned goods unaccounted for ever, since only Extract and Assign
// account it, from the invoices. The invoices among those Condition selects
// (as for InvoicesHeldByCreditorConsignmentSales) that Extract would take
// up now or an unnumbered extraction names, by date and record; `sale` is
// empty and `extracted` tells which.
QVector<HeldInvoice> InvoicesAwaitingCreditorConsignmentSales(const QString& Condition, const QVariantMap& Params = {});
// Their refusal: what is wrong, a line for each invoice ("debtor, invoice
// number dated dd/mm/yyyy: not yet extracted" or "...: extracted, not yet
// numbered", the first kInvoicesNamed), then what to do, with ", " and
// Advice when given.
// Empty when Awaiting is.
QString AwaitingInvoicesRefusal(const QVector<HeldInvoice>& Awaiting, const QString& Advice = {});
