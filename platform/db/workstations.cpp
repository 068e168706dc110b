#include "platform/db/workstations.h"

#include "platform/db/database.h"
#include "platform/db/folderswap.h"
#include "platform/sys/ownfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

const char* const kRecords = "/.workstations";
const char* const kSuffix = ".ws";

struct Held {
    int count = 0;
    int fd = -1;
    int presence = -1;  // the records' folder, held with a shared lock
    QString path;
};

QMutex& heldMutex()
{
    static QMutex m;
    return m;
}

// This program's records, by canonical folder.
QHash<QString, Held>& held()
{
    static QHash<QString, Held> h;
    return h;
}

// What a record says: the workstation and the user the program runs as.
QString recordLabel(const QByteArray& Content)
{
    const QStringList lines = QString::fromUtf8(Content).split(QLatin1Char('\n'));
    QString who = lines.value(0).trimmed();
    if (who.isEmpty()) who = QStringLiteral("(unknown)");
    const QString user = lines.value(1).trimmed();
    return user.isEmpty() ? who : who + QStringLiteral(" (user ") + user + QLatin1Char(')');
}

std::mutex& sinkMutex()
{
    static std::mutex m;
    return m;
}
std::function<void(const QString&)>& sink()
{
    static std::function<void(const QString&)> s;
    return s;
}
// The folders whose failure was told already: told once a run.
QSet<QString>& told()
{
    static QSet<QString> t;
    return t;
}

void tell(const QString& Folder, const QString& Problem, bool Present)
{
    std::function<void(const QString&)> s;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        if (told().contains(Folder)) return;
        told().insert(Folder);
        s = sink();
    }
    const QString text = QStringLiteral("This program cannot record that it has the company folder %1 open (%2). %3")
                             .arg(Folder, Problem,
                                  Present ? QStringLiteral("A restore or a reset on another workstation will know that the company is open, "
                                                           "but not where.")
                                          : QStringLiteral("A restore or a reset on another workstation will not know of it."));
    if (s) {
        s(text);
    } else {
        qWarning("%s", qPrintable(text));
    }
}

// One name per program and host: a program that opens the folder again
// makes the same record, and one whose process number a crashed program had
// replaces that program's leftover.
QString recordBase(const QString& Folder)
{
    QString host = Session::workstationName();
    for (QChar& c : host) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_')) c = QLatin1Char('_');
    }
    return Folder + QLatin1String(kRecords) + QLatin1Char('/') + host + QLatin1Char('-') + QString::number(::getpid());
}

// The records' folder, made when missing; a link or a file in its place is
// refused (records written through it would land elsewhere).
bool recordsFolder(const QString& Folder, QString* Problem)
{
    // 0777 less the umask: the users of a group folder all keep records.
    return sys::makeOwnFolder(Folder + QLatin1String(kRecords), Problem);
}

// Made under a temporary name, locked, and only then given its name, so
// that nobody sees a record its program does not hold yet. -1 when the
// folder takes no record, with the reason in Problem.
int makeRecord(const QString& Folder, QString* Path, QString* Problem)
{
    if (!recordsFolder(Folder, Problem)) return -1;
    const QString base = recordBase(Folder);
    const QString tempPath = base + QStringLiteral(".tmp");
    const QByteArray temp = QFile::encodeName(tempPath);
    const QByteArray final = QFile::encodeName(base + QLatin1String(kSuffix));
    int fd = sys::openOwnFile(tempPath, O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0 && errno == EEXIST) {
        // Left by a crashed program of the same process number.
        ::unlink(temp.constData());
        fd = sys::openOwnFile(tempPath, O_RDWR | O_CREAT | O_EXCL);
    }
    if (fd < 0) {
        *Problem = sys::ownFileProblem(tempPath, errno);
        return -1;
    }
    const QByteArray content = Session::workstationName().toUtf8() + '\n' + sys::userName().toUtf8() + '\n';
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::write(fd, content.constData(), content.size()) != content.size() ||
        ::rename(temp.constData(), final.constData()) != 0) {
        *Problem = sys::ownFileProblem(tempPath, errno);
        ::unlink(temp.constData());
        ::close(fd);
        return -1;
    }
    *Path = base + QLatin1String(kSuffix);
    return fd;
}

// Every program with the folder open also holds a shared lock on the
// records' folder itself. Taking it needs no right to write (a user whose
// umask keeps the others out of the files it makes, or a folder made by
// such a user, still leaves the records' folder readable), so a program
// that could make no record is still seen, if not by name. -1 where the
// folder cannot be read or locked (a network file system that locks only
// plain files): the records alone tell then.
int holdPresence(const QString& Folder)
{
    const int fd = ::open(QFile::encodeName(Folder + QLatin1String(kRecords)).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    // Another program's test below holds the folder for a moment.
    QElapsedTimer waited;
    waited.start();
    while (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() >= 5000) {
            ::close(fd);
            return -1;
        }
        QThread::msleep(1);
    }
    return fd;
}

// Whether a program other than this one holds the records' folder: this
// program's own lock is let go for the test (a lock of one open file may not
// be taken alongside another's) and taken again after. Two tests at once
// could each miss the other, so they take turns under the folder's swap
// lock, which nobody holds for long outside a restore's own run.
bool presentElsewhere(const QString& Folder)
{
    SwapLock turn(Folder, 10000);
    if (!turn.locked()) return false;
    const int fd = ::open(QFile::encodeName(Folder + QLatin1String(kRecords)).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    QMutexLocker lock(&heldMutex());
    // This program's own lock, when it is on the folder that stands there now.
    int own = held().value(Folder).presence;
    struct stat mine {}, there {};
    if (own >= 0 && (::fstat(own, &mine) != 0 || ::fstat(fd, &there) != 0 || mine.st_dev != there.st_dev || mine.st_ino != there.st_ino)) own = -1;
    if (own >= 0) ::flock(own, LOCK_UN);
    const bool present = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    if (own >= 0) {
        while (::flock(own, LOCK_SH) != 0 && errno == EINTR) {
        }
    }
    return present;
}

}  // namespace

void setRecordProblemSink(std::function<void(const QString&)> Sink)
{
    std::lock_guard<std::mutex> lock(sinkMutex());
    sink() = std::move(Sink);
}

WorkstationRecord::WorkstationRecord(const QString& Folder) : folder_(canonicalFolder(Folder))
{
    QMutexLocker lock(&heldMutex());
    Held& h = held()[folder_];
    if (h.count++ > 0) return;
    QString problem;
    h.fd = makeRecord(folder_, &h.path, &problem);
    h.presence = holdPresence(folder_);
    if (h.fd < 0) tell(folder_, problem, h.presence >= 0);
}

WorkstationRecord::~WorkstationRecord()
{
    QMutexLocker lock(&heldMutex());
    auto it = held().find(folder_);
    if (it == held().end() || --it->count > 0) return;
    if (it->fd >= 0) {
        ::unlink(QFile::encodeName(it->path).constData());
        ::close(it->fd);
    }
    if (it->presence >= 0) ::close(it->presence);
    held().erase(it);
}

QStringList otherWorkstations(const QString& Folder)
{
    const QString folder = canonicalFolder(Folder);
    QString own;
    {
        QMutexLocker lock(&heldMutex());
        own = held().value(folder).path;
    }
    const QDir records(folder + QLatin1String(kRecords));
    QStringList names;
    const QStringList files = records.entryList({QLatin1Char('*') + QLatin1String(kSuffix)}, QDir::Files | QDir::Hidden);
    for (const QString& file : files) {
        const QString path = records.filePath(file);
        if (path == own) continue;
        const QByteArray name = QFile::encodeName(path);
        // A link or a pipe planted among the records is no record.
        const int fd = sys::openOwnFile(path, O_RDONLY);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            // Nobody holds it: left by a program that ended without its
            // clean-up.
            ::unlink(name.constData());
        } else {
            QByteArray content(256, '\0');
            const ssize_t n = ::pread(fd, content.data(), content.size(), 0);
            content.truncate(n > 0 ? static_cast<int>(n) : 0);
            const QString who = recordLabel(content);
            if (!names.contains(who)) names << who;
        }
        ::close(fd);
    }
    std::sort(names.begin(), names.end());
    // A program that holds the folder without a record of its own.
    if (names.isEmpty() && presentElsewhere(folder)) names << unrecordedWorkstation();
    return names;
}

QString unrecordedWorkstation()
{
    return QStringLiteral("(unknown: its user cannot write in the folder's .workstations)");
}

}  // namespace db
