#pragma once
// Posting the invoices made from items to invoice: they wait, numbered
// "!?", in the DI batch "!!TEMP"; one run numbers and posts them all and
// moves them into a target batch, in one transaction.

#include "platform/sys/progress.h"
#include "services/saveoutcome.h"

#include <QString>

struct ItemsPostingResult {
    bool posted = false;
    int invoices = 0;  // invoices listed in the temporary batch
    QString error{};   // the refusal, the lock, maintenance or engine message on failure
};

// Posts every invoice of batch TempBatchRecNo, in date order: a number of
// the key INV used by no debtors' ledger row and no invoice; the header's
// net and tax amounts as its lines give them (line totals - both header
// discounts + header tax + rounding; the lines' tax); one stock
// movement per line; GL rows per sales account, per tax account (a negative
// tax on the debit side), the control debit (line totals - cash discount +
// header tax), the discount-allowed debit and the header tax credit; one
// debtors' ledger row of the control amount. The postings carry the target
// batch, where the invoices end. A creditors' consignment sale extracted
// from an invoice while it waited names it by its new number from then on.
// Then the invoices move to TargetBatchRecNo,
// the items to invoice that do not recur are deleted and the others are no
// longer invoiced, and the user-log row is written (Caption + ": Post Items
// To Invoice", "POST"). An invoice dated where CheckGeneratedDocumentDate
// refuses (a closed year, a GST-locked period), or one whose lines move
// stock dated where a stock consolidation shuts it (CheckSourceClosedPeriod),
// refuses the posting, naming each such invoice (Refused). Nothing stays when anything fails. Progress is told
// "Posting..." with the gauge at each invoice, "Updating..." for the move,
// and "Completed" with the gauge full once it is committed. Outcome, when
// given, receives what became of the posting (another workstation's lock, a
// maintenance job, a failure).
ItemsPostingResult PostItemsToInvoice(int TempBatchRecNo, int TargetBatchRecNo, const QString& Caption,
                                      const ui::Progress& Progress = {}, SaveResult* Outcome = nullptr);

// "n invoice(s) posted successfully".
QString ItemsPostedMessage(int Invoices);
