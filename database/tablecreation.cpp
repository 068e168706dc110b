#include "database/tablecreation.h"

#include "platform/db/statementjournal.h"

namespace tablecreation {

void runCreations(db::Database& folder, const std::function<void()>& creations)
{
    // Each creation keeps a savepoint's journal of the pages it changes.
    const db::StatementJournalInMemory journal(folder);
    db::Transaction tx(folder);
    try {
        creations();
    } catch (...) {
        // What was created before the error stays: each creation undid its
        // own partial work.
        try {
            tx.commit();
        } catch (...) {
        }
        throw;
    }
    tx.commit();
}

void runAtomically(db::Database& folder, const std::function<void()>& work)
{
    db::Transaction tx(folder);
    work();
    tx.commit();
}

}  // namespace tablecreation
