#pragma once
// The general ledger `gledger`: one row per amount posted to a GL account,
// keyed back to its source by transaction type code (`trantype`), source
// header (`tranrecno`) and source line (`tranrecno2`). Also the checks the
// document managers and GL transaction forms run before they open: the
// default GL accounts of the preferences and the retained-earnings account.
// (The GL transaction type lookups are in core/gltypes.h.)
//
// No routine catches an engine error: it reaches the caller, whose
// transaction rolls back. Each routine's own writes are kept whole (inside a
// caller's transaction through a savepoint).

#include <QDate>
#include <QString>
#include <QVariantList>

namespace db {
class DataSet;
}

// One `gledger` row: the account (`glrecno`), the source it came from
// (`trantype`, its header `tranrecno` and line `tranrecno2`) and its amounts.
struct GLEntry {
    int glrecno = 0;
    QDate trandate{};
    QString tranno{};
    QString addref{};
    QString sdesc{};
    QString desc{};
    double debit = 0.0;
    double credit = 0.0;
    double taxdebit = 0.0;
    double taxcredit = 0.0;
    int taxrecno = 0;
    QString trantype{};
    int tranrecno = 0;
    int tranrecno2 = 0;
    bool ob = false;
    int batchrecno = 0;
    int userrecno = 0;  // given by the caller
};

// Appends one `gledger` row by a statement on the calling thread's
// connection (a ledger rebuild's worker writes through its own). Amounts go
// in as given; the table keeps two decimals.
// Account balances are not touched: the reports compute them.
void PostGLEntry(const GLEntry& Entry);
// The same with the values in the order of GLEntry's fields (17 items:
// glrecno, trandate, tranno, addref, sdesc, desc, debit, credit, taxdebit,
// taxcredit, taxrecno, trantype, tranrecno, tranrecno2, ob, batchrecno,
// userrecno); fewer items is an engine error and nothing is written.
void PostGLEntry(const QVariantList& Values);

// Removes (Delete True) or zeroes (False: debit, credit, taxdebit, taxcredit
// and taxrecno become 0, dates, numbers and descriptions stay) the `gledger`
// rows of one source. For "GLTRAN", in both modes, the transaction's
// invoice applications in `arledger` and `apledger` (trantype "GLTRAN") are
// removed and the open amounts of the invoices they paid recomputed (not
// during a ledger rebuild, which recomputes them all). With Delete, the
// detail lines of "GLTRAN" (gltran2, and its applications in arpgl),
// "EXPAY" (expay2), "ARINV" (arinv2) and "APINV" (apinv2) go as well.
void ReverseGLEntries(const QString& TranType, int TranRecNo, bool Delete);

// Cancels the GL transaction (IsGLTran True: gltran, gltran2, code "GLTRAN")
// or expense payment (False: expay, expay2, code "EXPAY") on whose row Header
// stands: its GL rows are zeroed; for a GL transaction its party-ledger rows
// are removed, the invoices it paid are open again and its applications keep
// `amt` 0.00; its lines get zero amounts; the header row gets `amt` 0.00 and
// is marked cancelled and locked. All of it or nothing. Details is not read.
// The caller updates its own copy of the header row.
void CancelGLTransaction(db::DataSet& Header, db::DataSet& Details, bool IsGLTran);

// True when every default GL account of the preferences names a `glac` row
// of an allowed type: `defdrctrl` "DL", `defcrctrl` "CL", and `defsales`,
// `defsalesretn`, `defpurchases`, `defpurchasesretn`, `defcashsale`,
// `defcashpur` and `defroundingadj` "BS" or "PL". The caller shows "One or
// more default GL codes in Change Preferences is not valid" on False.
bool ValidateDefaultGLCodes();

// True when a GL account of type "RE" exists; the record of the first one
// goes into Settings[slot::RetainedEarningsRecNo] (0 when there is none, and then the warning
// "There is no RE type code in the list of general ledger codes" is shown).
bool FindRetainedEarningsCode();
