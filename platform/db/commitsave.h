#pragma once
// The one way a save a user starts is committed. A commit whose work went in
// but whose folder could not be synced after it (the engine's ErrNotDurable)
// is a stored save: retrying it would store it twice. The caller says it as
// stored, with the note on a second line, and goes on from the stored record.

#include "platform/db/database.h"

#include <QString>

// Commits Tx; the note of a commit that is made but not durable (empty when
// it is). Any other error of the commit reaches the caller, with nothing
// stored.
QString CommitSave(db::Transaction& Tx);

// What a save of one record returns to its window: the record stored (0 when
// nothing was) and the note of its commit (CommitSave), for the window to say.
struct SavedRecord {
    int record = 0;
    QString notDurable;
    bool saved() const { return record > 0; }
};

namespace db {
// What a window says of a stored save: SavedText (or "The record has been
// saved." when empty) and, when Note (from CommitSave) is not empty, Note on
// a second line. SavedText alone when Note is empty.
QString savedMessage(const QString& Note, const QString& SavedText = QString());
}  // namespace db
