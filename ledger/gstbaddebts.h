#pragma once
// The register of GST bad-debt relief (`bdebts`): a claim of the GST paid on
// a debtor's unpaid invoice, or the recovery of GST claimed earlier. Nothing
// is posted to a ledger.

#include "services/saveoutcome.h"

#include <QDate>
#include <QString>

struct BadDebt {
    int record = 0;
    bool claim = true;
    int arprecno = 0;
    QString invref{};
    QDate invdate{};
    double invamt = 0.0;
    double gstpaid = 0.0;
    QDate taxperiodpaid1{};
    QDate taxperiodpaid2{};
    double invpaid = 0.0;
    double invbal = 0.0;
    double gstclaimed = 0.0;
    QDate taxperiodclaim1{};
    int invage = 0;
    int taxrecno = 0;
    QDate rcvdate{};
};

// What the debtors' ledger holds for one invoice number of a debtor.
struct BadDebtInvoice {
    bool found = false;
    QString error{};  // "Transaction is not an invoice or debit note"
    QDate invdate{};  // the earliest row, not after the program date
    double invamt = 0.0;
    double payments = 0.0;  // without sign
    double gstpaid = 0.0;   // tax of the sales invoices and debit notes
    double net = 0.0;
};

BadDebtInvoice PickUpBadDebtInvoice(int ArpRecNo, const QString& InvRef);

// Puts the picked-up figures into the row. The GST claimed or recovered
// takes the GST paid unless KeepClaimed (a stored row opened for change).
// A claim gets the outstanding amount and the age in calendar months to the
// program date; a recovery the program date as date received.
void ApplyBadDebtInvoice(BadDebt& Row, const BadDebtInvoice& Invoice, bool KeepClaimed);

// gstpaid x (invamt - invpaid) / invamt, rounded to 2 decimals; 0.00 for an
// invoice amount of 0.
double MaxGstClaimable(const BadDebt& Row);

enum class BadDebtAmount { InvAmt, GstPaid, InvPaid, InvBal, GstClaimed };

// The message of an amount field's checks, or empty when it is valid.
QString BadDebtAmountError(const BadDebt& Row, BadDebtAmount Field);

// True when another row holds the debtor and invoice number (adding: any
// row; changing: a row other than Record).
bool BadDebtDuplicate(int ArpRecNo, const QString& InvRef, int Record, bool Adding);

// Inserts or updates the row with its user-log row in one transaction, the
// duplicate test repeated inside it (refused: "Duplicate invoice number for
// debtor code found"); empty dates are stored as null. Sets Row.record once
// saved; otherwise nothing is written and the outcome says why.
SaveResult SaveBadDebt(BadDebt& Row, bool Adding, const QString& Caption, const QString& DebtorCode);

// Deletes the row with its user-log row ("Delete Bad Debts") in one
// transaction.
SaveResult DeleteBadDebt(int Record, const QString& DebtorCode, const QString& InvRef);

// The stored row; record 0 when there is none.
BadDebt LoadBadDebt(int Record);

// A new row: a claim on the first debtor, invoice "*Change Me*" of the
// program date for 1.00 outstanding, the default GST amount (the preferences'
// rate x 0.01) paid and claimed, every tax period the GST period of the
// program date, and the tax code AJS (or the first tax code).
BadDebt NewBadDebt();

// The calendar months from the invoice date to today, a month counting once
// its day is reached; -1 for a date in the future.
int BadDebtAgeToToday(const QDate& InvDate, const QDate& Today);
