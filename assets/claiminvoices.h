#pragma once
// Warranty claim invoices (`wcbill`, `wcbill2`): their generation from the
// claims beyond their warranty limits (one invoice per debtor), and Assign,
// Delete and Cancel of the manager.

#include "assets/expensepayments.h"

#include <QDate>
#include <QString>

struct WcInvoiceGeneration {
    bool clear = false;  // remove unnumbered invoices first and free their claims
    QDate enddate;       // claims dated up to this day
    QDate invdate;
    QString glcode;  // the GL credit code
};

// One transaction: a failure writes nothing.
GenerationOutcome GenerateClaimInvoices(const WcInvoiceGeneration& Options);

bool HasUnassignedClaimInvoices();
// Numbers each unassigned invoice from the invoice series (skipping numbers
// held by claim invoices or sales invoices) and posts it, each in a
// transaction of its own.
AssignOutcome AssignClaimInvoices();
// Posts a numbered invoice's rows: the party row and the control account
// take `netamt` - `cdiscamt`, the discount goes to the preference's discount
// account, each line credits its GL code and moves its stock out.
void PostClaimInvoice(int Record);

void DeleteClaimInvoice(int Record);
void CancelClaimInvoice(int Record);
