#include "platform/db/tablefiles.h"

#include "platform/db/connection.h"
#include "platform/db/cryptvfs.h"
#include "platform/db/database.h"
#include "platform/db/error.h"

#include <QFileInfo>

#include <algorithm>

#include <sqlite3.h>

namespace db {

// SQLite's file layer moves at most 128 KiB per call (it masks larger counts).
constexpr qint64 kPiece = 64 * 1024;

struct TableFiles::Impl {
    std::shared_ptr<Connection> conn;
    bool open = false;

    // secure.dat maps to the "sec" schema and any other name to "main". A missing handle, or one
    // without methods, means that file is not open, and the call throws.
    sqlite3_file* file(const QString& FileName) const
    {
        const char* schema = FileName == QLatin1String("secure.dat") ? "sec" : "main";
        sqlite3_file* f = nullptr;
        if (sqlite3_file_control(conn->handle(), schema, SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods) {
            throw Error(ErrEngine, QStringLiteral("The file %1 is not open").arg(FileName));
        }
        return cryptvfs::storedFile(f);
    }
};

TableFiles::TableFiles(const QString& Folder, LockMode Mode, int BusyTimeoutMs) : d_(std::make_unique<Impl>())
{
    d_->conn = Connection::openPrivate(canonicalFolder(Folder));
    if (!d_->conn->secureAvailable()) throw Error(ErrBadKey, d_->conn->secureError());
    d_->conn->setBusyTimeout(BusyTimeoutMs);
    if (Mode == Exclusive) {
        // Takes the exclusive lock of every file of the connection at once.
        d_->conn->exec(QStringLiteral("BEGIN EXCLUSIVE"));
        d_->open = true;
    } else {
        // A plain BEGIN takes no lock until something is read, hence the reads below.
        d_->conn->exec(QStringLiteral("BEGIN"));
        d_->open = true;
        try {
            // A read of each file takes its shared lock, kept until the end.
            d_->conn->exec(QStringLiteral("SELECT count(*) FROM main.sqlite_master; SELECT count(*) FROM sec.sqlite_master"));
        } catch (...) {
            // Releases any lock already taken; open is cleared so the destructor does not roll
            // back a second time.
            d_->conn->exec(QStringLiteral("ROLLBACK"));
            d_->open = false;
            throw;
        }
    }
}

TableFiles::~TableFiles()
{
    // The raw call returns a code rather than throwing, and the code is ignored, so the destructor
    // cannot throw.
    if (d_ && d_->open) {
        // Nothing was written through the engine: the end of the transaction
        // only lets the locks go.
        sqlite3_exec(d_->conn->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

QStringList TableFiles::fileNames()
{
    return {QStringLiteral("tables.dat"), QStringLiteral("secure.dat")};
}

qint64 TableFiles::size(const QString& FileName)
{
    sqlite3_file* f = d_->file(FileName);
    sqlite3_int64 n = 0;
    if (f->pMethods->xFileSize(f, &n) != SQLITE_OK) throw Error(ErrEngine, QStringLiteral("The size of %1 cannot be read").arg(FileName));
    return n;
}

bool TableFiles::read(const QString& FileName, qint64 Offset, char* Buffer, qint64 Length)
{
    sqlite3_file* f = d_->file(FileName);
    while (Length > 0) {
        // Example: a Length of 150000 reads 65536, 65536, then 18928 bytes. A read past the end
        // gives a non-OK code, so false comes back with the earlier pieces already in Buffer.
        const int n = static_cast<int>(std::min<qint64>(Length, kPiece));
        if (f->pMethods->xRead(f, Buffer, n, Offset) != SQLITE_OK) return false;
        Buffer += n;
        Offset += n;
        Length -= n;
    }
    return true;
}

QString checkTableFiles(const QString& Folder, TableCheck Depth)
{
    const QString folder = canonicalFolder(Folder);
    const QString tables = folder + QStringLiteral("/tables.dat");
    const QString secure = folder + QStringLiteral("/secure.dat");
    if (!QFileInfo::exists(tables)) return QStringLiteral("tables.dat is missing");
    if (!QFileInfo::exists(secure)) return QStringLiteral("secure.dat is missing");
    cryptvfs::ensureRegistered();
    // The crypt layer is registered and keyed for secure.dat before either file is opened through
    // it.
    cryptvfs::setKey(secure, Session::tablePassword());
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(tables.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, cryptvfs::VfsName) != SQLITE_OK) {
        const QString msg = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("out of memory");
        sqlite3_close_v2(h);
        return QStringLiteral("tables.dat cannot be opened (%1)").arg(msg);
    }
    // Joins every row other than "ok" with "; "; an empty result means sound. A failed prepare, or
    // a step error with nothing collected, gives the engine's message instead.
    auto check = [h](const char* sql) -> QString {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) return QString::fromUtf8(sqlite3_errmsg(h));
        QString out;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            if (line != QLatin1String("ok")) out += (out.isEmpty() ? QString() : QStringLiteral("; ")) + line;
        }
        if (rc != SQLITE_DONE && out.isEmpty()) out = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(st);
        return out;
    };
    const bool quick = Depth == TableCheck::Quick;
    QString fault = check(quick ? "PRAGMA main.quick_check" : "PRAGMA main.integrity_check");
    if (!fault.isEmpty()) {
        fault = QStringLiteral("tables.dat is damaged (%1)").arg(fault);
    } else {
        sqlite3_stmt* st = nullptr;
        const QByteArray path = secure.toUtf8();
        // secure.dat is attached only when tables.dat is sound, so one fault is reported at a
        // time. Each step runs only if the one before it succeeded.
        bool attached = sqlite3_prepare_v2(h, "ATTACH DATABASE ? AS sec", -1, &st, nullptr) == SQLITE_OK &&
                        sqlite3_bind_text(st, 1, path.constData(), -1, SQLITE_TRANSIENT) == SQLITE_OK && sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        if (!attached) {
            fault = QStringLiteral("secure.dat cannot be opened with the table password");
        } else {
            const QString sec = check(quick ? "PRAGMA sec.quick_check" : "PRAGMA sec.integrity_check");
            if (!sec.isEmpty()) fault = QStringLiteral("secure.dat does not open with the table password or is damaged (%1)").arg(sec);
        }
    }
    cryptvfs::takeFailure();
    sqlite3_close_v2(h);
    return fault;
}

}  // namespace db
