#pragma once
// Expense claim payments (`expay`, `expay2`): their generation from the
// approved, unpaid claim lines (one payment per employee, optionally held to
// the expense limits), and Assign, Delete and Cancel of the manager.

#include "assets/claimgeneration.h"
#include "platform/sys/progress.h"

#include <QDate>
#include <QString>

// The GL credit code of the generation window. AfterLookup: the texts of a
// code chosen in the lookup.
QString CheckGenerationGlCode(const QString& GlCode, bool AfterLookup);

struct ExPayGeneration {
    bool clear = false;  // remove unnumbered payments first
    bool limit = false;  // hold the lines to the expense limits
    QString trantype = QStringLiteral("1");  // "1" to "4"
    QDate paydate;
    QString glcode;  // the GL credit code
    ui::Progress progress;
};

// One transaction: a failure writes nothing.
GenerationOutcome GenerateExpensePayments(const ExPayGeneration& Options);

// The check of the unassigned payments before they are numbered; writes the
// messages into `valerror` and returns the number of errors. A payment dated
// in a closed year or a GST-locked period, which Assign leaves, is not
// checked: its `valerror` gets the reason, and it counts as no error.
int ValidateUnassignedPayments();
// Numbers and posts every unassigned payment, each in a transaction of its
// own. Call after the confirmation; with nothing unassigned or errors found
// nothing is numbered.
// Progress is told "Assigning..." per payment, then "Completed".
AssignOutcome AssignExpensePayments(const ui::Progress& Progress = {});
// Whether any payment is unassigned.
bool HasUnassignedPayments();

// Deletes the payment with its lines and ledger rows and frees its claim
// lines, in one transaction.
QString DeleteExpensePayment(int Record);
// Cancels the payment (ledger rows, lines and amount 0.00, cancelled and
// locked) and frees its claim lines; a cancelled one only loses the
// cancelled status. One transaction.
// Both refuse a numbered payment dated in a closed period
// (ClaimDocClosedPeriodRefusal, returned; nothing written); "" when done.
QString CancelExpensePayment(int Record);
