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

#include <QDate>
#include <QString>
#include <QVariantList>

// One party-ledger row: the party (`arprecno`), the invoice it belongs to
// (`invref`), the source it came from (`trantype`, its header `tranrecno`
// and line `tranrecno2`) and its amounts; ledger "ar" is arledger, any other
// text apledger.
struct ArApLedgerEntry {
    int arprecno = 0;
    QDate trandate{};
    QString invref{};
    QString ref{};
    QString ckoref{};
    double discamt = 0.0;
    double debit = 0.0;
    double taxdebit = 0.0;
    QString trantype{};
    int tranrecno = 0;
    int tranrecno2 = 0;
    bool ob = false;
    int batchrecno = 0;
    QString ledger{};
    int userrecno = 0;  // the user the row carries; 0: the current user
};

// Appends one party-ledger row. `userrecno` is the entry's (CurrentUserRecNo
// when it names none) and `left` starts at 0.00. Unless a ledger rebuild runs (Settings[slot::RebuildRunning]), the
// invoice's open amount is recomputed afterwards; the rebuild sets all open
// amounts in a pass of its own.
void PostArApLedgerEntry(const ArApLedgerEntry& Entry);
// The same with the values in the order of ArApLedgerEntry's fields (14
// items: arprecno, trandate, invref, ref, ckoref, discamt, debit, taxdebit,
// trantype, tranrecno, tranrecno2, ob, batchrecno, ledger); fewer items is an
// engine error and nothing is written.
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
