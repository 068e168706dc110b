#pragma once
// Warranty claim invoices (`wcbill`, `wcbill2`): their generation from the
// claims beyond their warranty limits (one invoice per debtor), and Assign,
// Delete and Cancel of the manager.

#include "assets/expensepayments.h"
#include "services/claiminvoiceposting.h"

#include <QDate>
#include <QString>

struct WcInvoiceGeneration {
    bool clear = false;  // remove unnumbered invoices first and free their claims
    QDate enddate;       // claims dated up to this day
    QDate invdate;
    QString glcode;  // the GL credit code
    ui::Progress progress;
};

// One transaction: a failure writes nothing.
GenerationOutcome GenerateClaimInvoices(const WcInvoiceGeneration& Options);

bool HasUnassignedClaimInvoices();
// Numbers each unassigned invoice from the invoice series (skipping numbers
// held by claim invoices or sales invoices) and posts it, each in a
// transaction of its own.
// Progress is told "Assigning..." per invoice, then "Completed".
AssignOutcome AssignClaimInvoices(const ui::Progress& Progress = {});

// Delete, and Cancel (or the removal of the cancelled status), each in one
// transaction. A numbered invoice dated in a closed period is refused
// (ClaimDocClosedPeriodRefusal, returned; nothing written); "" when done.
QString DeleteClaimInvoice(int Record);
QString CancelClaimInvoice(int Record);
