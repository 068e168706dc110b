#include "platform/db/commitsave.h"

#include "platform/db/error.h"

QString CommitSave(db::Transaction& Tx)
{
    try {
        Tx.commit();
    } catch (const db::Error& e) {
        // The work is committed: a retry would post it twice.
        if (e.code() != db::ErrNotDurable) throw;
        return e.message();
    }
    return QString();
}

namespace db {

QString savedMessage(const QString& Note, const QString& SavedText)
{
    if (Note.isEmpty()) return SavedText;
    return (SavedText.isEmpty() ? QStringLiteral("The record has been saved.") : SavedText) + QLatin1Char('\n') + Note;
}

}  // namespace db
