#pragma once
// The GL transactions that carry asset lines (a line with both an asset and
// an asset transaction type), the depreciation journals among them.

#include "services/saveoutcome.h"

#include <QDate>
#include <QList>
#include <QString>

struct AssetTransaction {
    int record = 0;
    QDate trandate{};
    QString trantypedesc{};  // the GL type's source document
    QString tranno{};
    QString addref{};
    QString desc{};
    double amt = 0.0;
    bool locked = false;
    bool cancelled = false;
    bool printed = false;
    QString valerror{};
    int batchrecno = 0;
};

// The asset transaction types offered: "!ALL" first, then the types other
// than "OB" by name.
QStringList AssetTransactionTypeNames();

// The transactions with a line of that type (by name; "!ALL" for any) and
// that asset (record; 0 for any), in date order.
QList<AssetTransaction> ExtractAssetTransactions(const QString& TypeName, int AssetRecord);

// The batch slots of a transaction's batch: ID, record, description,
// locked, start and end; "UNKNOWN" when the batch is gone.
struct AssetTranBatch {
    int record = 0;
    QString batchid{};
    QString description{};
    bool locked = false;
    QDate startdate{};
    QDate enddate{};
};
AssetTranBatch AssetTransactionBatch(int BatchRecord);

// Deletes the transaction in one transaction: its user-log row, GL rows,
// lines, applications, party-ledger rows and asset-ledger rows, any asset
// row it created that no asset-ledger row refers to any more, and the
// header; the touched assets' totals are recomputed. False on any failure
// (nothing written); Outcome, when given, receives why.
bool DeleteAssetTransaction(int Record, const QString& Remarks, SaveResult* Outcome = nullptr);
