#include "platform/db/connection.h"
#include "platform/db/scriptrun.h"
#include "platform/sys/workstation.h"

#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace db {

namespace {

// Pages copied between two looks at StopRequested.
constexpr int kPagesPerStep = 2048;

// Copies one schema of From into the same schema of To, page by page under
// From's open read, so that the copy is of the moment that read began.
void copySchema(Connection& From, Connection& To, const char* Schema, const std::function<bool()>& StopRequested)
{
    sqlite3_backup* copy = sqlite3_backup_init(To.handle(), Schema, From.handle(), Schema);
    if (!copy) To.throwLastError(sqlite3_errcode(To.handle()), QStringLiteral("copy of %1").arg(QLatin1String(Schema)));
    int rc = SQLITE_OK;
    bool stopped = false;
    while (rc == SQLITE_OK) {
        rc = sqlite3_backup_step(copy, kPagesPerStep);
        if (rc == SQLITE_OK && StopRequested && StopRequested()) {
            stopped = true;
            break;
        }
    }
    sqlite3_backup_finish(copy);
    if (stopped) throw Error(ErrEngine, QStringLiteral("The copy of the tables was stopped"));
    if (rc != SQLITE_DONE) To.throwLastError(rc, QStringLiteral("copy of %1").arg(QLatin1String(Schema)));
}

}  // namespace

ReadSnapshot::ReadSnapshot(Database& Source, const std::function<bool()>& StopRequested)
{
    // The session's private folder when it is one (a folder of this user's
    // alone, not a link planted under its name).
    const QString root = Session::privateDir();
    const QString under = !root.isEmpty() && sys::makePrivateFolder(root) ? root : QDir::tempPath();
    // A new folder of this user's alone (made afresh, never one that was
    // there): the copy holds the company's rows.
    folder_ = std::make_unique<QTemporaryDir>(QDir(under).filePath(QStringLiteral("readcopy-XXXXXX")));
    if (!folder_->isValid()) {
        throw Error(ErrEngine, QStringLiteral("Cannot make a folder for a copy of the tables in \"%1\": %2").arg(under, folder_->errorString()));
    }
    const std::shared_ptr<Connection> from = Source.connectionPtr();
    const bool secure = from->secureAvailable();
    {
        const std::shared_ptr<Connection> to = Connection::openPrivate(folder_->path());
        if (secure && !to->secureAvailable()) throw Error(ErrEngine, to->secureError());
        // A throwaway: nothing of it needs to survive a crash.
        to->exec(QStringLiteral("PRAGMA main.journal_mode=OFF; PRAGMA main.synchronous=OFF"));
        if (secure) to->exec(QStringLiteral("PRAGMA sec.journal_mode=OFF; PRAGMA sec.synchronous=OFF"));
        // One read of both files covers the whole copy, so that the tables
        // and the encrypted ones are of the same moment. A read already
        // open on the connection serves as it is.
        const bool ownRead = !from->inTransaction();
        if (ownRead) from->exec(QStringLiteral("BEGIN"));
        try {
            from->exec(secure ? QStringLiteral("SELECT count(*) FROM main.sqlite_master; SELECT count(*) FROM sec.sqlite_master")
                              : QStringLiteral("SELECT count(*) FROM main.sqlite_master"));
            copySchema(*from, *to, "main", StopRequested);
            if (secure) copySchema(*from, *to, "sec", StopRequested);
        } catch (...) {
            // It only read: ending it so keeps nothing and undoes nothing.
            if (ownRead) sqlite3_exec(from->handle(), "COMMIT", nullptr, nullptr, nullptr);
            throw;
        }
        if (ownRead) from->exec(QStringLiteral("COMMIT"));
    }
    // Opened afresh on the copied files: nothing read from the empty ones
    // before the copy stays with the connection.
    copy_ = std::make_unique<Database>(QString(), folder_->path());
    copy_->setPrivate(true);
    copy_->connect();
}

ReadSnapshot::~ReadSnapshot()
{
    if (copy_) copy_->disconnect();
    copy_.reset();
    folder_.reset();
}

}  // namespace db
