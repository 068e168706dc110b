#include "platform/db/workstations.h"

#include "platform/db/database.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace db {

namespace {

const char* const kRecords = "/.workstations";
const char* const kSuffix = ".ws";

struct Held {
    int count = 0;
    int fd = -1;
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

// Made under a temporary name, locked, and only then given its name, so
// that nobody sees a record its program does not hold yet. -1 when the
// folder takes no record.
int makeRecord(const QString& Folder, QString* Path)
{
    if (!QDir().mkpath(Folder + QLatin1String(kRecords))) return -1;
    const QString base = recordBase(Folder);
    const QByteArray temp = QFile::encodeName(base + QStringLiteral(".tmp"));
    const QByteArray final = QFile::encodeName(base + QLatin1String(kSuffix));
    const int fd = ::open(temp.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    const QByteArray content = Session::workstationName().toUtf8() + '\n';
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::write(fd, content.constData(), content.size()) != content.size() ||
        ::rename(temp.constData(), final.constData()) != 0) {
        ::unlink(temp.constData());
        ::close(fd);
        return -1;
    }
    *Path = base + QLatin1String(kSuffix);
    return fd;
}

}  // namespace

WorkstationRecord::WorkstationRecord(const QString& Folder) : folder_(canonicalFolder(Folder))
{
    QMutexLocker lock(&heldMutex());
    Held& h = held()[folder_];
    if (h.count++ > 0) return;
    h.fd = makeRecord(folder_, &h.path);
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
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            // Nobody holds it: left by a program that ended without its
            // clean-up.
            ::unlink(name.constData());
        } else {
            QByteArray content(256, '\0');
            const ssize_t n = ::pread(fd, content.data(), content.size(), 0);
            content.truncate(n > 0 ? static_cast<int>(n) : 0);
            QString who = QString::fromUtf8(content).section(QLatin1Char('\n'), 0, 0).trimmed();
            if (who.isEmpty()) who = QStringLiteral("(unknown)");
            if (!names.contains(who)) names << who;
        }
        ::close(fd);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace db
