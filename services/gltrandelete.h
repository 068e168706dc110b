#pragma once
// Deleting a GL transaction with everything it posted, shared by the GL
// transaction manager and the asset transaction manager.

#include "services/saveoutcome.h"

#include <QString>

#include <optional>

// Removes the transaction in one transaction with its user-log row
// (LogModule, LogAction, Remarks; without Remarks the transaction's number):
// its GL rows, lines, applications and party-ledger rows, its asset-ledger
// rows, the assets it created that no asset-ledger row refers to any more,
// and the header; the assets it touched get their totals recomputed. False
// on any failure, with nothing written; Outcome, when given, receives why.
// One dated in a closed period (CheckClosedPeriod) is refused: "Deletions
// not allowed for transactions with dates earlier than " + the first day
// after it.
bool DeleteGLTransaction(int Record, const QString& LogModule = QStringLiteral("Delete GL Tran"),
                         const QString& LogAction = QStringLiteral("DELETE"),
                         const std::optional<QString>& Remarks = std::nullopt, SaveResult* Outcome = nullptr);

// The expense claims whose voucher is GL transaction Record go back to not
// posted (no voucher): once the voucher is deleted or cancelled their
// expense is no longer in the ledger, and the claims' posting takes them
// again. Runs inside the caller's transaction.
void ReleaseClaimsPostedBy(int Record);
