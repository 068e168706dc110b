#pragma once
// The debtors' ledger `arledger` and the creditors' ledger `apledger`: one
// row per effect of a document on a party's account. `debit` is signed so
// that in `arledger` what the debtor owes is positive and in `apledger` what
// is owed to the creditor is negative. Every invoice's open amount is held in
// `left` of one of its rows and recomputed by each posting and reversal that
// touches the invoice.
//
// None of the routines catches an engine error: it reaches the caller, whose
// transaction rolls back. Each routine's own writes are kept whole (inside a
// caller's transaction through a savepoint).

#include <QString>
#include <QVariantList>

// Appends one party-ledger row. Values, in order: 0 arprecno, 1 trandate,
// 2 invref, 3 ref, 4 ckoref, 5 discamt, 6 debit, 7 taxdebit, 8 trantype,
// 9 tranrecno, 10 tranrecno2, 11 ob, 12 batchrecno, 13 the ledger ("ar" for
// arledger, anything else apledger). `userrecno` is CurrentUserRecNo and
// `left` starts at 0.00. Unless a ledger rebuild runs (Settings slot 88),
// the invoice's open amount is recomputed afterwards; the rebuild sets all
// open amounts in a pass of its own.
void PostArApLedgerEntry(const QVariantList& Values);

// Recomputes the open amount of invoice InvRef of party ArpRecNo in
// apledger (Ledger "ap") or arledger (any other text): every row of the
// invoice gets `left` 0.00; when the sum of their `debit`, rounded to cents,
// is not zero, it goes into `left` of the invoice's own row (creditors:
// trantype "APINV"; debtors: a trantype containing "INV"), else of the first
// row by date with a positive (debtors) or negative (creditors) `debit`,
// else of the first row by date. Rows of one date are taken in the order
// they were posted.
void RecalcInvoiceBalance(int ArpRecNo, const QString& InvRef, const QString& Ledger);

// Removes (Values[3] True) or zeroes (False: `debit`, `taxdebit` and `left`
// become 0.00, as for a cancelled document) the party-ledger rows of one
// source: Values[0] the transaction type code, Values[1] the source record
// (`tranrecno`); Values[2] is not read. The codes "RT", "ARINV", "ARCN",
// "ARDN", "INV" and "WCINV" belong to the debtors' ledger alone; rows of any
// other code are reversed in whichever ledger they were posted to (opening
// balances and GL transactions post to both). Every invoice a reversed row
// belonged to is then recomputed.
void ReverseArApLedgerEntries(const QVariantList& Values);
