#pragma once
// Validation of documents and GL transactions, the allowed entry dates and
// the fiscal-period number of a date.
//
// Validation writes only messages: the first failing check of a document
// goes into its `valerror` field (each failing line's into the line's), and
// every failing document is listed in the table `valerror`. It never changes
// amounts or links. Engine errors reach the caller.

#include "platform/sys/progress.h"

#include <QDate>
#include <QString>


namespace db {
class DataSet;
class Query;
class Table;
}  // namespace db

// True when Date lies within `entrydate1` .. `entrydate2` of the stored
// preferences (both ends allowed); otherwise Msg is "Date is
// not within the preference's allowed date range of " + entrydate1 + " to " +
// entrydate2 (dd/mm/yyyy) and the result false. Msg is empty on success.
bool ValidateEntryDate(QString& Msg, const QDate& Date);

// The number, as text, of Date's month counted from StartMonth/StartYear:
// "1" for that month up to "24"; "0" before the start month's first day;
// "24" for any later month.
QString GetPeriodNumber(int StartMonth, int StartYear, const QDate& Date);

// Lists a failing document in `valerror` (TranType in capitals) and re-reads
// the table module's valerror cursor when it is open.
void AddValidationError(const QString& TranType, int TranRecNo, const QString& Ref, const QString& ErrMsg);

// The kinds of document the checks know; each has its header and line table
// and the code written to `valerror`.
enum class DocumentKind {
    SalesInvoice,     // sales / salesdet, "INV"
    Consignment,      // consign / consign2, "CSN"
    ArCreditNote,     // arcn / arcn2, "ARCN"
    ArDebitNote,      // ardn / ardn2, "ARDN"
    ArInvoice,        // arinv / arinv2 (debtors' invoices without stock), "ARINV"
    Receipt,          // receipt / receipt2, "RT"
    ApInvoice,        // apinv / apinv2, "APINV"
    ApCreditNote,     // apcn / apcn2, "APCN"
    ApDebitNote,      // apdn / apdn2, "APDN"
    Payment,          // payment / payment2, "APPAY"
    StockReceipt,     // stokrct / stokrct2, "STRCT"
    StockAdjustment,  // stokadj / stokadj2, "STKADJ"
};

// Validates the document on whose row Header stands (the document manager's
// header query). Parties is the open debtor or creditor list. KindName is the
// kind's name in messages ("Invoice amount is negative"). Adds the failures
// found to ErrorCount: one per failing line and one per failing document.
// Cancelled documents and those numbered "!?" are left as they are.
void ValidateDocument(db::DataSet& Parties, db::Query& Header, int& ErrorCount, const QString& KindName,
                      DocumentKind Kind);

// While one lives, the document checks of its thread read each code row they
// look up (items, accounts, tax codes, batches, payment types, salesmen) once
// and keep it, instead of once per document and line: for a run that checks
// many documents and changes none of those tables meanwhile.
class ValidationLookups {
public:
    ValidationLookups();
    ~ValidationLookups();
    ValidationLookups(const ValidationLookups&) = delete;
    ValidationLookups& operator=(const ValidationLookups&) = delete;

private:
    bool owner_ = false;  // an inner one leaves the outer one's rows
};

// The same checks for Validate/Rebuild Ledgers over the table module's
// cursors (Header standing on the document, Lines its line table), adding
// the batch dates, the bank codes of receipts, and the lines of receipts,
// payments, debtors' invoices without stock and stock receipts; the header
// total compared with the lines is gross - cash discount + tax.
void ValidateDocumentForRebuild(db::DataSet& Parties, db::Table& Header, db::Table& Lines, int& ErrorCount,
                                const QString& KindName, DocumentKind Kind);

// What the checks of one GL transaction or expense payment found.
struct GLTranRowCheck {
    QString message;            // the transaction's finding, "" when none
    int failedLines = 0;        // lines with a finding of their own
    bool totalsFailed = false;  // the finding is one of the two totals findings
};
// The header and line checks of ValidateGLTransactions for one transaction
// of TableName ("gltran" or "expay"; its lines in TableName + "2"), read by
// Record: the number checks (blank, duplicate) only when CheckNumber. Each
// checked line's `valerror` is written; the header's is left to the caller.
GLTranRowCheck CheckGLTransactionRow(const QString& TableName, int Record, bool CheckNumber);

// Validates every GL transaction of the batch BatchRecNo that is not
// cancelled, in the order of qryGltran's statement, and returns the number
// of failures (one per failing line and one per failing transaction). It
// walks a query of its own: the shared qryGltran is left as it is (text,
// parameters, row). TableName is "gltran". Progress is told the steps
// ("Validating...", "Completed", only when ShowProgress) and the gauge, which
// moves per transaction. An engine failure reaches the caller (without
// "Completed"); the findings written before it stay.
int ValidateGLTransactions(int BatchRecNo, const ui::Progress& Progress, bool ShowProgress, const QString& TableName);
