#include "platform/db/cursor.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace db {

// ---------------------------------------------------------------- result columns

namespace {

QVector<ResultColumn> typedColumns(Connection& conn, Statement& st, const QString& dialectSql)
{

    // Each column's type from the table definitions and the statement as
    // written, never from the rows it happens to hold.
    const QVector<FieldDef> types = dialect::resultColumnTypes(st.handle(), dialectSql, dialect::columnTypes(conn));
    QStringList names;
    QVector<ResultColumn> out;
    for (FieldDef d : types) {
        QString name = d.name;
        if (names.contains(name, Qt::CaseInsensitive)) {
            int n = 1;
            while (names.contains(QStringLiteral("%1_%2").arg(name).arg(n), Qt::CaseInsensitive)) ++n;
            name = QStringLiteral("%1_%2").arg(name).arg(n);
        }
        names << name;
        d.name = name;
        d.defaultValue = QString();
        out << ResultColumn{d, true};
    }
    return out;
}

}  // namespace

QVector<ResultColumn> resultColumns(Connection& conn, Statement& st, const QString& dialectSql)
{
    // The same statement as written over the same SQLite text gives the same
    // columns until the schema changes.
    const QString key = QStringLiteral("columns:") + dialectSql + QChar(0) + st.sql();
    if (const auto kept = conn.keptWork(key)) return *static_cast<const QVector<ResultColumn>*>(kept.get());
    auto columns = std::make_shared<QVector<ResultColumn>>(typedColumns(conn, st, dialectSql));
    conn.keepWork(key, columns);
    return *columns;
}

Result readResult(Connection& conn, Statement& st, const QString& dialectSql)
{
    Result r;
    for (const ResultColumn& c : resultColumns(conn, st, dialectSql)) {
        r.columns << c.def.name;
        r.fields << c.def;
    }
    const int n = static_cast<int>(r.fields.size());
    sqlite3_stmt* h = st.handle();
    while (st.step()) {
        Row row(n);
        for (int i = 0; i < n; ++i) row[i] = fieldValue(r.fields[i], RawCell::ofColumn(h, i));
        r.rows.append(std::move(row));
    }
    return r;
}

// ---------------------------------------------------------------- held rows

namespace {

// The current row's cells, each read once (one call into SQLite per column
// rather than one per property).
void readColumns(sqlite3_stmt* h, std::vector<RawCell>& cells)
{
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = RawCell::ofColumn(h, static_cast<int>(i));
}

qsizetype packedSize(const std::vector<RawCell>& cells)
{
    qsizetype size = 0;
    for (const RawCell& c : cells) {
        size += 1;
        if (c.type == SQLITE_INTEGER || c.type == SQLITE_FLOAT) size += 8;
        else if (c.type == SQLITE_TEXT || c.type == SQLITE_BLOB) size += 4 + c.size;
    }
    return size;
}

Error fileError(const char* what)
{
    return Error(ErrEngine, QStringLiteral("Could not %1 the rows read in the temporary folder (%2)")
                                .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno))));
}

}  // namespace

// The rows of a result, in SQLite's own types: each cell a type byte, then
// eight bytes of a number or the four-byte length and bytes of a text or
// blob. A row never spans two blocks. The first blocks stay in memory up to
// the limit, the rest go to a temporary file with no name (gone with its
// descriptor, whatever ends the process) and come back one at a time into
// one buffer as the walk reaches them.
class Cursor::HeldRows {
public:
    HeldRows(int columns, qsizetype memoryLimit)
        : columns_(columns), limit_(std::max<qsizetype>(0, memoryLimit)),
          blockSize_(std::clamp<qsizetype>(limit_ / 8, 256, 64 * 1024))
    {
    }
    ~HeldRows()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    HeldRows(const HeldRows&) = delete;
    HeldRows& operator=(const HeldRows&) = delete;

    void add(const std::vector<RawCell>& cells)
    {
        const qsizetype size = packedSize(cells);
        if (used_ + size > capacity_) seal();
        if (size > capacity_) {
            // A row larger than a block gets a block of its own size.
            fill_.reset(new char[static_cast<size_t>(size)]);
            capacity_ = size;
        }
        char* p = fill_.get() + used_;
        for (const RawCell& c : cells) {
            *p++ = static_cast<char>(c.type);
            switch (c.type) {
                case SQLITE_INTEGER:
                    std::memcpy(p, &c.integer, 8);
                    p += 8;
                    break;
                case SQLITE_FLOAT:
                    std::memcpy(p, &c.real, 8);
                    p += 8;
                    break;
                case SQLITE_TEXT:
                case SQLITE_BLOB: {
                    const qint32 n = c.size;
                    std::memcpy(p, &n, 4);
                    if (n > 0) std::memcpy(p + 4, c.data, static_cast<size_t>(n));
                    p += 4 + n;
                    break;
                }
                default:
                    break;
            }
        }
        used_ += size;
    }

    // Every row added: the last block joins the others.
    void finish()
    {
        seal();
        fill_.reset();
        capacity_ = 0;
    }

    // The next row's cells, pointing into the block that holds it; false
    // after the last row.
    bool next(std::vector<RawCell>& cells)
    {
        while (at_ >= size_) {
            if (block_ < blocks_.size()) blocks_[block_].data.reset();  // passed: let it go
            if (++block_ >= blocks_.size()) {
                block_ = blocks_.size();
                return false;
            }
            load(blocks_[block_]);
        }
        const char* p = base_ + at_;
        cells.resize(static_cast<size_t>(columns_));
        for (RawCell& c : cells) {
            c = RawCell();
            c.type = static_cast<unsigned char>(*p++);
            switch (c.type) {
                case SQLITE_INTEGER:
                    std::memcpy(&c.integer, p, 8);
                    p += 8;
                    break;
                case SQLITE_FLOAT:
                    std::memcpy(&c.real, p, 8);
                    p += 8;
                    break;
                case SQLITE_TEXT:
                case SQLITE_BLOB: {
                    qint32 n = 0;
                    std::memcpy(&n, p, 4);
                    c.data = p + 4;
                    c.size = n;
                    p += 4 + n;
                    break;
                }
                default:
                    break;
            }
        }
        at_ = p - base_;
        return true;
    }

private:
    struct Block {
        std::unique_ptr<char[]> data;  // in memory, else in the file
        qint64 offset = 0;
        qsizetype size = 0;
    };

    void seal()
    {
        if (used_ > 0) {
            Block b;
            b.size = used_;
            if (fd_ < 0 && inMemory_ + capacity_ <= limit_) {
                inMemory_ += capacity_;
                b.data = std::move(fill_);
                capacity_ = 0;
            } else {
                write(b);
            }
            blocks_.push_back(std::move(b));
            used_ = 0;
        }
        if (!fill_) {
            fill_.reset(new char[static_cast<size_t>(blockSize_)]);
            capacity_ = blockSize_;
        }
    }

    void write(Block& b)
    {
        if (fd_ < 0) openFile();
        b.offset = fileEnd_;
        const char* p = fill_.get();
        qsizetype left = b.size;
        while (left > 0) {
            const ssize_t n = ::pwrite(fd_, p, static_cast<size_t>(left), static_cast<off_t>(fileEnd_));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw fileError("keep");
            p += n;
            left -= n;
            fileEnd_ += n;
        }
    }

    void openFile()
    {
        const QByteArray dir = QFile::encodeName(QDir::tempPath());
        fd_ = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            // A file system without unnamed files: a named one, unlinked at once.
            QByteArray name = dir + "/ledgro-rows-XXXXXX";
            fd_ = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd_ >= 0) ::unlink(name.constData());
        }
        if (fd_ < 0) throw fileError("keep");
    }

    void load(Block& b)
    {
        at_ = 0;
        size_ = b.size;
        if (b.data) {
            base_ = b.data.get();
            return;
        }
        if (static_cast<qsizetype>(readBuffer_.size()) < b.size) readBuffer_.resize(static_cast<size_t>(b.size));
        char* p = readBuffer_.data();
        qsizetype done = 0;
        while (done < b.size) {
            const ssize_t n = ::pread(fd_, p + done, static_cast<size_t>(b.size - done), static_cast<off_t>(b.offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw fileError("read back");
            done += n;
        }
        base_ = p;
    }

    const int columns_;
    const qsizetype limit_;
    const qsizetype blockSize_;
    // Writing.
    std::unique_ptr<char[]> fill_;
    qsizetype capacity_ = 0;
    qsizetype used_ = 0;
    qsizetype inMemory_ = 0;
    int fd_ = -1;
    qint64 fileEnd_ = 0;
    std::vector<Block> blocks_;
    // Reading.
    size_t block_ = static_cast<size_t>(-1);
    const char* base_ = nullptr;
    qsizetype at_ = 0;
    qsizetype size_ = 0;
    std::vector<char> readBuffer_;
};

// ---------------------------------------------------------------- Cursor

Cursor::Cursor(Database& database, const QString& dialectSql, const QVariantMap& params)
{
    hold_ = database.connectionPtr();
    start(*hold_, dialectSql, params);
}

Cursor::Cursor(const QString& databaseName, const QString& dialectSql, const QVariantMap& params)
{
    hold_ = connectionFor(databaseName);
    start(*hold_, dialectSql, params);
}

Cursor::Cursor(Connection& conn, const QString& dialectSql, const QVariantMap& params)
{
    start(conn, dialectSql, params);
}

Cursor::~Cursor() = default;

SortMemoryBound::SortMemoryBound(Connection& conn, qsizetype bytes) : conn_(conn)
{
    // A negative cache size is in KiB, a positive one in pages.
    was_ = conn.scalar(QStringLiteral("PRAGMA main.cache_size")).toLongLong();
    const qint64 wasBytes = was_ < 0 ? -was_ * 1024 : was_ * conn.scalar(QStringLiteral("PRAGMA main.page_size")).toLongLong();
    if (bytes <= 0 || wasBytes <= bytes) return;
    conn.exec(QStringLiteral("PRAGMA main.cache_size=-%1").arg(std::max<qint64>(1, bytes / 1024)));
    set_ = true;
}

SortMemoryBound::~SortMemoryBound()
{
    if (!set_) return;
    try {
        conn_.exec(QStringLiteral("PRAGMA main.cache_size=%1").arg(was_));
    } catch (...) {
    }
}

void Cursor::start(Connection& conn, const QString& dialectSql, const QVariantMap& params)
{
    conn_ = &conn;
    st_ = prepareSql(conn, dialectSql, params, &rowsAffected_);
    if (!st_) return;
    for (const ResultColumn& c : resultColumns(conn, *st_, dialectSql)) {
        columns_ << c.def.name;
        fields_ << c.def;
        certain_ << c.certain;
    }
    cells_.resize(static_cast<size_t>(fields_.size()));
}

void Cursor::readAll()
{
    // Read at once and let go: a statement left part-read would keep the
    // folder's files locked for as long as the caller waits between rows.
    std::unique_ptr<Statement> st = std::move(st_);
    std::optional<SortMemoryBound> bound;
    if (sortLimit_ > 0) bound.emplace(*conn_, sortLimit_);
    auto held = std::make_unique<HeldRows>(static_cast<int>(fields_.size()), heldLimit_);
    sqlite3_stmt* h = st->handle();
    // Never a part of the result as if it were the whole: on a failure
    // nothing is kept.
    while (st->step()) {
        readColumns(h, cells_);
        held->add(cells_);
    }
    st.reset();
    held->finish();
    held_ = std::move(held);
}

bool Cursor::next()
{
    if (streamed_ && st_) {
        bool row = false;
        try {
            row = st_->step();
        } catch (...) {
            close();
            throw;
        }
        if (!row) {
            close();
            return false;
        }
        readColumns(st_->handle(), cells_);
        onRow_ = true;
        return true;
    }
    if (st_) readAll();
    try {
        onRow_ = held_ && held_->next(cells_);
    } catch (...) {
        close();
        throw;
    }
    if (!onRow_) close();
    return onRow_;
}

void Cursor::close()
{
    st_.reset();
    held_.reset();
    onRow_ = false;
}

int Cursor::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QVariant Cursor::value(int column) const
{
    if (!onRow_ || column < 0 || column >= fields_.size()) return QVariant();
    return fieldValue(fields_[column], cells_[static_cast<size_t>(column)]);
}

QVariant Cursor::value(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0) throw Error(ErrEngine, QStringLiteral("Field '%1' not found").arg(name));
    return value(i);
}

bool Cursor::isNull(int column) const
{
    if (!onRow_ || column < 0 || column >= fields_.size()) return true;
    return cells_[static_cast<size_t>(column)].type == SQLITE_NULL;
}

Row Cursor::row() const
{
    Row r(fields_.size());
    if (!onRow_) return r;
    for (int i = 0; i < fields_.size(); ++i) r[i] = fieldValue(fields_[i], cells_[static_cast<size_t>(i)]);
    return r;
}

PackedRow Cursor::packedRow()
{
    if (!onRow_) return PackedRow();
    return packer_.add(cells_);
}

}  // namespace db
