/*
 * Writes, checks, lists and extracts ZIP archives through libzip, and takes CRC-32 and SHA-256
 * sums. writeArchive hands each Entry to libzip through sourceCallback, which reads a file or the
 * entry's read function and reports progress. libzip writes through targetCallback into a hidden
 * part file, which is then synced, renamed to the archive's name, and its folder synced. The
 * readers open the archive with openForReading, reject any entry name that could leave the target
 * folder, and hold the handle in a Closer so that a throw discards it. Failures are reported as
 * Error exceptions naming the archive or the file.
 */
#include "platform/zip/archive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/sys/fileops.h"
#include "platform/sys/ownfiles.h"

#include <openssl/evp.h>
#include <zip.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace archive {

namespace {

// Buffer size for reading entries back in checkArchive and extractArchive: 256 KiB per zip_fread.
constexpr qint64 kChunk = 256 * 1024;

QString libzipText(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

QString archiveText(zip_t* z)
{
    return QString::fromUtf8(zip_strerror(z));
}

// Opens an archive for reading; Error names the file and the fault.
zip_t* openForReading(const QString& Archive)
{
    // zip_open fills code only on failure; the code is turned into a zip_error_t to get its text,
    // and that error is finalised before the throw. ZIP_CHECKCONS asks libzip for extra
    // consistency checks when the archive is opened.
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(Archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = libzipText(&error);
        zip_error_fini(&error);
        throw Error(QStringLiteral("The file %1 is not a readable ZIP archive (%2)").arg(Archive, text));
    }
    return z;
}

// Discards an open archive when the scope ends, including through a throw; zip_discard writes
// nothing. Callers set z to nullptr once zip_close has succeeded, because that call has already
// freed the archive.
struct Closer {
    zip_t* z;
    ~Closer()
    {
        if (z) zip_discard(z);
    }
};

QString entryName(zip_t* z, zip_uint64_t index)
{
    // libzip guesses the stored encoding and returns UTF-8; a missing name comes back empty, which
    // unsafeName rejects.
    const char* name = zip_get_name(z, index, ZIP_FL_ENC_GUESS);
    return name ? QString::fromUtf8(name) : QString();
}

// A name that could reach outside the folder it is extracted into.
bool unsafeName(const QString& Name)
{
    // Any '..' counts, so 'a..b.txt' is refused too, as is an empty name.
    return Name.isEmpty() || Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\')) ||
           Name.contains(QStringLiteral("..")) || Name.contains(QLatin1Char(':'));
}

// The state of one entry while libzip reads it.
struct SourceState {
    Entry entry;
    const ui::Progress* progress = nullptr;
    QFile file;
    qint64 pos = 0;
    int lastPercent = -1;
    zip_error_t error;
};

zip_int64_t fail(SourceState* s, int code)
{
    // Stores the code for ZIP_SOURCE_ERROR to report, and returns the -1 that libzip expects from
    // a failed command.
    zip_error_set(&s->error, code, 0);
    return -1;
}

zip_int64_t sourceCallback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* s = static_cast<SourceState*>(userdata);
    try {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            // Each open starts the entry afresh: progress names the file's path, or the entry's
            // name when there is no path, and begins at 0 percent.
            s->pos = 0;
            s->lastPercent = -1;
            s->progress->step(s->entry.path.isEmpty() ? s->entry.name : s->entry.path);
            s->progress->position(0, 100);
            if (!s->entry.read) {
                s->file.setFileName(s->entry.path);
                if (!s->file.open(QIODevice::ReadOnly)) return fail(s, ZIP_ER_OPEN);
            }
            return 0;
        case ZIP_SOURCE_READ: {
            // At most entry.size bytes are handed out, whatever the file holds now; a return of 0
            // tells libzip the entry has ended. Example: size 1000, pos 900, libzip asks for 8192:
            // n is 100, and the next read returns 0.
            const qint64 n = std::min<qint64>(static_cast<qint64>(length), s->entry.size - s->pos);
            if (n <= 0) return 0;
            char* out = static_cast<char*>(data);
            if (s->entry.read) {
                if (!s->entry.read(s->pos, out, n)) return fail(s, ZIP_ER_READ);
            } else {
                qint64 got = 0;
                // QFile::read may return fewer bytes than asked for, so it loops until all n have
                // arrived.
                while (got < n) {
                    const qint64 r = s->file.read(out + got, n - got);
                    if (r <= 0) return fail(s, ZIP_ER_READ);  // the file shrank or cannot be read
                    got += r;
                }
            }
            s->pos += n;
            // Example: size 1000 and pos 250 give 25. Progress is called only when the percentage
            // changes, and an empty entry reports 100.
            const int pct = s->entry.size > 0 ? static_cast<int>(s->pos * 100 / s->entry.size) : 100;
            if (pct != s->lastPercent) s->progress->position(pct, 100);
            s->lastPercent = pct;
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            s->file.close();
            return 0;
        case ZIP_SOURCE_STAT: {
            if (length < sizeof(zip_stat_t)) return fail(s, ZIP_ER_INVAL);
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = static_cast<zip_uint64_t>(s->entry.size);
            // Entries from a read function, or without a path, get the current time as their
            // modification time; files keep their own.
            const QDateTime when = s->entry.path.isEmpty() || s->entry.read ? QDateTime::currentDateTime()
                                                                             : QFileInfo(s->entry.path).lastModified();
            st->mtime = static_cast<time_t>(when.toSecsSinceEpoch());
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&s->error, data, length);
        case ZIP_SOURCE_FREE:
            zip_error_fini(&s->error);
            // The last command for this source. Deleting the state also closes any file still
            // open.
            delete s;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_READABLE;
        default:
            return fail(s, ZIP_ER_OPNOTSUPP);
        }
    } catch (...) {
        // Nothing may pass through libzip's C frames.
        return fail(s, ZIP_ER_READ);
    }
}

}  // namespace

// The unanchored wildcard counts only when its match starts at 0 and spans the whole name, so
// 'data*' matches 'DATA.DBF' (case is ignored) but not 'olddata.dbf'. An empty mask list matches
// nothing.
bool matchesMask(const QString& Name, const QStringList& Masks)
{
    for (const QString& m : Masks) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(m, QRegularExpression::UnanchoredWildcardConversion),
                                    QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = re.match(Name);
        if (match.hasMatch() && match.capturedStart() == 0 && match.capturedLength() == Name.size()) return true;
    }
    return false;
}

// Files come sorted by name and are taken mask by mask, so the result follows mask order first,
// and a file matched by several masks is listed once. Example: masks {'*.dbf', 'a*'} over a.dbf,
// a.txt and b.dbf give a.dbf, b.dbf, a.txt. Hidden and dot-named files are skipped, which keeps
// out any '.part' file.
QVector<Entry> matchingFiles(const QString& Folder, const QStringList& Masks)
{
    QVector<Entry> out;
    QStringList seen;
    const QFileInfoList files = QDir(Folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& mask : Masks) {
        for (const QFileInfo& f : files) {
            if (f.isHidden() || f.fileName().startsWith(QLatin1Char('.'))) continue;
            if (seen.contains(f.fileName())) continue;
            if (!matchesMask(f.fileName(), {mask})) continue;
            seen << f.fileName();
            Entry e;
            e.name = f.fileName();
            e.path = f.absoluteFilePath();
            e.size = f.size();
            out << e;
        }
    }
    return out;
}

namespace {

// The hidden name the archive is written under until it is whole.
QString partName(const QString& Archive)
{
    // Example: /data/save.zip is written as /data/.save.zip.part, in the same folder, so the later
    // rename stays within one folder.
    const QFileInfo f(Archive);
    return f.dir().filePath(QStringLiteral(".") + f.fileName() + QStringLiteral(".part"));
}

// The file libzip writes the archive into: written through sys's counted
// file operations, in large pieces (libzip writes a few KiB at a time and
// seeks back to complete each entry's header).
struct TargetState {
    QByteArray path;
    QString problem;  // why it could not be made, when that was the failure
    int fd = -1;
    qint64 pos = 0;     // where libzip writes next
    qint64 length = 0;  // of the file, buffered bytes included
    // File offset of buffer[0]; the buffer holds the bytes from bufferAt up to bufferAt plus its
    // size.
    qint64 bufferAt = 0;
    std::vector<char> buffer;
    zip_error_t error;

    bool flush()
    {
        // Writes the buffer at bufferAt, wherever libzip's position has moved since, and empties
        // it only when the whole write succeeded.
        if (buffer.empty()) return true;
        if (::lseek(fd, bufferAt, SEEK_SET) < 0 || !sys::writeAllBytes(fd, buffer.data(), static_cast<qint64>(buffer.size()))) return false;
        buffer.clear();
        return true;
    }
    void discard()
    {
        // Used on rollback, on removal, and on a free while the file is still open: the
        // half-written file is closed and unlinked.
        if (fd >= 0) ::close(fd);
        fd = -1;
        buffer.clear();
        ::unlink(path.constData());
    }
};

// Buffered bytes are written once they reach 1 MiB.
constexpr size_t kTargetBuffer = 1 << 20;

zip_int64_t targetFail(TargetState* t, int code)
{
    // errno is kept as the system part of the error, so libzip's error text can include it.
    zip_error_set(&t->error, code, errno);
    return -1;
}

zip_int64_t targetCallback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* t = static_cast<TargetState*>(userdata);
    switch (command) {
    case ZIP_SOURCE_BEGIN_WRITE:
        // Made new, never through a link planted under its name since the
        // stale one was removed.
        t->fd = sys::openOwnFile(QFile::decodeName(t->path), O_WRONLY | O_CREAT | O_EXCL);
        if (t->fd < 0) {
            t->problem = sys::ownFileProblem(QFile::decodeName(t->path), errno);
            return targetFail(t, ZIP_ER_OPEN);
        }
        // A fresh file: position, length and buffer start all go back to 0.
        t->pos = t->length = t->bufferAt = 0;
        return 0;
    case ZIP_SOURCE_WRITE: {
        const auto n = static_cast<qint64>(length);
        // Bytes extend the buffer only when they land right at its end. After a seek the buffer is
        // written out and a new one starts at pos. Example: 4096 bytes buffered from 0, a seek to
        // 30, then a 30-byte write: the 4096 bytes are flushed at 0 and the new buffer begins at
        // 30, while length stays 4096.
        if (t->buffer.empty() || t->bufferAt + static_cast<qint64>(t->buffer.size()) != t->pos) {
            if (!t->flush()) return targetFail(t, ZIP_ER_WRITE);
            t->bufferAt = t->pos;
        }
        const char* bytes = static_cast<const char*>(data);
        t->buffer.insert(t->buffer.end(), bytes, bytes + n);
        t->pos += n;
        t->length = std::max(t->length, t->pos);
        if (t->buffer.size() >= kTargetBuffer && !t->flush()) return targetFail(t, ZIP_ER_WRITE);
        return n;
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        // Offsets from the start, the current position or the end are resolved against pos and
        // length. length counts buffered bytes, so seeking from the end works before anything is
        // flushed. A negative result has already set the error.
        const zip_int64_t to = zip_source_seek_compute_offset(static_cast<zip_uint64_t>(t->pos), static_cast<zip_uint64_t>(t->length), data,
                                                              length, &t->error);
        if (to < 0) return -1;
        t->pos = to;
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return t->pos;
    case ZIP_SOURCE_COMMIT_WRITE: {
        // The file is complete only when both the last flush and the close succeed.
        const bool written = t->flush();
        const bool closed = ::close(t->fd) == 0;
        t->fd = -1;
        if (!written || !closed) return targetFail(t, ZIP_ER_WRITE);
        return 0;
    }
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
        t->discard();
        return 0;
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_READ:
        return 0;  // a new archive: nothing to read
    case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t)) return targetFail(t, ZIP_ER_INVAL);
        // An empty stat: the new target has nothing to read.
        zip_stat_init(static_cast<zip_stat_t*>(data));
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&t->error, data, length);
    case ZIP_SOURCE_FREE:
        // fd is still open here only when the write was neither committed nor rolled back; the
        // partial file is then removed.
        if (t->fd >= 0) t->discard();
        zip_error_fini(&t->error);
        delete t;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    default:
        return targetFail(t, ZIP_ER_OPNOTSUPP);
    }
}

void writeArchiveFile(const QString& Archive, const QString& Target, const QVector<Entry>& Entries, const ui::Progress& Progress)
{
    // The state passes to the source. libzip frees it through ZIP_SOURCE_FREE, so it is deleted
    // here only when the source could not be made.
    auto* target = new TargetState;
    target->path = QFile::encodeName(Target);
    zip_error_init(&target->error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_function_create(targetCallback, target, &error);
    if (!out) {
        zip_error_fini(&target->error);
        delete target;
    }
    // ZIP_TRUNCATE starts an empty archive. If the open fails, freeing the source also frees
    // target through its callback.
    zip_t* z = out ? zip_open_from_source(out, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    if (!z) {
        if (out) zip_source_free(out);
        const QString text = libzipText(&error);
        zip_error_fini(&error);
        throw Error(QStringLiteral("The archive %1 cannot be written (%2)").arg(Archive, text));
    }
    zip_error_fini(&error);
    Closer closer{z};
    for (const Entry& e : Entries) {
        // Each entry gets its own state. After zip_source_function succeeds libzip owns it; on a
        // failed zip_file_add, zip_source_free releases it through ZIP_SOURCE_FREE.
        auto* state = new SourceState;
        state->entry = e;
        state->progress = &Progress;
        zip_error_init(&state->error);
        zip_source_t* src = zip_source_function(z, sourceCallback, state);
        if (!src) {
            zip_error_fini(&state->error);
            delete state;
            throw Error(QStringLiteral("The archive %1 cannot be written (%2)").arg(Archive, archiveText(z)));
        }
        // Names are stored as UTF-8; with ZIP_FL_OVERWRITE, a later entry with the same name
        // replaces an earlier one.
        const zip_int64_t index = zip_file_add(z, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(src);
            throw Error(QStringLiteral("The archive %1 cannot be written (%2)").arg(Archive, archiveText(z)));
        }
        // Every entry is deflated at level 6.
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
        if (!e.comment.isEmpty()) {
            const QByteArray c = e.comment.toUtf8();
            zip_file_set_comment(z, static_cast<zip_uint64_t>(index), c.constData(), static_cast<zip_uint16_t>(c.size()), ZIP_FL_ENC_UTF_8);
        }
    }
    if (Entries.isEmpty()) {
        // libzip writes no file for an archive without entries.
        zip_discard(z);
        closer.z = nullptr;
        static const char eocd[22] = {'P', 'K', 5, 6};
        QString why;
        // Written to Target, the part name, so writeArchive still syncs and renames it like any
        // other archive.
        if (!sys::writeWholeFile(Target, QByteArray(eocd, sizeof eocd), &why))
            throw Error(QStringLiteral("The archive %1 cannot be written (%2)").arg(Archive, why));
        return;
    }
    // Files are read and compressed only now: zip_close runs sourceCallback for each entry, which
    // is when progress moves, and then targetCallback commits. When the part file could not be
    // created, the problem noted at BEGIN_WRITE is reported instead of libzip's text.
    if (zip_close(z) != 0) {
        const QString text = target->problem.isEmpty() ? archiveText(z) : target->problem;
        throw Error(QStringLiteral("The archive %1 cannot be written (%2)").arg(Archive, text));
    }
    closer.z = nullptr;
}

}  // namespace

// Removing a stale part file first lets the O_EXCL open in targetCallback succeed. On success it
// returns the number of entries given. named records whether the rename happened.
int writeArchive(const QString& Archive, const QVector<Entry>& Entries, const ui::Progress& Progress)
{
    const QString part = partName(Archive);
    QFile::remove(part);
    bool named = false;
    try {
        writeArchiveFile(Archive, part, Entries, Progress);
        // The archive reaches the disk before it takes its name, and its name
        // before the caller reports it made.
        QString why;
        if (!sys::syncFile(part, &why) || !(named = sys::renameFile(part, Archive, &why)) ||
            !sys::syncFolder(QFileInfo(Archive).absolutePath(), &why)) {
            throw Error(QStringLiteral("The archive %1 cannot be written (%2)").arg(Archive, why));
        }
    } catch (...) {
        QFile::remove(part);
        // A name whose folder could not be synced may not last: none is
        // better than one that may point at nothing.
        if (named) QFile::remove(Archive);
        throw;
    }
    return static_cast<int>(Entries.size());
}

// Reads every entry to its end, so libzip tests each CRC, and compares the bytes read with the
// size in the directory. The first bad name, unreadable entry or mismatch throws. Each result
// carries the byte count, the stored CRC and no comment.
QVector<ArchivedFile> checkArchive(const QString& Archive)
{
    zip_t* z = openForReading(Archive);
    Closer closer{z};
    QVector<ArchivedFile> out;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    std::vector<char> buf(static_cast<size_t>(kChunk));
    for (zip_int64_t i = 0; i < n; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const QString name = entryName(z, index);
        if (unsafeName(name))
            throw Error(QStringLiteral("The archive %1 holds an entry with a folder name (%2)").arg(Archive, name));
        zip_stat_t st;
        if (zip_stat_index(z, index, 0, &st) != 0)
            throw Error(QStringLiteral("The archive %1 is damaged (%2)").arg(Archive, archiveText(z)));
        zip_file_t* f = zip_fopen_index(z, index, 0);
        if (!f) throw Error(QStringLiteral("The archive %1 is damaged: %2 cannot be read (%3)").arg(Archive, name, archiveText(z)));
        qint64 total = 0;
        for (;;) {
            const zip_int64_t r = zip_fread(f, buf.data(), buf.size());
            if (r < 0) {
                const QString text = QString::fromUtf8(zip_file_strerror(f));
                zip_fclose(f);
                throw Error(QStringLiteral("The archive %1 is damaged: %2 cannot be read (%3)").arg(Archive, name, text));
            }
            if (r == 0) break;
            total += r;
        }
        const int closed = zip_fclose(f);
        // Data whose length differs from the directory's size, or a failed check at close, both
        // count as damage.
        if (closed != 0 || total != static_cast<qint64>(st.size)) {
            throw Error(QStringLiteral("The archive %1 is damaged: %2 cannot be read").arg(Archive, name));
        }
        out << ArchivedFile{name, total, st.crc, QString()};
    }
    return out;
}

// Reads only the directory (names, sizes, CRCs and comments as stored) and decompresses no data.
QVector<ArchivedFile> listArchive(const QString& Archive)
{
    zip_t* z = openForReading(Archive);
    Closer closer{z};
    QVector<ArchivedFile> out;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const QString name = entryName(z, index);
        if (unsafeName(name))
            throw Error(QStringLiteral("The archive %1 holds an entry with a folder name (%2)").arg(Archive, name));
        zip_stat_t st;
        if (zip_stat_index(z, index, 0, &st) != 0)
            throw Error(QStringLiteral("The archive %1 is damaged (%2)").arg(Archive, archiveText(z)));
        zip_uint32_t length = 0;
        const char* comment = zip_file_get_comment(z, index, &length, ZIP_FL_ENC_GUESS);
        out << ArchivedFile{name, static_cast<qint64>(st.size), st.crc,
                            comment ? QString::fromUtf8(comment, static_cast<qsizetype>(length)) : QString()};
    }
    return out;
}

// The declared size is checked against MaxSize before the buffer is allocated. Example: with
// MaxSize 65536, an entry declaring 70000 bytes throws before any data is read.
QByteArray readEntry(const QString& Archive, const QString& Name, qint64 MaxSize)
{
    zip_t* z = openForReading(Archive);
    Closer closer{z};
    const QByteArray name = Name.toUtf8();
    zip_stat_t st;
    if (zip_stat(z, name.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw Error(QStringLiteral("The archive %1 is damaged: %2 cannot be read").arg(Archive, Name));
    if (static_cast<qint64>(st.size) > MaxSize)
        throw Error(QStringLiteral("The archive %1 is damaged: %2 is too large").arg(Archive, Name));
    zip_file_t* f = zip_fopen(z, name.constData(), 0);
    if (!f) throw Error(QStringLiteral("The archive %1 is damaged: %2 cannot be read (%3)").arg(Archive, Name, archiveText(z)));
    QByteArray out(static_cast<qsizetype>(st.size), Qt::Uninitialized);
    qint64 total = 0;
    while (total < out.size()) {
        const zip_int64_t r = zip_fread(f, out.data() + total, static_cast<zip_uint64_t>(out.size() - total));
        // A short read leaves total below the size, which the check further down reports.
        if (r <= 0) break;
        total += r;
    }
    char extra = 0;
    // Read to the end so that the CRC is tested.
    const zip_int64_t more = total == out.size() ? zip_fread(f, &extra, 1) : -1;
    const int closed = zip_fclose(f);
    if (total != out.size() || more != 0 || closed != 0)
        throw Error(QStringLiteral("The archive %1 is damaged: %2 cannot be read").arg(Archive, Name));
    return out;
}

// Continues a CRC-32 from Crc (0 to start, as with zlib). zlib is fed at most 1 GiB per call
// because its length is a uInt. Example: 3 GiB of data take three calls, each seeded with the last
// result.
quint32 crc32(quint32 Crc, const char* Data, qint64 Length)
{
    uLong c = Crc;
    while (Length > 0) {
        const uInt n = static_cast<uInt>(std::min<qint64>(Length, 1 << 30));
        c = ::crc32(c, reinterpret_cast<const Bytef*>(Data), n);
        Data += n;
        Length -= n;
    }
    return static_cast<quint32>(c);
}

// Every name is checked before any file is written, so an archive holding one unsafe name extracts
// nothing. Only entries matching a mask are written, each under its own name in Folder, and the
// count of files written is returned. When Sha256 is given, each file's SHA-256 is stored as hex
// under its lower-cased name.
int extractArchive(const QString& Archive, const QString& Folder, const QStringList& Masks, const ui::Progress& Progress, bool Durable,
                   QHash<QString, QByteArray>* Sha256)
{
    zip_t* z = openForReading(Archive);
    Closer closer{z};
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const QString name = entryName(z, static_cast<zip_uint64_t>(i));
        if (unsafeName(name))
            throw Error(QStringLiteral("The archive %1 holds an entry with a folder name (%2)").arg(Archive, name));
    }
    int written = 0;
    std::vector<char> buf(static_cast<size_t>(kChunk));
    for (zip_int64_t i = 0; i < n; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const QString name = entryName(z, index);
        if (!matchesMask(name, Masks)) continue;
        const QString path = QDir(Folder).filePath(name);
        Progress.step(path);
        Progress.position(0, 100);
        zip_stat_t st;
        zip_stat_init(&st);
        // When the stat fails its flags stay empty, so the size bound below is skipped and
        // progress shows 100.
        zip_stat_index(z, index, 0, &st);
        zip_file_t* f = zip_fopen_index(z, index, 0);
        if (!f) throw Error(QStringLiteral("The archive %1 is damaged: %2 cannot be read (%3)").arg(Archive, name, archiveText(z)));
        // Without Durable, each file is created new with O_EXCL, so an existing file of that name
        // makes extraction throw.
        if (!Durable) {
            // Straight under its name, through the counted file operations;
            // never more than the size the archive declares.
            // Made new, never through a link planted under its name.
            const int fd = sys::openOwnFile(path, O_WRONLY | O_CREAT | O_EXCL);
            if (fd < 0) {
                const int err = errno;
                zip_fclose(f);
                throw Error(QStringLiteral("The file %1 cannot be written (%2)").arg(path, sys::ownFileProblem(path, err)));
            }
            qint64 total = 0;
            int lastPct = -1;
            QString fault;
            archive::Sha256 hash;
            for (;;) {
                const zip_int64_t r = zip_fread(f, buf.data(), buf.size());
                if (r < 0) {
                    fault = QStringLiteral("The archive %1 is damaged: %2 cannot be read (%3)").arg(Archive, name, QString::fromUtf8(zip_file_strerror(f)));
                    break;
                }
                if (r == 0) break;
                // The declared size bounds what is written: an entry that decompresses to more
                // stops before the excess reaches the file.
                if ((st.valid & ZIP_STAT_SIZE) && total + r > static_cast<qint64>(st.size)) {
                    fault = QStringLiteral("The archive %1 is damaged: %2 is longer than it says").arg(Archive, name);
                    break;
                }
                if (!sys::writeAllBytes(fd, buf.data(), r)) {
                    fault = QStringLiteral("The file %1 cannot be written (%2)").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
                    break;
                }
                if (Sha256) hash.addData(buf.data(), r);
                total += r;
                const int pct = st.size > 0 ? static_cast<int>(total * 100 / static_cast<qint64>(st.size)) : 100;
                if (pct != lastPct) Progress.position(pct, 100);
                lastPct = pct;
            }
            // Both closes always run; the first fault found is the one reported.
            const int closedZip = zip_fclose(f);
            const int closedFile = ::close(fd);
            if (fault.isEmpty() && closedZip != 0) fault = QStringLiteral("The archive %1 is damaged: %2 cannot be read").arg(Archive, name);
            if (fault.isEmpty() && closedFile != 0) fault = QStringLiteral("The file %1 cannot be written").arg(path);
            if (!fault.isEmpty()) throw Error(fault);
            if (Sha256) Sha256->insert(name.toLower(), hash.hexResult());
            ++written;
            continue;
        }
        // Replaced whole once written, never written through a link.
        sys::OwnFileReplacement out(path);
        if (!out.open()) {
            zip_fclose(f);
            throw Error(QStringLiteral("The file %1 cannot be written (%2)").arg(path, out.problem()));
        }
        qint64 total = 0;
        int lastPct = -1;
        archive::Sha256 hash;
        for (;;) {
            const zip_int64_t r = zip_fread(f, buf.data(), buf.size());
            if (r < 0) {
                const QString text = QString::fromUtf8(zip_file_strerror(f));
                zip_fclose(f);
                throw Error(QStringLiteral("The archive %1 is damaged: %2 cannot be read (%3)").arg(Archive, name, text));
            }
            if (r == 0) break;
            if (out.device().write(buf.data(), r) != r) {
                zip_fclose(f);
                throw Error(QStringLiteral("The file %1 cannot be written (%2)").arg(path, out.device().errorString()));
            }
            if (Sha256) hash.addData(buf.data(), r);
            total += r;
            const int pct = st.size > 0 ? static_cast<int>(total * 100 / static_cast<qint64>(st.size)) : 100;
            if (pct != lastPct) Progress.position(pct, 100);
            lastPct = pct;
        }
        // A failed CRC shows up at zip_fclose, before commit, so a damaged entry is never
        // committed.
        if (zip_fclose(f) != 0) throw Error(QStringLiteral("The archive %1 is damaged: %2 cannot be read").arg(Archive, name));
        if (!out.commit()) throw Error(QStringLiteral("The file %1 cannot be written (%2)").arg(path, out.problem()));
        if (Sha256) Sha256->insert(name.toLower(), hash.hexResult());
        ++written;
    }
    return written;
}

Sha256::Sha256() : ctx_(EVP_MD_CTX_new())
{
    // If the context cannot be made or set up, it is freed and the constructor throws, so the
    // destructor never runs for a failed object.
    if (!ctx_ || EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx_), EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_));
        throw Error(QStringLiteral("The SHA-256 of the files cannot be taken"));
    }
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_));
}

void Sha256::addData(const char* Data, qint64 Length)
{
    // A zero or negative length adds nothing.
    if (Length > 0 && EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), Data, static_cast<size_t>(Length)) != 1) {
        throw Error(QStringLiteral("The SHA-256 of the files cannot be taken"));
    }
}

QByteArray Sha256::hexResult()
{
    auto* ctx = static_cast<EVP_MD_CTX*>(ctx_);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // Finishing re-initialises the context for a fresh SHA-256, so the same object can take the
    // next data straight away.
    if (EVP_DigestFinal_ex(ctx, md, &n) != 1 || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1) {
        throw Error(QStringLiteral("The SHA-256 of the files cannot be taken"));
    }
    return QByteArray(reinterpret_cast<const char*>(md), static_cast<qsizetype>(n)).toHex();
}

// A one-shot digest of a byte array, as lower-case hex: 64 characters.
QByteArray Sha256::hexOf(const QByteArray& Bytes)
{
    Sha256 h;
    h.addData(Bytes.constData(), Bytes.size());
    return h.hexResult();
}

}  // namespace archive
