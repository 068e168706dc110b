#pragma once
// The line writes the save of a GL transaction shares with the merge of
// recurring batches.

#include "ledger/gltransactions.h"
#include "services/postingplan.h"

// The header as the posting plan takes it: stored as Record, its rows
// owned by User.
StoredGLTranHeader StoredHeaderOf(const GLTranHeader& Header, int Record, int User);

// The line's two ledger rows, as the ledger rebuild posts them again: its
// own amounts on its account, and its GST on the tax code's account on the
// line's side (each only when it has an account and an amount); both carry
// the line's tax fields and its stored record LineRecord.
void PostGLTranLineRows(const GLTranHeader& Header, int Record, int LineRecord, const GLTranLine& Line,
                        const QString& TranType = QStringLiteral("GLTRAN"));
// Inserts the line into `gltran2` for the transaction; returns its record.
// The voucher tick is kept only when KeepPvc.
int InsertGLTranLine(int Record, const GLTranLine& Line, bool KeepPvc);
