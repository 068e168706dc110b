#pragma once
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
};

// The invoices among those Condition selects that such a sale holds, by
// date and record. Condition is a condition on `sales` under the alias s
// (the caller's own text, never the user's), with its parameters in Params.
QVector<HeldInvoice> InvoicesHeldByCreditorConsignmentSales(const QString& Condition, const QVariantMap& Params = {});

// The refusal of a road that would delete them: the debtors' invoice
// manager's words ("This invoice number is currently in use by another
// module and cannot be deleted"), a line for each invoice ("debtor, invoice
// number dated dd/mm/yyyy: creditor's consignment sale number"), then
// Advice on a line of its own when given. Empty when Held is.
QString HeldInvoicesRefusal(const QVector<HeldInvoice>& Held, const QString& Advice = {});
