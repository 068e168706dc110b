#include "database/tablecreation.h"

namespace tablecreation {

void runCreations(db::Connection& conn, const std::function<void()>& creations)
{
    if (conn.inTransaction()) {
        creations();
        return;
    }
    conn.begin();
    try {
        creations();
    } catch (...) {
        try {
            if (conn.inTransaction()) conn.commit();
        } catch (...) {
            try {
                conn.rollback();
            } catch (...) {
            }
        }
        throw;
    }
    conn.commit();
}

void runAtomically(db::Connection& conn, const std::function<void()>& work)
{
    db::Transaction tx(conn);
    work();
    tx.commit();
}

}  // namespace tablecreation
