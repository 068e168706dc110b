#pragma once
// Small helpers shared by the posting routines of the party, general and
// asset ledgers. Not part of ComUtils: callers use the routines, not these.
//
// The routines run on the main thread inside a save's transaction, and on a
// worker thread (the ledger rebuild) with that thread's own connection; their
// statements go through services/companydata.h, which works on the calling
// thread's connection.

#include "platform/db/database.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace posting {

// The hourglass while a posting runs and the normal cursor afterwards, also
// when an error passes. Only the main thread touches the cursor: a worker
// thread's postings leave it to its window.
class Hourglass {
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    bool shown_ = false;
};

// True while Validate/Rebuild Ledgers runs (Settings[slot::RebuildRunning]).
bool rebuildRunning();

// The Values item at Index; throws db::Error naming the routine when the
// caller passed fewer items than the routine reads.
const QVariant& item(const QVariantList& Values, int Index, int Count, const char* Routine);

// Amounts added exactly, in ten-thousandths (the finest unit the program
// stores), so that a column of amounts adds up to its exact decimal total
// rather than leaving binary remainders such as 0.01 - 1e-17.
class ExactSum {
public:
    void add(double value);
    double value() const;

private:
    qint64 units_ = 0;
};

}  // namespace posting
