#pragma once
// Invoice applications of a GL transaction line: the open invoices of one
// debtor or creditor offered for selection, the rules of ticking and typing
// amounts in that selection, and the automatic application of the line's
// remainder. Amounts are signed as the ledgers keep them: a debtor's open
// invoice is positive and a payment of it negative, a creditor's the other
// way round. Nothing here writes a company table: the selection lives in
// two in-memory scratch tables, and the applications belong to the GL
// transaction until it is saved.

#include "platform/sys/progress.h"
#include "services/invoiceapplicationrequest.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace db {
class Query;
}

// One row of the selection: an invoice of the party with its open balance
// (`bal`), the amount to apply to it (`pay`) and whether it is ticked.
// `trandate` is the date of the invoice's own ledger row; invoices typed by
// hand into the selection carry the date typed.
struct OpenInvoice {
    int arprecno = 0;
    QString invref;
    QDate trandate;
    double bal = 0.0;
    double pay = 0.0;
    bool selected = false;
    bool typed = false;  // added by hand, not in the ledger
};

// The names of the two in-memory scratch tables the selection is built in.
struct SelectionTables {
    QString first;
    QString second;
};
// This workstation's names (Settings slots 116 and 117).
SelectionTables WorkstationSelectionTables();

// Builds the open invoices of party ArpRecNo from `arledger` (Debtor) or
// `apledger`: one row per invoice number whose ledger rows, added in whole
// cents, leave a positive (debtors) or negative (creditors) balance, in
// ascending invoice number, each dated by its last "INV" ("APINV") row, or
// by its first row when it has none. The rows stay in Tables.second until
// DropSelectionTables. Progress is told "Extracting invoices...", then
// "Processing invoices..." with the gauge over the invoices dated.
QVector<OpenInvoice> BuildOpenInvoiceSelection(int ArpRecNo, bool Debtor, const SelectionTables& Tables,
                                               const ui::Progress& Progress = {});
void DropSelectionTables(const SelectionTables& Tables);

// Ticks (Tick) or unticks row Row and keeps Selected, the ticked total, in
// step: ticking proposes the row's own amount, or the whole balance with the
// opposite sign when it has none; unticking sets it to 0.
void TickInvoice(QVector<OpenInvoice>& Rows, int Row, bool Tick, double& Selected);
// An amount typed into a row: the row is ticked unless the amount is 0, and
// Selected becomes the sum of the amounts of every row.
void TypeInvoiceAmount(QVector<OpenInvoice>& Rows, int Row, double Amount, double& Selected);
// Ticks (Select) or unticks every row. Rows with an invoice date take the
// whole balance (or 0); a row without a date keeps its amount.
void SelectAllInvoices(QVector<OpenInvoice>& Rows, bool Select, double& Selected);
// The sum of the amounts of the ticked rows.
double SumSelected(const QVector<OpenInvoice>& Rows);

// Applies Remaining over the rows in their order, ticking the rows it pays,
// until the remainder is used; the rows after the one that used it are
// unticked. Returns false when no row was ticked (or Remaining is 0, when
// nothing is touched). Selected receives the total of the ticked rows.
bool AutoApplyInvoices(QVector<OpenInvoice>& Rows, double Remaining, bool Debtor, double& Selected);

// The status text of the applications' totals: "Amount To Apply: x,
// Amount Applied: y, Remaining: z"; Balanced is true when the remainder is
// 0.00 to the cent.
struct ApplicationTotals {
    double applied = 0.0;
    double remaining = 0.0;
    bool balanced = false;
    QString text;
};
ApplicationTotals ComputeApplicationTotals(double AmountToApply, const QVector<double>& Amounts);

// Checks of the typed-invoice dialog: an invoice number the party's ledger
// holds already, or one typed before in this opening (Typed), is refused.
QString CheckTypedInvoiceNumber(const QString& InvRef, int ArpRecNo, bool Debtor, const QStringList& Typed);

// What the applications window hands the windows it opens over its list:
// the side, the line new applications belong to, the amount still to
// apply and the party a new application starts with.
struct ApplicationScope {
    bool debtors = true;
    int line = 0;
    double ApplyRemaining = 0.0;  // lowered by each application saved
    ApplicationParty party;
};

// Opens List as an in-memory list of one side's applications: the side's
// application statement with no rows, its columns with the program's
// pictures. Rows appended to it reach no table.
void OpenApplicationList(db::Query& List, bool Debtor);
