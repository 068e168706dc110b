#pragma once
// The statement journals of a long transaction kept in memory.

#include "platform/db/database.h"

namespace db {

// While it lives, the calling thread's connection of Db keeps its statement
// journals in memory. A long transaction in which every statement or
// savepoint keeps one (a set-up creating many tables, an import) would
// otherwise write each to a file, page by page. Made before the transaction
// begins (the setting cannot change inside one, and then stays as it was);
// the connection's setting is put back afterwards.
class StatementJournalInMemory {
public:
    explicit StatementJournalInMemory(Database& Db) : db_(Db), before_(Db.tempStore())
    {
        if (before_ != kMemory) db_.setTempStore(kMemory);
    }
    ~StatementJournalInMemory()
    {
        if (before_ >= 0 && before_ != kMemory) db_.setTempStore(before_);
    }
    StatementJournalInMemory(const StatementJournalInMemory&) = delete;
    StatementJournalInMemory& operator=(const StatementJournalInMemory&) = delete;

private:
    static constexpr int kMemory = 2;
    Database& db_;
    int before_ = -1;
};

}  // namespace db
