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
    if (!conn.inTransaction()) {
        db::Transaction tx(conn);
        work();
        tx.commit();
        return;
    }
    conn.exec(QStringLiteral("SAVEPOINT ledgro_setup"));
    try {
        work();
    } catch (...) {
        try {
            conn.exec(QStringLiteral("ROLLBACK TO ledgro_setup; RELEASE ledgro_setup"));
        } catch (...) {
        }
        throw;
    }
    conn.exec(QStringLiteral("RELEASE ledgro_setup"));
}

}  // namespace tablecreation
