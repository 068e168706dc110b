#pragma once
// Transaction handling of the table set-up routines of this folder.

#include "platform/db/database.h"

#include <functional>

namespace tablecreation {

// Runs a series of table creations in one write transaction (one commit
// instead of one per table), or in the caller's transaction when one is open.
// On an error the creations finished before it are still committed, as they
// would be when each table were created on its own (each creation undoes its
// own partial work), and the error propagates.
void runCreations(db::Database& folder, const std::function<void()>& creations);

// Runs work all or nothing: in its own write transaction, or in a savepoint
// of the caller's transaction when one is open.
void runAtomically(db::Database& folder, const std::function<void()>& work);

}  // namespace tablecreation
