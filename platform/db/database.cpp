#include "platform/db/database.h"

#include "platform/db/connection.h"
#include "platform/db/cryptvfs.h"
#include "platform/db/folderswap.h"
#include "platform/db/maintenancemark.h"
#include "platform/db/sql.h"
#include "platform/db/workstations.h"
#include "platform/sys/workstation.h"
#include "platform/db/decimal.h"
#include "platform/sys/fileops.h"
#include "platform/sys/ownfiles.h"
#include "platform/db/sqlfunctions.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>

#include <malloc.h>
#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace db {

namespace {

constexpr int kDefaultBusyTimeoutMs = 10000;
// How long the files stay free after a commit before the same connection
// begins its next write transaction, and for how long after another
// connection's commit was last seen it does so (Connection::begin).
constexpr qint64 kTurnNs = 3000000;
constexpr qint64 kOthersSeenNs = 15000000000LL;
// The page cache of a connection, in KB: the main thread's reads the same
// pages again and again (lists, reports, the trial balance); a worker's job
// reads and writes its rows in one pass beside it, so a cache as large
// would only hold a second copy of the books' pages and grow with them.
constexpr int kMainCacheKb = 32768;
constexpr int kWorkerCacheKb = 8192;

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct SessionState {
    QMutex mutex;
    QString tablePassword;
    QString programDir;
    QString privateDir;
    QString workstation;
    std::vector<std::function<void(Connection&)>> hooks;
};

SessionState& session()
{
    static SessionState s;
    return s;
}

// Connections stay open until Session::closeAll(), so that memory tables and
// the connection itself outlive any one holder.
thread_local QHash<QString, std::shared_ptr<Connection>> t_connections;
// The canonical form of each absolute folder path asked for: resolving it
// reads every directory on the way, and the same few are asked for with
// every statement.
thread_local QHash<QString, QString> t_canonical;

// The named databases of the process; workers may name their own, so the
// registry is guarded.
QHash<QString, Database*>& databases()
{
    static QHash<QString, Database*> d;
    return d;
}

QMutex& databasesMutex()
{
    static QMutex m;
    return m;
}

// The connection this thread already has to a folder, or nullptr.
Connection* openConnection(const QString& folder)
{
    auto it = t_connections.constFind(canonicalFolder(folder));
    return it != t_connections.constEnd() ? it.value().get() : nullptr;
}

QString fileUri(const QString& path, const QString& vfs = QString())
{
    QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    if (!vfs.isEmpty()) uri += QStringLiteral("?vfs=") + vfs;
    return uri;
}

bool startsWithWord(const QString& sql, const char* word)
{
    return sql.trimmed().startsWith(QLatin1String(word), Qt::CaseInsensitive);
}

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::QDate: {
        const QByteArray t = dateText(value.toDate()).toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDateTime: {
        const QByteArray t = dateTimeText(value.toDateTime()).toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        sqlite3_bind_blob(stmt, index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QString: {
        // Encoded into a buffer kept by the thread: SQLite copies the text
        // anyway, so a fresh byte array per value is only churn.
        const QString& s = *static_cast<const QString*>(value.constData());
        thread_local QByteArray buffer;
        QStringEncoder encoder(QStringEncoder::Utf8);
        const qsizetype need = encoder.requiredSpace(s.size());
        if (buffer.size() < need) buffer.resize(need);
        char* end = encoder.appendToBuffer(buffer.data(), s);
        sqlite3_bind_text(stmt, index, buffer.constData(), static_cast<int>(end - buffer.constData()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray t = value.toString().toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

QVariant readColumn(sqlite3_stmt* stmt, int i)
{
    return rawValue(RawCell::ofColumn(stmt, i));
}

}  // namespace

// ---------------------------------------------------------------- Result

int Result::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QVariant Result::value(int row, const QString& column) const
{
    const int c = columnIndex(column);
    if (c < 0 || row < 0 || row >= rows.size()) return QVariant();
    return rows[row][c];
}

// ---------------------------------------------------------------- Statement

Statement::Statement(Connection& conn, const QString& sql) : conn_(conn), sql_(sql)
{
    stmt_ = conn.takeStatement(sql, &schemaWork_, &generation_);
}

Statement::~Statement()
{
    conn_.giveBackStatement(sql_, stmt_, schemaWork_, generation_);
}

void Statement::bind(int index1, const QVariant& value)
{
    bindValue(stmt_, index1, value);
}

void Statement::bind(const QString& name, const QVariant& value)
{
    QString key = name;
    if (!key.startsWith(':') && !key.startsWith('@') && !key.startsWith('$')) key.prepend(':');
    const int idx = sqlite3_bind_parameter_index(stmt_, key.toUtf8().constData());
    if (idx > 0) bindValue(stmt_, idx, value);
}

int Statement::parameterCount() const
{
    return sqlite3_bind_parameter_count(stmt_);
}

QString Statement::parameterName(int index1) const
{
    const char* n = sqlite3_bind_parameter_name(stmt_, index1);
    return n ? QString::fromUtf8(n) : QString();
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(stmt_);
    conn_.throwLastError(rc, sql_);
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

QString Statement::columnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, index));
}

QVariant Statement::column(int index) const
{
    return readColumn(stmt_, index);
}

Row Statement::row() const
{
    const int n = columnCount();
    Row r;
    r.reserve(n);
    for (int i = 0; i < n; ++i) r.append(readColumn(stmt_, i));
    return r;
}

// ---------------------------------------------------------------- Connection

QString canonicalFolder(const QString& folder)
{
    QString f = folder;
    f.replace('\\', '/');
    if (f.isEmpty()) f = QStringLiteral(".");
    QFileInfo info(f);
    QString abs = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    return abs;
}

std::shared_ptr<Connection> Connection::forFolder(const QString& folder)
{
    // Only while its connection is open: a folder made again, or reached by
    // a link set otherwise, is resolved anew for a new connection.
    auto known = t_canonical.constFind(folder);
    if (known != t_canonical.constEnd()) {
        auto it = t_connections.constFind(known.value());
        if (it != t_connections.constEnd()) return it.value();
    }
    const QString key = canonicalFolder(folder);
    if (folder.startsWith(QLatin1Char('/'))) {
        if (t_canonical.size() >= 256) t_canonical.clear();
        t_canonical.insert(folder, key);
    }
    auto it = t_connections.find(key);
    if (it != t_connections.end()) return it.value();
    auto c = openPrivate(key);
    t_connections.insert(key, c);
    return c;
}

std::shared_ptr<Connection> Connection::openPrivate(const QString& folder)
{
    std::shared_ptr<Connection> c(new Connection(canonicalFolder(folder)));
    c->open();
    return c;
}

Connection::Connection(const QString& folder) : folder_(folder) {}

Connection::~Connection()
{
    closing_ = true;
    // The layout cache holds prepared inserts: finalized before the handle.
    layoutCache_.reset();
    dropIdleStatements();
    kept_.clear();
    sqlite3_finalize(mainCookieStmt_);
    sqlite3_finalize(secCookieStmt_);
    if (db_) {
        // A statement still held elsewhere keeps the handle open past this
        // object; its final rollback must not reach it.
        sqlite3_rollback_hook(db_, nullptr, nullptr);
        sqlite3_set_authorizer(db_, nullptr, nullptr);
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

namespace {

// Only the folder's own tables (and the connection's temporary ones) are
// written by a user's script: the program folder's company list and module
// rights, which every company shares, are read-only to it.
bool writesOutsideItsFolder(int action, const char* a, const char* schema)
{
    const auto own = [](const char* s) {
        return !s || qstrcmp(s, "main") == 0 || qstrcmp(s, "sec") == 0 || qstrcmp(s, "temp") == 0;
    };
    switch (action) {
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
        case SQLITE_CREATE_TABLE:
        case SQLITE_DROP_TABLE:
        case SQLITE_CREATE_VIEW:
        case SQLITE_DROP_VIEW:
        case SQLITE_CREATE_INDEX:
        case SQLITE_DROP_INDEX:
            return !own(schema);
        case SQLITE_ALTER_TABLE:
            return !own(a);  // its first argument is the schema
        default:
            return false;
    }
}

}  // namespace

int Connection::authorize(void* self, int action, const char* a, const char* b, const char* c, const char*)
{
    const auto* conn = static_cast<Connection*>(self);
    if (conn->limits_ && conn->checkingScript_) {
        if (writesOutsideItsFolder(action, a, c)) return SQLITE_DENY;
        const int verdict = conn->checkScript(action, a, b);
        if (verdict != SQLITE_OK) return verdict;
    }
    switch (action) {
        case SQLITE_CREATE_INDEX:
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_TEMP_INDEX:
        case SQLITE_CREATE_TEMP_TABLE:
        case SQLITE_CREATE_TEMP_TRIGGER:
        case SQLITE_CREATE_TEMP_VIEW:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_VIEW:
        case SQLITE_DROP_INDEX:
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_TEMP_INDEX:
        case SQLITE_DROP_TEMP_TABLE:
        case SQLITE_DROP_TEMP_TRIGGER:
        case SQLITE_DROP_TEMP_VIEW:
        case SQLITE_DROP_TRIGGER:
        case SQLITE_DROP_VIEW:
        case SQLITE_ALTER_TABLE:
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
        case SQLITE_CREATE_VTABLE:
        case SQLITE_DROP_VTABLE:
            static_cast<Connection*>(self)->sawSchemaWork_ = true;
            break;
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
            // The schema table written directly (the repair of a damaged table).
            if (a && (qstrcmp(a, "sqlite_master") == 0 || qstrcmp(a, "sqlite_schema") == 0)) {
                static_cast<Connection*>(self)->sawSchemaWork_ = true;
            }
            break;
        default:
            break;
    }
    return SQLITE_OK;
}

int Connection::checkScript(int action, const char* a, const char* b) const
{
    const QString first = QString::fromUtf8(a ? a : "");
    const QString second = QString::fromUtf8(b ? b : "");
    switch (action) {
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT:
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_TEMP_TRIGGER:
        case SQLITE_DROP_TRIGGER:
        case SQLITE_DROP_TEMP_TRIGGER:
        case SQLITE_CREATE_VTABLE:
        case SQLITE_DROP_VTABLE:
            return SQLITE_DENY;
        case SQLITE_PRAGMA: {
            // Only pragmas that describe tables and change nothing, and only
            // when asked (a value given would set it).
            static const QSet<QString> readOnly{
                QStringLiteral("table_info"),   QStringLiteral("table_xinfo"),     QStringLiteral("index_list"),
                QStringLiteral("index_info"),   QStringLiteral("index_xinfo"),     QStringLiteral("foreign_key_list"),
                QStringLiteral("table_list"),   QStringLiteral("collation_list"),  QStringLiteral("function_list"),
                QStringLiteral("pragma_list"),  QStringLiteral("compile_options"), QStringLiteral("integrity_check"),
                QStringLiteral("quick_check")};
            return readOnly.contains(first.toLower()) ? SQLITE_OK : SQLITE_DENY;
        }
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_TEMP_TABLE:
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_TEMP_TABLE:
        case SQLITE_CREATE_VIEW:
        case SQLITE_CREATE_TEMP_VIEW:
        case SQLITE_DROP_VIEW:
        case SQLITE_DROP_TEMP_VIEW:
            return limits_->isScratch(first) ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_CREATE_INDEX:
        case SQLITE_CREATE_TEMP_INDEX:
        case SQLITE_DROP_INDEX:
        case SQLITE_DROP_TEMP_INDEX:
            return limits_->isScratch(second) ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_ALTER_TABLE:
            return limits_->isScratch(second) ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_INSERT:
            if (first.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) return SQLITE_DENY;
            return limits_->hidesAnyOf(first) ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_DELETE:
            return first.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_UPDATE:
            if (first.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) return SQLITE_DENY;
            return limits_->isHidden(first, second) ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_READ:
            return limits_->isHidden(first, second) ? SQLITE_DENY : SQLITE_OK;
        default:
            return SQLITE_OK;
    }
}

sqlite3_stmt* Connection::takeStatement(const QString& sql, bool* schemaWork, quint64* generation)
{
    // A kept statement's columns are those of its preparation until its next
    // step: one prepared before another connection changed a table must not
    // be handed out to a reader of column names or types.
    if (!inTransaction()) noteSchemaWorkElsewhere();
    *generation = generation_;
    *schemaWork = false;
    // A script under limits is checked as it is prepared: a statement kept
    // from before would pass unchecked.
    auto it = checkingScript_ ? idleBySql_.end() : idleBySql_.find(sql);
    if (it != idleBySql_.end()) {
        sqlite3_stmt* stmt = it.value()->stmt;
        idle_.erase(it.value());
        idleBySql_.erase(it);
        return stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    sawSchemaWork_ = false;
    const int rc = sqlite3_prepare_v3(db_, text.constData(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                                      &stmt, nullptr);
    *schemaWork = sawSchemaWork_;
    sawSchemaWork_ = false;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throwLastError(rc, sql);
    }
    if (!stmt) throw Error(ErrEngine, QStringLiteral("Empty SQL statement"), sql);
    return stmt;
}

void Connection::giveBackStatement(const QString& sql, sqlite3_stmt* stmt, bool schemaWork, quint64 generation)
{
    if (!stmt) return;
    if (closing_ || schemaWork || generation != generation_ || idleBySql_.contains(sql)) {
        sqlite3_finalize(stmt);
        if (schemaWork && !closing_) schemaChanged();
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    idle_.push_front(IdleStatement{sql, stmt});
    idleBySql_.insert(sql, idle_.begin());
    if (idle_.size() > static_cast<size_t>(kIdleStatements)) {
        idleBySql_.remove(idle_.back().sql);
        sqlite3_finalize(idle_.back().stmt);
        idle_.pop_back();
    }
}

void Connection::dropIdleStatements()
{
    for (auto& i : idle_) sqlite3_finalize(i.stmt);
    idle_.clear();
    idleBySql_.clear();
}

void Connection::schemaChanged()
{
    ++generation_;
    dropIdleStatements();
    kept_.clear();
}

void Connection::noteSchemaWorkElsewhere()
{
    if (!db_ || closing_) return;
    auto cookie = [this](sqlite3_stmt*& st, const char* sql) {
        if (!st && sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            st = nullptr;
            return -1;
        }
        int value = -1;
        if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
        sqlite3_reset(st);
        return value;
    };
    const int mainNow = cookie(mainCookieStmt_, "PRAGMA main.schema_version");
    const int secNow = secureOk_ ? cookie(secCookieStmt_, "PRAGMA sec.schema_version") : -1;
    const bool moved = (mainCookie_ >= 0 && mainNow != mainCookie_) || (secCookie_ >= 0 && secNow != secCookie_);
    mainCookie_ = mainNow;
    secCookie_ = secNow;
    if (!moved) return;
    // SQLite reads the new schema only once a statement finds its cookie
    // moved while running; until then new statements are prepared from the
    // old one. A read of each schema table makes it load the new one now.
    sqlite3_exec(db_, "SELECT count(*) FROM main.sqlite_master", nullptr, nullptr, nullptr);
    if (secureOk_) sqlite3_exec(db_, "SELECT count(*) FROM sec.sqlite_master", nullptr, nullptr, nullptr);
    schemaChanged();
}

void Connection::keepWork(const QString& key, std::shared_ptr<void> work)
{
    // Bounded by starting over: the statements of one workload repeat.
    if (kept_.size() >= 1024) kept_.clear();
    kept_.insert(key, std::move(work));
}

void Connection::addConnectionHook(std::function<void(Connection&)> hook)
{
    QMutexLocker lock(&session().mutex);
    session().hooks.push_back(std::move(hook));
}

void Connection::open()
{
    if (!QFileInfo(folder_).isDir()) {
        throw Error(ErrEngine, QStringLiteral("The folder \"%1\" does not exist").arg(folder_));
    }
    // A restore that a crash interrupted is finished before anything reads
    // the tables.
    finishInterruptedSwap(folder_);
    cryptvfs::ensureRegistered();
    registerDialect();
    static std::once_flag tuned;
    std::call_once(tuned, [] {
        // SQLite's page cache frees and re-allocates pages constantly; giving
        // memory back to the system each time costs more than the work itself.
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    });
    // Every file of the folder goes through the engine's file layer, which
    // must know secure.dat's key before the first read: rolling back a save
    // that a crash interrupted reads both files' journals.
    cryptvfs::setKey(folder_ + QStringLiteral("/secure.dat"), Session::tablePassword());
    const QString path = folder_ + QStringLiteral("/tables.dat");
    // NOFOLLOW: a table file (or its journal) that is a link planted in the
    // folder is refused, never opened through.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    int rc = sqlite3_open_v2(fileUri(path).toUtf8().constData(), &db_, flags, cryptvfs::VfsName);
    if (rc != SQLITE_OK) {
        const QString msg = sys::isLink(path)  ? sys::ownFileProblem(path, ELOOP)
                            : db_               ? QString::fromUtf8(sqlite3_errmsg(db_))
                                                : QStringLiteral("out of memory");
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw Error(ErrEngine, QStringLiteral("Cannot open the database in \"%1\": %2").arg(folder_, msg));
    }
    sqlite3_extended_result_codes(db_, 0);
    struct stat opened {};
    if (::stat(QFile::encodeName(path).constData(), &opened) == 0) {
        fileDevice_ = opened.st_dev;
        fileInode_ = opened.st_ino;
        fileKnown_ = true;
    }
    // Every full rollback, asked for or forced by an error, moves the
    // connection's rollback count.
    sqlite3_rollback_hook(
        db_, [](void* self) { static_cast<Connection*>(self)->noteRollback(); }, this);
    // Notes the statements that change the schema, so that the statements
    // and rewrites kept for reuse are dropped after them.
    sqlite3_set_authorizer(db_, &Connection::authorize, this);
    // A double-quoted name is a name, never a string: a misspelt column must
    // fail rather than compare against its own name.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    setBusyTimeout(kDefaultBusyTimeoutMs);
    sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, 125);
    try {
        // Several workstations may share the folder over a network file
        // system: no WAL, full syncs.
        const bool mainThread = !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
        exec(QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; "
                            "PRAGMA case_sensitive_like=ON; PRAGMA recursive_triggers=OFF; "
                            "PRAGMA foreign_keys=OFF; PRAGMA cache_size=-%1")
                 .arg(mainThread ? kMainCacheKb : kWorkerCacheKb));
        registerDecimalFunctions(db_);
        exec(QStringLiteral("ATTACH DATABASE ':memory:' AS mem"));
        attachSecure();
        std::vector<std::function<void(Connection&)>> hooks;
        {
            QMutexLocker lock(&session().mutex);
            hooks = session().hooks;
        }
        for (auto& h : hooks) h(*this);
    } catch (...) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

void Connection::attachSecure()
{
    const QString path = folder_ + QStringLiteral("/secure.dat");
    const QString password = Session::tablePassword();
    secureOk_ = false;
    unopenedSecure_.remove(QStringLiteral("main"));
    if (password.isEmpty()) {
        if (QFileInfo::exists(path)) unopenedSecure_.insert(QStringLiteral("main"));
        secureError_ = QFileInfo::exists(path)
                           ? QStringLiteral("The encrypted tables in \"%1\" cannot be opened without the table password").arg(path)
                           : QStringLiteral("Encrypted tables cannot be created without the table password");
        return;
    }
    bool attached = false;
    try {
        Statement st(*this, QStringLiteral("ATTACH DATABASE ? AS sec"));
        st.bind(1, fileUri(path, QString::fromLatin1(cryptvfs::VfsName)));
        st.step();
        attached = true;
        cryptvfs::prepareNewFile(db_, "sec");
    } catch (const Error&) {
        // A wrong key shows as "not a database" when the file is attached.
    }
    int rc = SQLITE_ERROR;
    if (attached) {
        char* err = nullptr;
        rc = sqlite3_exec(db_, "SELECT count(*) FROM sec.sqlite_master", nullptr, nullptr, &err);
        sqlite3_free(err);
    }
    if (rc != SQLITE_OK) {
        sqlite3_exec(db_, "DETACH DATABASE sec", nullptr, nullptr, nullptr);
        secureError_ = QStringLiteral("The encrypted tables in \"%1\" cannot be opened: the table password is wrong or the file is damaged").arg(path);
        unopenedSecure_.insert(QStringLiteral("main"));
        cryptvfs::takeFailure();
        return;
    }
    exec(QStringLiteral("PRAGMA sec.journal_mode=DELETE; PRAGMA sec.synchronous=FULL"));
    secureOk_ = true;
    secureError_.clear();
}

void Connection::detachFolders()
{
    // Kept statements that name a detached file would fail on their next
    // use; those naming the others stay.
    for (auto it = idle_.begin(); it != idle_.end();) {
        bool names = false;
        for (const QString& schema : attachedFolders_) {
            if (it->sql.contains(schema)) names = true;
        }
        if (names) {
            idleBySql_.remove(it->sql);
            sqlite3_finalize(it->stmt);
            it = idle_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = attachedFolders_.begin(); it != attachedFolders_.end();) {
        const QByteArray schema = it.value().toUtf8();
        sqlite3_exec(db_, ("DETACH DATABASE " + schema + "sec").constData(), nullptr, nullptr, nullptr);
        // A schema still read by an unfinished statement stays attached.
        if (sqlite3_exec(db_, ("DETACH DATABASE " + schema).constData(), nullptr, nullptr, nullptr) == SQLITE_OK) {
            unopenedSecure_.remove(it.value());
            it = attachedFolders_.erase(it);
        } else {
            ++it;
        }
    }
}

QString Connection::schemaForFolder(const QString& folder)
{
    const QString canon = canonicalFolder(folder);
    if (canon == folder_) return QStringLiteral("main");
    auto it = attachedFolders_.find(canon);
    if (it != attachedFolders_.end()) return it.value();
    if (!QFileInfo(canon).isDir()) {
        throw Error(ErrEngine, QStringLiteral("The folder \"%1\" does not exist").arg(canon));
    }
    finishInterruptedSwap(canon);
    const QString prg = Session::programDir();
    QString schema;
    if (!prg.isEmpty() && canonicalFolder(prg) == canon && !attachedFolders_.values().contains(QStringLiteral("prg"))) {
        schema = QStringLiteral("prg");
    } else {
        schema = QStringLiteral("fld%1").arg(++nextAttach_);
    }
    // The folder's encrypted file is known to the file layer before any of
    // its files is read.
    const QString password = Session::tablePassword();
    const QString secPath = canon + QStringLiteral("/secure.dat");
    cryptvfs::setKey(secPath, password);
    {
        Statement st(*this, QStringLiteral("ATTACH DATABASE ? AS ") + schema);
        st.bind(1, fileUri(canon + QStringLiteral("/tables.dat"), QString::fromLatin1(cryptvfs::VfsName)));
        st.step();
    }
    // Inside a transaction the pragmas cannot run; the defaults (DELETE, FULL)
    // are the same.
    if (!inTransaction()) exec(QStringLiteral("PRAGMA %1.journal_mode=DELETE; PRAGMA %1.synchronous=FULL").arg(schema));
    attachedFolders_.insert(canon, schema);
    // The encrypted tables of that folder, when the password opens them.
    if (QFileInfo::exists(secPath)) {
        unopenedSecure_.insert(schema);
        if (password.isEmpty()) return schema;
        const QString secSchema = schema + QStringLiteral("sec");
        try {
            Statement st(*this, QStringLiteral("ATTACH DATABASE ? AS ") + secSchema);
            st.bind(1, fileUri(secPath, QString::fromLatin1(cryptvfs::VfsName)));
            st.step();
            cryptvfs::prepareNewFile(db_, secSchema.toUtf8().constData());
        } catch (const Error&) {
            cryptvfs::takeFailure();
            return schema;
        }
        const QByteArray probe = QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(secSchema).toUtf8();
        if (sqlite3_exec(db_, probe.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_exec(db_, QStringLiteral("DETACH DATABASE %1").arg(secSchema).toUtf8().constData(), nullptr, nullptr, nullptr);
            cryptvfs::takeFailure();
        } else {
            unopenedSecure_.remove(schema);
        }
    }
    return schema;
}

QString Connection::qualifiedTable(const QString& folder, const QString& table)
{
    const QString schema = schemaForFolder(folder);
    auto has = [&](const QString& s) {
        const QVariant v = scalar(QStringLiteral("SELECT count(*) FROM pragma_database_list WHERE name = ?"), {s});
        if (v.toInt() == 0) return false;
        return scalar(QStringLiteral("SELECT count(*) FROM \"%1\".sqlite_master WHERE type IN ('table','view') AND name = ?").arg(s),
                      {table}).toInt() > 0;
    };
    QString secSchema = schema == QLatin1String("main") ? QStringLiteral("sec") : schema + QStringLiteral("sec");
    QString useSchema = schema;
    if (!has(schema) && has(secSchema)) useSchema = secSchema;
    QString t = table;
    t.replace('"', QLatin1String("\"\""));
    return QStringLiteral("\"%1\".\"%2\"").arg(useSchema, t);
}

QString Connection::schemaOf(const QString& table)
{
    QString name = table;
    if (name.startsWith(QLatin1String("\\memory\\"), Qt::CaseInsensitive) ||
        name.startsWith(QLatin1String("/memory/"), Qt::CaseInsensitive)) {
        name = name.mid(8);
        const QVariant v = scalar(QStringLiteral("SELECT count(*) FROM mem.sqlite_master WHERE type='table' AND name = ? COLLATE NOCASE"), {name});
        return v.toInt() > 0 ? QStringLiteral("mem") : QString();
    }
    QStringList schemas{QStringLiteral("main")};
    if (secureOk_) schemas << QStringLiteral("sec");
    schemas << QStringLiteral("mem");
    for (const auto& s : schemas) {
        const QVariant v = scalar(QStringLiteral("SELECT count(*) FROM \"%1\".sqlite_master WHERE type='table' AND name = ?").arg(s), {name});
        if (v.toInt() > 0) return s;
    }
    return QString();
}

void Connection::setBusyTimeout(int ms)
{
    busyTimeoutMs_ = std::max(ms, 0);
    sqlite3_busy_handler(db_, busyTimeoutMs_ > 0 ? &Connection::busyWait : nullptr, this);
}

namespace {
thread_local LockWaitNotice* currentLockWaitNotice = nullptr;
thread_local DeferredDurability* currentDeferredDurability = nullptr;
}  // namespace

QString notDurableText(const QString& folder)
{
    return QStringLiteral("The work was saved, but the folder \"%1\" could not be written to the disk: "
                          "a power failure before the system writes it could still lose it")
        .arg(folder);
}

DeferredDurability::DeferredDurability() : outer_(currentDeferredDurability)
{
    currentDeferredDurability = this;
}

DeferredDurability::~DeferredDurability()
{
    currentDeferredDurability = outer_;
}

bool DeferredDurability::note(const QString& folder)
{
    DeferredDurability* d = currentDeferredDurability;
    if (!d) return false;
    if (!d->folders_.contains(folder)) d->folders_ << folder;
    return true;
}

QString DeferredDurability::finish()
{
    QStringList notes;
    for (const QString& folder : std::as_const(folders_)) {
        if (!sys::syncFolder(folder)) notes << notDurableText(folder);
    }
    folders_.clear();
    return notes.join(QLatin1Char('\n'));
}

LockWaitNotice::LockWaitNotice(std::function<void()> OnWait) : onWait_(std::move(OnWait)), outer_(currentLockWaitNotice)
{
    currentLockWaitNotice = this;
}

LockWaitNotice::~LockWaitNotice()
{
    currentLockWaitNotice = outer_;
}

void LockWaitNotice::waitBegins()
{
    for (LockWaitNotice* n = currentLockWaitNotice; n; n = n->outer_) {
        if (!n->onWait_) continue;
        try {
            n->onWait_();
        } catch (...) {
            // Only a notice: the wait goes on whatever became of it.
        }
    }
}

int Connection::busyWait(void* self, int count)
{
    // SQLite's own timeout waits longer and longer between tries (up to
    // 100 ms), so a workstation that has waited a while tries seldom and
    // loses the lock again and again to those that just began: with a few
    // workstations saving, one save could wait seconds. Here the pauses are
    // short, with some jitter so that waiting workstations do not try in
    // step, and the longer one has waited the more often it tries, so that
    // the turn goes to the longest waiter more often than not.
    auto* c = static_cast<Connection*>(self);
    const qint64 now = steadyNs();
    if (count == 0) {
        c->busySinceNs_ = now;
        c->busyRefusal_.clear();
    }
    if (count % 8 == 0) {
        c->busyRefusal_ = maintenanceRefusal(c->folder_);
        if (!c->busyRefusal_.isEmpty()) return 0;
    }
    // A wait that is refused at once for maintenance never began.
    if (count == 0) LockWaitNotice::waitBegins();
    const qint64 waitedMs = (now - c->busySinceNs_) / 1000000;
    if (waitedMs >= c->busyTimeoutMs_) return 0;
    const int pauseMs = count < 3 || waitedMs >= 50 ? 1 : 1 + static_cast<int>(QRandomGenerator::global()->bounded(4));
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(pauseMs, c->busyTimeoutMs_ - waitedMs)));
    return 1;
}

void Connection::checkSameFiles() const
{
    if (!fileKnown_) return;
    struct stat now {};
    const QByteArray path = QFile::encodeName(folder_ + QStringLiteral("/tables.dat"));
    if (::stat(path.constData(), &now) != 0) {
        // A folder out of reach for a moment (a network share) is not
        // replaced; the statement meets that itself.
        if (errno != ENOENT) return;
        throwReplaced();
    }
    if (quint64(now.st_dev) != fileDevice_ || quint64(now.st_ino) != fileInode_) throwReplaced();
}

void Connection::throwReplaced() const
{
    throw Error(ErrFolderReplaced,
                QStringLiteral("The data files in %1 were replaced (restored) on another workstation after this program opened them. "
                               "Nothing was saved: please open the company again.")
                    .arg(folder_));
}

void Connection::throwLastError(int rc, const QString& sql) const
{
    const int primary = rc & 0xff;
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db_));
    // SQLite refuses to write a file that was renamed or removed under it.
    if (primary == SQLITE_READONLY && sqlite3_extended_errcode(db_) == SQLITE_READONLY_DBMOVED) throwReplaced();
    if (primary == SQLITE_BUSY) {
        if (!busyRefusal_.isEmpty()) throw Error(ErrMaintenance, std::exchange(busyRefusal_, QString()), sql);
        const bool tableWide = startsWithWord(sql, "BEGIN") || startsWithWord(sql, "CREATE") ||
                               startsWithWord(sql, "DROP") || startsWithWord(sql, "ALTER") ||
                               startsWithWord(sql, "COMMIT");
        if (tableWide) {
            throw Error(ErrTableLocked, QStringLiteral("The table is locked by another user (%1)").arg(msg), sql);
        }
        throw Error(ErrRecordLocked, QStringLiteral("The record is locked by another user (%1)").arg(msg), sql);
    }
    if (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR) {
        // A table file or journal that is a link planted in the folder is
        // refused, never opened through: said by its name.
        for (const char* name : {"/tables.dat", "/tables.dat-journal", "/secure.dat", "/secure.dat-journal"}) {
            const QString path = folder_ + QLatin1String(name);
            if (sys::isLink(path)) throw Error(ErrEngine, sys::ownFileProblem(path, ELOOP), sql);
        }
    }
    if (primary == SQLITE_FULL || (primary == SQLITE_IOERR && sqlite3_system_errno(db_) == ENOSPC)) {
        throw Error(ErrDiskFull, msg, sql);
    }
    if (primary == SQLITE_AUTH) {
        throw Error(ErrAuthorization, QStringLiteral("The statement is not allowed here (%1)").arg(msg), sql);
    }
    if (primary == SQLITE_LOCKED) {
        throw Error(ErrTableLocked, QStringLiteral("The table is locked (%1)").arg(msg), sql);
    }
    if (primary == SQLITE_NOTADB) {
        throw Error(ErrBadKey, QStringLiteral("The file is damaged, is not a database or its password is wrong (%1)").arg(msg), sql);
    }
    if (primary == SQLITE_CORRUPT || (primary == SQLITE_ERROR && msg == QLatin1String("unsupported file format"))) {
        // A damaged page or header of a plain file (the engine writes only
        // the current format, so an unknown one is damage too): said as
        // such, so that the user runs the repair rather than retrying.
        throw Error(ErrEngine, QStringLiteral("The database file is damaged (%1)").arg(msg), sql);
    }
    const QString failure = cryptvfs::takeFailure();
    if (sqlite3_extended_errcode(db_) == SQLITE_IOERR_DATA) {
        // A page of an encrypted file failed its check: never read on.
        throw Error(ErrBadKey, QStringLiteral("The encrypted file is damaged: %1").arg(failure.isEmpty() ? msg : failure), sql);
    }
    if (msg.startsWith(QLatin1String("no such table"))) {
        // A table the encrypted file of the folder may hold, while that file
        // could not be opened, is reported as the password error it is.
        const QString name = msg.section(QLatin1String(": "), 1).trimmed();
        const QString schema = name.contains('.') ? name.section('.', 0, 0) : QStringLiteral("main");
        QString owner = schema == QLatin1String("sec") ? QStringLiteral("main") : schema;
        if (owner.endsWith(QLatin1String("sec")) && unopenedSecure_.contains(owner.chopped(3))) owner.chop(3);
        if (unopenedSecure_.contains(owner)) {
            const QString why = owner == QLatin1String("main")
                                    ? secureError_
                                    : QStringLiteral("The encrypted tables in \"%1\" cannot be opened: the table password is wrong or the file is damaged")
                                          .arg(attachedFolders_.key(owner) + QStringLiteral("/secure.dat"));
            throw Error(ErrBadKey, QStringLiteral("Table \"%1\" cannot be read: %2").arg(name.section('.', -1), why), sql);
        }
        throw Error(ErrNoTable, msg, sql);
    }
    throw Error(ErrEngine, msg, sql);
}

void Connection::exec(const QString& sql)
{
    char* err = nullptr;
    sawSchemaWork_ = false;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (sawSchemaWork_) {
        sawSchemaWork_ = false;
        schemaChanged();
    }
    if (rc != SQLITE_OK) throwLastError(rc, sql);
}

Result Connection::select(const QString& sql, const QVariantList& params)
{
    Statement st(*this, sql);
    for (int i = 0; i < params.size(); ++i) st.bind(i + 1, params[i]);
    Result r;
    for (int i = 0; i < st.columnCount(); ++i) r.columns << st.columnName(i);
    while (st.step()) r.rows.append(st.row());
    return r;
}

Result Connection::select(const QString& sql, const QVariantMap& params)
{
    Statement st(*this, sql);
    for (auto it = params.begin(); it != params.end(); ++it) st.bind(it.key(), it.value());
    Result r;
    for (int i = 0; i < st.columnCount(); ++i) r.columns << st.columnName(i);
    while (st.step()) r.rows.append(st.row());
    return r;
}

qint64 Connection::execute(const QString& sql, const QVariantList& params)
{
    Statement st(*this, sql);
    for (int i = 0; i < params.size(); ++i) st.bind(i + 1, params[i]);
    while (st.step()) {
    }
    return sqlite3_changes64(db_);
}

qint64 Connection::execute(const QString& sql, const QVariantMap& params)
{
    Statement st(*this, sql);
    for (auto it = params.begin(); it != params.end(); ++it) st.bind(it.key(), it.value());
    while (st.step()) {
    }
    return sqlite3_changes64(db_);
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params)
{
    Statement st(*this, sql);
    for (int i = 0; i < params.size(); ++i) st.bind(i + 1, params[i]);
    if (!st.step()) return QVariant();
    return st.column(0);
}

qint64 Connection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(db_);
}

qint64 Connection::changes() const
{
    return sqlite3_changes64(db_);
}

void Connection::begin()
{
    if (inTransaction()) {
        throw Error(ErrEngine, QStringLiteral("A transaction is already active on the folder \"%1\"").arg(folder_));
    }
    // While another workstation rewrites the folder wholesale, a save is
    // refused at once rather than after waiting out the write lock.
    const QString refusal = maintenanceRefusal(folder_);
    if (!refusal.isEmpty()) throw Error(ErrMaintenance, refusal);
    checkSameFiles();
    // BEGIN IMMEDIATE takes the write lock of every attached file. Other
    // folders (the program folder above all, which every workstation's
    // company connection reads) are attached again when a statement names
    // them, and then lock only what that statement does.
    detachFolders();
    // A job saving one document after another would take the write lock
    // again the moment it let it go, before any waiting workstation tries
    // (they try every few milliseconds), and a waiting save could wait for
    // seconds. So while other connections write to the folder (one of
    // their commits was seen lately), a write transaction begun right after
    // this connection's last commit leaves the files free for a moment
    // first. A workstation alone on the folder never waits.
    const qint64 now = steadyNs();
    if (lastCommitNs_ > 0 && now - lastCommitNs_ < kTurnNs && othersSeenNs_ > 0 && now - othersSeenNs_ < kOthersSeenNs) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(kTurnNs - (now - lastCommitNs_)));
    }
    exec(QStringLiteral("BEGIN IMMEDIATE"));
    // The data version moves only with other connections' commits.
    unsigned version = 0;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    if (dataVersionKnown_ && version != dataVersion_) othersSeenNs_ = steadyNs();
    dataVersion_ = version;
    dataVersionKnown_ = true;
    noteSchemaWorkElsewhere();
}

void Connection::commit()
{
    if (!inTransaction()) {
        throw Error(ErrEngine, QStringLiteral("No transaction is active on the folder \"%1\"").arg(folder_));
    }
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (const Error&) {
        // A transaction over both files commits when its super-journal is
        // removed; a failure of the folder sync after that leaves the work
        // committed (SQLite rolls nothing back: the journals no longer count).
        if (inTransaction() || sqlite3_extended_errcode(db_) != SQLITE_IOERR_DIR_FSYNC) throw;
        lastCommitNs_ = steadyNs();
        if (sys::syncFolder(folder_)) return;
        if (DeferredDurability::note(folder_)) return;
        throw Error(ErrNotDurable, notDurableText(folder_));
    }
    lastCommitNs_ = steadyNs();
}

void Connection::rollback()
{
    if (!inTransaction()) return;
    exec(QStringLiteral("ROLLBACK"));
}

bool Connection::inTransaction() const
{
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

// ---------------------------------------------------------------- Database

Database::Database(const QString& databaseName, const QString& directory)
    : name_(databaseName), directory_(directory)
{
    QMutexLocker lock(&databasesMutex());
    if (!name_.isEmpty()) databases().insert(name_.toLower(), this);
}

Database::~Database()
{
    QMutexLocker lock(&databasesMutex());
    auto& d = databases();
    auto it = d.find(name_.toLower());
    if (it != d.end() && it.value() == this) d.erase(it);
}

void Database::setDatabaseName(const QString& name)
{
    QMutexLocker lock(&databasesMutex());
    auto& d = databases();
    auto it = d.find(name_.toLower());
    if (it != d.end() && it.value() == this) d.erase(it);
    name_ = name;
    if (!name_.isEmpty()) d.insert(name_.toLower(), this);
}

void Database::setDirectory(const QString& directory)
{
    if (connected()) {
        throw Error(ErrEngine, QStringLiteral("The database \"%1\" must be disconnected to change its folder").arg(name_));
    }
    directory_ = directory;
}

void Database::setPrivate(bool isPrivate)
{
    if (connected()) {
        throw Error(ErrEngine, QStringLiteral("The database \"%1\" must be disconnected to change its connection").arg(name_));
    }
    private_ = isPrivate;
}

void Database::connect()
{
    if (conn_) return;
    conn_ = private_ ? Connection::openPrivate(directory_) : Connection::forFolder(directory_);
    owner_ = QThread::currentThread();
    if (marksOpen_) record_ = std::make_unique<WorkstationRecord>(directory_);
}

void Database::disconnect()
{
    record_.reset();
    conn_.reset();
    owner_ = nullptr;
}

void Database::repoint(const QString& directory)
{
    const QString old = directory_;
    const bool wasConnected = connected();
    disconnect();
    directory_ = directory;
    try {
        connect();
    } catch (...) {
        directory_ = old;
        if (wasConnected) {
            try {
                connect();
            } catch (...) {
            }
        }
        throw;
    }
}

int Database::tempStore()
{
    sqlite3_stmt* st = nullptr;
    int value = -1;
    if (sqlite3_prepare_v2(connection().handle(), "PRAGMA temp_store", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return value;
}

void Database::setTempStore(int Mode)
{
    const QByteArray sql = "PRAGMA temp_store=" + QByteArray::number(Mode);
    sqlite3_exec(connection().handle(), sql.constData(), nullptr, nullptr, nullptr);
}

Connection& Database::connection()
{
    connect();
    if (owner_ == QThread::currentThread()) return *conn_;
    return *Connection::forFolder(directory_);
}

std::shared_ptr<Connection> Database::connectionPtr()
{
    connect();
    if (owner_ == QThread::currentThread()) return conn_;
    return Connection::forFolder(directory_);
}

bool Database::secureAvailable()
{
    return connection().secureAvailable();
}

void Database::setBusyTimeout(int ms)
{
    connection().setBusyTimeout(ms);
}

void Database::startTransaction()
{
    connection().begin();
}

void Database::commit()
{
    connection().commit();
}

void Database::rollback()
{
    if (!conn_) return;
    Connection* c = owner_ == QThread::currentThread() ? conn_.get() : openConnection(directory_);
    if (c) c->rollback();
}

bool Database::inTransaction() const
{
    if (!conn_) return false;
    const Connection* c = owner_ == QThread::currentThread() ? conn_.get() : openConnection(directory_);
    return c && c->inTransaction();
}

Database* Database::find(const QString& databaseName)
{
    QMutexLocker lock(&databasesMutex());
    return databases().value(databaseName.toLower(), nullptr);
}

Database& Database::named(const QString& databaseName)
{
    Database* d = find(databaseName);
    if (!d) throw Error(ErrEngine, QStringLiteral("No database is named \"%1\"").arg(databaseName));
    return *d;
}

QStringList Database::names()
{
    QMutexLocker lock(&databasesMutex());
    QStringList n;
    for (auto* d : databases()) n << d->databaseName();
    return n;
}

std::shared_ptr<Connection> connectionFor(const QString& databaseName)
{
    if (databaseName.trimmed().isEmpty()) throw Error(ErrEngine, QStringLiteral("No database name given"));
    Database* d = Database::find(databaseName);
    if (d && d->isPrivate()) return d->connectionPtr();
    return Connection::forFolder(d ? d->directory() : databaseName);
}
// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db, Mode mode) : conn_(db.connection())
{
    start(mode);
}

Transaction::Transaction(Connection& conn, Mode mode) : conn_(conn)
{
    start(mode);
}

Transaction::Transaction(const QString& databaseName, Mode mode)
    : hold_(connectionFor(databaseName)), conn_(*hold_)
{
    start(mode);
}

void Transaction::start(Mode mode)
{
    if (!conn_.inTransaction() && mode == Immediate) {
        conn_.begin();
        return;
    }
    // Savepoint names only need to be unique among those open on the
    // connection; a process-wide counter is simplest.
    static std::atomic<quint64> counter{0};
    savepoint_ = QStringLiteral("ledgro_tx_%1").arg(++counter);
    const bool outermost = !conn_.inTransaction();
    conn_.exec(QStringLiteral("SAVEPOINT ") + savepoint_);
    if (outermost) conn_.noteSchemaWorkElsewhere();
}

Transaction::~Transaction()
{
    if (done_) return;
    try {
        if (savepoint_.isEmpty()) {
            conn_.rollback();
        } else if (conn_.inTransaction()) {
            // An error that ended the whole transaction (SQLite does so on a
            // full disk or I/O error) leaves nothing to roll back to.
            conn_.noteRollback();
            conn_.exec(QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(savepoint_));
        }
    } catch (...) {
    }
}

void Transaction::commit()
{
    if (savepoint_.isEmpty()) {
        try {
            conn_.commit();
        } catch (const Error& e) {
            // Committed all the same: nothing is left to roll back.
            if (e.code() == ErrNotDurable) done_ = true;
            throw;
        }
    } else {
        if (!conn_.inTransaction()) {
            throw Error(ErrEngine, QStringLiteral("The transaction on the folder \"%1\" has already ended").arg(conn_.folder()));
        }
        conn_.exec(QStringLiteral("RELEASE ") + savepoint_);
    }
    done_ = true;
}

// ---------------------------------------------------------------- Session

void Session::setTablePassword(const QString& password)
{
    QMutexLocker lock(&session().mutex);
    session().tablePassword = password;
}

QString Session::tablePassword()
{
    QMutexLocker lock(&session().mutex);
    return session().tablePassword;
}

void Session::setProgramDir(const QString& dir)
{
    QMutexLocker lock(&session().mutex);
    session().programDir = dir;
}

QString Session::programDir()
{
    QMutexLocker lock(&session().mutex);
    return session().programDir;
}

void Session::setPrivateDir(const QString& dir)
{
    QMutexLocker lock(&session().mutex);
    session().privateDir = dir;
}

QString Session::privateDir()
{
    QMutexLocker lock(&session().mutex);
    return session().privateDir;
}

void Session::setWorkstationName(const QString& name)
{
    QMutexLocker lock(&session().mutex);
    session().workstation = name;
}

QString Session::workstationName()
{
    {
        QMutexLocker lock(&session().mutex);
        if (!session().workstation.isEmpty()) return session().workstation;
    }
    return sys::computerName();
}

void Session::closeAll()
{
    t_connections.clear();
}

void Session::reopenFolder(const QString& folder)
{
    const QString canonical = canonicalFolder(folder);
    {
        QMutexLocker lock(&databasesMutex());
        for (Database* d : std::as_const(databases())) {
            if (d->connected() && !d->directory().isEmpty() && canonicalFolder(d->directory()) == canonical) d->disconnect();
        }
    }
    t_connections.remove(canonical);
}

}  // namespace db
