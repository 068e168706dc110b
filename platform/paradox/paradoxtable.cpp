#include "platform/paradox/paradoxtable.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <QDataStream>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <set>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <paradox.h>
}

namespace paradox {

namespace {

struct Doc {
    pxdoc_t* px = nullptr;
    QString error;
    ~Doc()
    {
        if (px) {
            PX_close(px);
            PX_delete(px);
        }
    }
};

void onError(pxdoc_t*, int, const char* msg, void* data)
{
    auto* d = static_cast<Doc*>(data);
    if (d && d->error.isEmpty()) d->error = QString::fromLocal8Bit(msg);
}

FieldType typeOf(char t)
{
    switch (t) {
    case pxfAlpha: return FieldType::Alpha;
    case pxfDate: return FieldType::Date;
    case pxfShort: return FieldType::Short;
    case pxfLong:
    case pxfAutoInc: return FieldType::Long;
    case pxfCurrency: return FieldType::Currency;
    case pxfNumber: return FieldType::Number;
    case pxfLogical: return FieldType::Logical;
    default: return FieldType::Other;
    }
}

// The length a field of the type must have: {least, most}; nullopt for a
// type code no Paradox table uses.
std::optional<std::pair<int, int>> lengthBounds(unsigned char Type)
{
    switch (Type) {
    case pxfAlpha:
    case pxfBytes: return std::pair{1, 255};
    case pxfDate:
    case pxfLong:
    case pxfAutoInc:
    case pxfTime: return std::pair{4, 4};
    case pxfShort: return std::pair{2, 2};
    case pxfCurrency:
    case pxfNumber:
    case pxfTimestamp: return std::pair{8, 8};
    case pxfLogical: return std::pair{1, 1};
    case pxfBCD: return std::pair{17, 17};
    case pxfMemoBLOb:
    case pxfBLOb:
    case pxfFmtMemoBLOb:
    case pxfOLE:
    case pxfGraphic: return std::pair{10, 250};
    default: return std::nullopt;
    }
}

unsigned u8(const QByteArray& B, qsizetype At) { return static_cast<unsigned char>(B.at(At)); }
unsigned u16(const QByteArray& B, qsizetype At) { return u8(B, At) | (u8(B, At + 1) << 8); }
quint32 u32(const QByteArray& B, qsizetype At) { return u16(B, At) | (quint32(u16(B, At + 2)) << 16); }

// Checks the table's header and block chain against the file before the
// reader trusts them: the reader copies fields by the lengths the header
// gives and walks the blocks the header counts, so a damaged header would
// make it read past its buffers or loop. Empty when the file passes,
// otherwise what is wrong.
QString checkTableFile(const QString& Path)
{
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("it cannot be read");
    const qint64 fileSize = f.size();
    const QByteArray head = f.read(std::min<qint64>(fileSize, 0x10000));
    if (head.size() < 0x58) return QStringLiteral("it is too short for a table header");
    const unsigned recordSize = u16(head, 0x00);
    const unsigned headerSize = u16(head, 0x02);
    const unsigned fileType = u8(head, 0x04);
    const unsigned maxTableSize = u8(head, 0x05);
    const quint32 numRecords = u32(head, 0x06);
    const unsigned fileBlocks = u16(head, 0x0C);
    const unsigned firstBlock = u16(head, 0x0E);
    const unsigned lastBlock = u16(head, 0x10);
    const unsigned numFields = u16(head, 0x21);
    const unsigned version = u8(head, 0x39);
    // Only the data files of a table: indexed (0) or not (2).
    if (fileType != 0 && fileType != 2) return QStringLiteral("it is not a data table");
    static const std::set<unsigned> blockKb{1, 2, 3, 4, 8, 16, 32};
    if (!blockKb.count(maxTableSize)) return QStringLiteral("its block size is not valid");
    const qint64 blockSize = qint64(maxTableSize) * 1024;
    if (numFields == 0 || numFields > 255) return QStringLiteral("its field count is not valid");
    if (recordSize == 0 || recordSize > blockSize - 6) return QStringLiteral("its record size is not valid");
    const qint64 fieldStart = version >= 5 ? 0x78 : 0x58;
    if (headerSize < fieldStart + 2 * numFields || headerSize > head.size() || headerSize > fileSize)
        return QStringLiteral("its header size is not valid");
    qint64 sum = 0;
    for (unsigned i = 0; i < numFields; ++i) {
        const unsigned type = u8(head, fieldStart + 2 * i);
        const int len = static_cast<int>(u8(head, fieldStart + 2 * i + 1));
        const auto bounds = lengthBounds(static_cast<unsigned char>(type));
        if (!bounds) return QStringLiteral("field %1 has an unknown type").arg(i + 1);
        if (len < bounds->first || len > bounds->second) return QStringLiteral("field %1 has a length its type cannot have").arg(i + 1);
        sum += len;
    }
    if (sum != recordSize) return QStringLiteral("its fields do not fill its records");
    // The field names, each ended by a zero byte, all within the header.
    qint64 at = fieldStart + 2 * numFields + 4 + 4 * qint64(numFields) + (version >= 12 ? 261 : 79);
    for (unsigned i = 0; i < numFields; ++i) {
        const qsizetype end = at < headerSize ? head.indexOf('\0', at) : -1;
        if (end < 0 || end >= headerSize) return QStringLiteral("its field names are not valid");
        at = end + 1;
    }
    if (headerSize + qint64(fileBlocks) * blockSize > fileSize) return QStringLiteral("it is shorter than its blocks");
    if (firstBlock > fileBlocks || lastBlock > fileBlocks) return QStringLiteral("its block chain is not valid");
    if (numRecords > quint64(fileBlocks) * quint64((blockSize - 6) / recordSize)) return QStringLiteral("it cannot hold the records it counts");
    // Walks the chain of data blocks: each block once, within the file,
    // holding whole records that add up to the count.
    quint64 records = 0;
    std::vector<bool> seen(fileBlocks + 1, false);
    for (unsigned block = numRecords == 0 && firstBlock == 0 ? 0 : firstBlock; block != 0;) {
        if (block > fileBlocks || seen[block]) return QStringLiteral("its block chain is not valid");
        seen[block] = true;
        if (!f.seek(headerSize + qint64(block - 1) * blockSize)) return QStringLiteral("its block chain is not valid");
        const QByteArray bh = f.read(6);
        if (bh.size() != 6) return QStringLiteral("its block chain is not valid");
        const int addDataSize = static_cast<qint16>(u16(bh, 4));
        if (addDataSize < -int(recordSize) || addDataSize > blockSize - 6 - int(recordSize) || (addDataSize + int(recordSize)) % int(recordSize) != 0)
            return QStringLiteral("block %1 is not valid").arg(block);
        records += quint64(addDataSize + int(recordSize)) / recordSize;
        block = u16(bh, 0);
    }
    if (records != numRecords) return QStringLiteral("its blocks do not hold the records it counts");
    return QString();
}

Table readCheckedTable(const QString& Path);

constexpr int kReaderOut = 3;

// In the reader: every descriptor inherited from the program is closed but
// the standard ones and Out (moved to kReaderOut). A forked process shares
// its parent's open files, and with them the locks on them (flock): holding
// the workstation record's file, the reader would keep the company marked as
// open after the program had gone.
void keepOnlyDescriptor(int Out)
{
    if (Out != kReaderOut) {
        if (::dup2(Out, kReaderOut) < 0) ::_exit(1);
        ::close(Out);
    }
    if (::close_range(kReaderOut + 1, ~0U, 0) == 0) return;
    rlimit limit {};
    const rlim_t most = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY ? limit.rlim_cur : 65536;
    for (rlim_t fd = kReaderOut + 1; fd < most; ++fd) ::close(static_cast<int>(fd));
}

}  // namespace

int Table::fieldIndex(const QString& Name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).name.compare(Name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

Table readTable(const QString& Path, const ReadLimits& Limits)
{
    if (!QFileInfo(Path).isFile()) throw Error(QStringLiteral("The file %1 does not exist").arg(Path));
    const QString problem = checkTableFile(Path);
    if (!problem.isEmpty()) throw Error(QStringLiteral("The file %1 is not a Paradox table: %2").arg(Path, problem));
    // The read runs in a child process that hands the table back through a
    // pipe: one that outlasts the limit is killed, so nothing of it runs on
    // after the file is refused, and one that crashes takes only itself.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw Error(QStringLiteral("The Paradox reader cannot start"));
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw Error(QStringLiteral("The Paradox reader cannot start"));
    }
    if (child == 0) {
        // The reader ends with the program that started it, however that
        // ends (killed included): else it would run on alone.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(1);  // the program ended before the line above
        keepOnlyDescriptor(fds[1]);
        fds[1] = kReaderOut;
        if (Limits.started) Limits.started();
        QByteArray out;
        {
            QDataStream stream(&out, QIODevice::WriteOnly);
            try {
                const Table t = readCheckedTable(Path);
                stream << quint8(0) << qint32(t.fields.size());
                for (const Field& f : t.fields) stream << f.name << qint32(f.type) << qint32(f.size);
                stream << qint64(t.rows.size());
                for (const auto& row : t.rows) stream << row;
            } catch (const Error& e) {
                stream << quint8(1) << e.text();
            } catch (const std::exception& e) {
                stream << quint8(1) << QString::fromLocal8Bit(e.what());
            }
        }
        for (qsizetype at = 0; at < out.size();) {
            const ssize_t n = ::write(fds[1], out.constData() + at, static_cast<size_t>(out.size() - at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ::_exit(1);
            at += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray in;
    bool inTime = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Limits.limitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            inTime = false;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        char buf[65536];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the reader has ended
        in.append(buf, n);
    }
    ::close(fds[0]);
    if (!inTime) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!inTime) throw Error(QStringLiteral("The file %1 is not a Paradox table: it could not be read in time").arg(Path));

    QDataStream stream(in);
    quint8 kind = 2;
    stream >> kind;
    if (kind == 1) {
        QString error;
        stream >> error;
        if (stream.status() == QDataStream::Ok) throw Error(error);
    }
    Table t;
    if (kind == 0) {
        qint32 nfields = 0;
        stream >> nfields;
        for (qint32 i = 0; i < nfields && stream.status() == QDataStream::Ok; ++i) {
            Field f;
            qint32 type = 0, size = 0;
            stream >> f.name >> type >> size;
            f.type = static_cast<FieldType>(type);
            f.size = size;
            t.fields << f;
        }
        qint64 nrows = 0;
        stream >> nrows;
        for (qint64 r = 0; r < nrows && stream.status() == QDataStream::Ok; ++r) {
            QVector<QVariant> row;
            stream >> row;
            t.rows << row;
        }
    }
    if (kind != 0 || stream.status() != QDataStream::Ok || !stream.atEnd()) {
        throw Error(QStringLiteral("The file %1 is not a Paradox table: the reader ended without reading it").arg(Path));
    }
    return t;
}

namespace {

Table readCheckedTable(const QString& Path)
{
    Doc doc;
    doc.px = PX_new3(onError, nullptr, nullptr, nullptr, &doc);
    if (!doc.px) throw Error(QStringLiteral("The Paradox reader cannot start"));
    const QByteArray name = QFile::encodeName(Path);
    if (PX_open_file(doc.px, name.constData()) < 0) {
        throw Error(QStringLiteral("The file %1 is not a Paradox table%2").arg(Path, doc.error.isEmpty() ? QString() : QStringLiteral(" (") + doc.error + QStringLiteral(")")));
    }
    const int nfields = PX_get_num_fields(doc.px);
    const int nrecords = PX_get_num_records(doc.px);
    pxfield_t* pf = PX_get_fields(doc.px);
    const pxhead_t* head = doc.px->px_head;
    if (nfields <= 0 || nrecords < 0 || !pf || !head) throw Error(QStringLiteral("The file %1 is not a Paradox table").arg(Path));
    // A file cut short cannot hold the records its header counts.
    const qint64 least = static_cast<qint64>(head->px_headersize) + static_cast<qint64>(nrecords) * head->px_recordsize;
    if (QFileInfo(Path).size() < least) throw Error(QStringLiteral("The Paradox table %1 is damaged: it is shorter than its records").arg(Path));

    Table t;
    for (int i = 0; i < nfields; ++i) t.fields.push_back({QString::fromLocal8Bit(pf[i].px_fname), typeOf(pf[i].px_ftype), pf[i].px_flen});
    std::vector<char> data(static_cast<size_t>(head->px_recordsize));
    for (int r = 0; r < nrecords; ++r) {
        if (!PX_get_record(doc.px, r, data.data())) {
            throw Error(QStringLiteral("The Paradox table %1 is damaged: row %2 cannot be read%3")
                            .arg(Path)
                            .arg(r + 1)
                            .arg(doc.error.isEmpty() ? QString() : QStringLiteral(" (") + doc.error + QStringLiteral(")")));
        }
        QVector<QVariant> row;
        int offset = 0;
        for (int i = 0; i < nfields; ++i) {
            char* at = data.data() + offset;
            const int len = pf[i].px_flen;
            QVariant v;
            // A field stored as zeros throughout is empty, whatever its type.
            bool empty = true;
            for (int b = 0; b < len && empty; ++b) empty = at[b] == 0;
            switch (empty ? char(0) : pf[i].px_ftype) {
            case pxfAlpha: {
                char* s = nullptr;
                if (PX_get_data_alpha(doc.px, at, len, &s) > 0 && s) {
                    v = QString::fromLatin1(s);
                    doc.px->free(doc.px, s);
                }
                break;
            }
            case pxfDate: {
                long days = 0;
                // Day 0 of the count is no date (blank); a day number that
                // makes no date gives an invalid one, for the caller to refuse.
                if (PX_get_data_long(doc.px, at, len, &days) > 0 && days + 1721425 > 0) {
                    int y = 0, m = 0, d = 0;
                    PX_SdnToGregorian(days + 1721425, &y, &m, &d);
                    v = QDate(y, m, d);
                }
                break;
            }
            case pxfShort: {
                short s = 0;
                if (PX_get_data_short(doc.px, at, len, &s) > 0) v = static_cast<int>(s);
                break;
            }
            case pxfLong:
            case pxfAutoInc: {
                long l = 0;
                if (PX_get_data_long(doc.px, at, len, &l) > 0) v = static_cast<qlonglong>(l);
                break;
            }
            case pxfCurrency:
            case pxfNumber: {
                double d = 0;
                if (PX_get_data_double(doc.px, at, len, &d) > 0) v = d;
                break;
            }
            case pxfLogical: {
                char b = 0;
                if (PX_get_data_byte(doc.px, at, len, &b) > 0) v = b != 0;
                break;
            }
            default:
                break;
            }
            row << v;
            offset += len;
        }
        t.rows << row;
    }
    return t;
}

}  // namespace

}  // namespace paradox
