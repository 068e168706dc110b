/*
 * Registers the batch and GL transaction windows through ui::showOkCancel, with a module code as
 * the second template argument. Four of the codes are named constants from core/modulecodes.h;
 * TfrmGltrand2 is given a literal number instead.
 */
#include "ledger/forms/registerledgerforms_p.h"

#include "core/modulecodes.h"
#include "ledger/forms/frmbatch.h"
#include "ledger/forms/frmbatchdet.h"
#include "ledger/forms/frmgltranb.h"
#include "ledger/forms/frmgltrand.h"
#include "ledger/forms/frmgltrand2.h"
#include "platform/ui/registry.h"

// The batches and the GL transactions.
void RegisterTransactionForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmBatch"), &ui::showOkCancel<TfrmBatch, mod::ManageBatches>);
    Registry.add(QStringLiteral("TfrmBatchdet"), &ui::showOkCancel<TfrmBatchdet, mod::DisplayBatches>);
    Registry.add(QStringLiteral("TfrmGltranb"), &ui::showOkCancel<TfrmGltranb, mod::ManageGLTransactions>);
    Registry.add(QStringLiteral("TfrmGltrand"), &ui::showOkCancel<TfrmGltrand, mod::DisplayGLTransactions>);
    Registry.add(QStringLiteral("TfrmGltrand2"), &ui::showOkCancel<TfrmGltrand2, 2008115>);
}
