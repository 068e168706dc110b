#include "database/tablecreation.h"

namespace tablecreation {

void runCreations(db::Database& folder, const std::function<void()>& creations)
{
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
