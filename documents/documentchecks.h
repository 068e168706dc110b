#pragma once
// The checks of a document's header fields and of its lines. Each returns
// the message of the first rule that fails, empty when the value passes;
// the windows mark the field with it. None shows a dialog or writes.

#include "documents/documentdata.h"
#include "documents/documentkinds.h"
#include "services/postingplan.h"  // ClosedPeriodOpensOn, which the managers' refusals name

#include <QDate>
#include <QPair>
#include <QString>
#include <QVector>

#include <optional>

// ---- header

struct PartyCheck {
    QString message;
    int record = 0;  // 0 when blank or unknown
};
// Not blank; a code of the kind's party table.
PartyCheck CheckDocumentParty(DocKind Kind, const QString& Code);

struct NumberCheckInput {
    DocKind kind;
    QString number;
    bool adding = true;
    bool itemsToInvoice = false;
    int ownRecord = 0;  // the document being changed
};
// Blank only while a new document of a numbered kind is added (Save draws
// the number); "!?" only in, and never outside, items-to-invoice mode; no
// other document of the kind with the same number, ignoring case.
QString CheckDocumentNumber(const NumberCheckInput& In);
// True when another document of the kind (not OwnRecord) holds Number,
// compared without case.
bool DocumentNumberTaken(DocKind Kind, const QString& Number, int OwnRecord);

// The date rules in their order: the preferences' entry dates, the batch's
// dates (batches on, not for quotations and purchase orders nor in
// items-to-invoice mode), the GST lock, the fiscal year's start unless
// changes in the previous year are allowed, then the closed period as the
// recorded closings shut it, whatever the preferences say (not for
// quotations and purchase orders, which post nothing): Moves are the stock
// movements the document's lines would post (DocumentLinesStockMoves), and
// one that moves stock shuts the date also up to the latest stock
// consolidation (CheckSourceClosedPeriod); without one, the GL's own rule
// (CheckClosedPeriod).
// Reads Settings slots 29, 30, 45, 84, 94, 105, 106.
QString CheckDocumentDate(DocKind Kind, const QDate& Date, bool ItemsToInvoice,
                          const QVector<StockMovement>& Moves = {});
// The stock movements a document of the kind would post with Lines under
// Header (its record, number, date and whether it was made from
// consignment sales), before any closing drops one: none for a kind that
// posts no stock nor for an invoice numbered "!?" (items still to be
// invoiced), none for a line delivered earlier.
QVector<StockMovement> DocumentLinesStockMoves(DocKind Kind, const DocHeader& Header, const QVector<DocLine>& Lines);
// Whether a document of the kind is judged by the closed period: every kind
// but quotations and purchase orders.
bool KindKeepsToClosedPeriod(DocKind Kind);
// The entry-date rule alone (the items-to-invoice header uses it with the
// GST lock).
QString CheckEntryDate(const QDate& Date);
QString CheckGstLock(const QDate& Date);

// Payment type and salesman combos.
QString CheckSelection(const QString& Text);
// Header discount amount or percentage of a creditors' invoice.
QString CheckNotNegative(double Value);

struct LinkOptions {
    bool validqt4inv = false;
    bool one2oneqt4inv = false;
    bool validpo4apinv = false;
    bool one2onepo4apinv = false;
};
// The preferences' four link options.
LinkOptions ReadLinkOptions();
struct LinkCheck {
    QString message;
    int record = 0;  // the quotation or purchase order found
};
// The quotation typed on a debtors' invoice (Quotation True) or the purchase
// order typed on a creditors' invoice; OwnRecord is the invoice itself.
LinkCheck CheckDocumentLink(bool Quotation, const QString& Number, const LinkOptions& Options, int OwnRecord);

// What the party check sets besides the mark.
struct PartyEffects {
    bool cashDebtor = false;    // "!" code on a debtors' invoice: cash sale ticked and locked
    bool setSalesman = false;   // adding a debtor kind: the party's salesman and location
    int sprecno = 0;
    int arearecno = 0;
    bool clearCashFields = false;  // a code not beginning "!" clears the cash-debtor fields
    int cashPayRecNo = 0;        // a "!" code while adding: the "CASH" payment type (0 when none)
    bool setAttention = false;
    QString attention;
    QString partyName;          // or "Unknown Code"
};
// Kind, the typed code, its record (0 when unknown), whether adding, and
// whether the code differs from the one the field held when entered.
PartyEffects PartyCheckEffects(DocKind Kind, const QString& Code, int Record, bool Adding, bool CodeChanged);
// Contact, then " (Tel: ... , Fax: ...)" when a number is known.
QString AttentionText(const QString& Contact, const QString& Tel, const QString& Mobile, const QString& Fax);
// The attention text the cash-debtor details give: contact, and " (" +
// mobile + ")" when there is one; empty without a contact.
QString CashDebtorAttention(const QString& Contact, const QString& Mobile);

// ---- lines

// The stock item a typed text names: its code, or else a bar code.
struct StockFind {
    int record = 0;
    QString code;        // the item's code (replaces a typed bar code)
    bool byBarcode = false;
    bool nonstock = false;
    bool iscsnc = false;
};
StockFind FindStockItem(const QString& Text);
// The stock code check's messages: blank, unknown, an item kept for
// creditors' consignments on an invoice made from consignment sales.
QString CheckLineStockCode(DocKind Kind, const QString& Text, const StockFind& Found, bool FromConsignmentSales);
// A consignment delivery holds each item once. LineItems: the stock record
// of every line of the delivery as it will be saved, in list order; OwnLine:
// the position of the line being changed (its own item is allowed), -1 for
// a new line.
QString CheckConsignmentDuplicate(const QVector<int>& LineItems, int StkRecNo, int OwnLine);
// The same check over every line: "Duplicate stock code found" when any
// item stands on two lines, else empty.
QString CheckConsignmentLinesOnce(const QVector<int>& LineItems);

QString CheckQuantity(double Value);   // also the gross under manual calculation
// Any unit price for a non-stock item on invoices, quotations, purchase
// orders and consignments; never below 0 on notes and items to invoice.
QString CheckUnitPrice(std::optional<DocKind> Kind, bool NonStock, double Value);
QString CheckLineDiscount(double Value);
// The typed GST of a manual line.
QString CheckLineGst(double Gst, double Gross, bool NonStock, bool TaxCodeBlank, double HeaderTax);

struct TaxCodeCheck {
    QString message;
    int record = 0;
    double rate = 0;
    QString desc;
};
// A line's tax code: known, no header tax code (except items to invoice),
// an account that exists, and of the kind's tax type ('S' or 'P').
TaxCodeCheck CheckLineTaxCode(const QString& Code, char TaxType, int HeaderTaxRecNo, bool ItemToInvoice);

struct GlCodeCheck {
    QString message;
    int record = 0;
    QString name;
};
GlCodeCheck CheckLineGlCode(const QString& Code);

// Whether a changed stock code refreshes the line's tax code from the item
// (only while adding, only for a changed code, never on purchase orders),
// and whether it also looks its price up (debtors' invoices, quotations,
// consignment deliveries and items to invoice). Kind empty: item to invoice.
bool LineRefreshesTaxCode(std::optional<DocKind> Kind, bool Adding, bool CodeChanged);
bool LineLooksUpPrice(std::optional<DocKind> Kind, bool Adding, bool CodeChanged);
