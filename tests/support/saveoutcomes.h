#pragma once
// Each way a save can end, forced on a company folder: another workstation
// holding the write lock, another workstation's maintenance mark, an engine
// failure on a table the save writes; and the diagnostics log that gets the
// failures.

#include "platform/crash/crash.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "services/saveoutcome.h"

#include <sqlite3.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace testsupport {

// Another workstation in the middle of a save: its write transaction is open
// until this goes. Mine waits only a moment for it.
class HeldWriteLock {
public:
    HeldWriteLock(const QString& Folder, db::Database& Mine) : other_(QString(), Folder), mine_(Mine)
    {
        other_.setPrivate(true);
        mine_.setBusyTimeout(50);
        tx_ = std::make_unique<db::Transaction>(other_);
    }
    ~HeldWriteLock()
    {
        tx_.reset();
        mine_.setBusyTimeout(10000);
    }

private:
    db::Database other_;
    db::Database& mine_;
    std::unique_ptr<db::Transaction> tx_;
};

// Another workstation's maintenance mark on the folder: the file it writes,
// locked as it keeps it.
class ForeignMaintenanceMark {
public:
    explicit ForeignMaintenanceMark(const QString& Folder)
    {
        path_ = Folder + QStringLiteral("/maintain.lck");
        fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) throw std::runtime_error("cannot hold the mark");
        const QByteArray content = "The ledger rebuild\nACCOUNTS-2\n";
        if (::write(fd_, content.constData(), content.size()) != content.size())
            throw std::runtime_error("cannot write the mark");
    }
    ~ForeignMaintenanceMark()
    {
        ::close(fd_);
        ::unlink(QFile::encodeName(path_).constData());
    }
    static QString refusal()
    {
        return QStringLiteral(
            "The company is under maintenance: The ledger rebuild is running on workstation "
            "ACCOUNTS-2. Please try again when it has finished.");
    }

private:
    int fd_ = -1;
    QString path_;
};

// An engine failure on every write of Table (Event: "insert", "update" or
// "delete") of the connection of "MyData", until Clear.
inline void injectWriteFailure(const QString& Table, const QString& Event = QStringLiteral("insert"))
{
    db::connectionFor(QStringLiteral("MyData"))
        ->exec(QStringLiteral("create temp trigger injected_%1_%2 before %2 on %1 begin "
                              "select raise(abort, 'injected engine failure'); end")
                   .arg(Table, Event));
}
inline void clearWriteFailure(const QString& Table, const QString& Event = QStringLiteral("insert"))
{
    db::connectionFor(QStringLiteral("MyData"))
        ->exec(QStringLiteral("drop trigger if exists temp.injected_%1_%2").arg(Table, Event));
}

// The diagnostics log of the folder while this lives (the crash report file
// is set to the folder's), its entries counted.
class DiagnosticsLog {
public:
    explicit DiagnosticsLog(const QString& Folder) { crash::setCompanyFolder(Folder); }
    ~DiagnosticsLog() { crash::setReportFile(QString()); }
    QString text() const
    {
        QFile f(crash::diagnosticsFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    int entries() const { return static_cast<int>(text().count(QStringLiteral("==== failure caught"))); }
};

// A way a save is stopped from outside it: what the save then says.
struct SaveStop {
    const char* name;
    SaveOutcome outcome;
    QString message;  // a part of the save's message
};
inline const std::vector<SaveStop>& saveStops()
{
    static const std::vector<SaveStop> stops = {
        {"locked", SaveOutcome::Locked,
         QStringLiteral("The table you are trying to access is currently locked. Please retry at a later time.")},
        {"maintenance", SaveOutcome::Maintenance, ForeignMaintenanceMark::refusal()},
        {"failed", SaveOutcome::Failed, QStringLiteral("injected engine failure")},
    };
    return stops;
}

// Stops the saves made while it lives as Stop says: another workstation's
// write lock, its maintenance mark, or an engine failure on each of Events
// ("insert", "update", "delete") of FailTable.
class StoppedSaves {
public:
    StoppedSaves(const SaveStop& Stop, const QString& Folder, db::Database& Mine, const QString& FailTable,
                 const QStringList& Events = {QStringLiteral("insert")})
        : table_(FailTable), events_(Events)
    {
        if (Stop.outcome == SaveOutcome::Locked) lock_.emplace(Folder, Mine);
        if (Stop.outcome == SaveOutcome::Maintenance) mark_.emplace(Folder);
        if (Stop.outcome != SaveOutcome::Failed) events_.clear();
        for (const QString& e : events_) injectWriteFailure(table_, e);
    }
    ~StoppedSaves()
    {
        for (const QString& e : events_) clearWriteFailure(table_, e);
    }

private:
    QString table_;
    QStringList events_;
    std::optional<HeldWriteLock> lock_;
    std::optional<ForeignMaintenanceMark> mark_;
};

// The commits of the connection of "MyData" fail while this lives, as a
// commit the disk refuses does: the engine rolls the work back and says why.
class FailingCommits {
public:
    FailingCommits() : conn_(db::connectionFor(QStringLiteral("MyData")))
    {
        sqlite3_commit_hook(
            conn_->handle(), [](void*) { return 1; }, nullptr);
    }
    ~FailingCommits() { sqlite3_commit_hook(conn_->handle(), nullptr, nullptr); }
    FailingCommits(const FailingCommits&) = delete;
    FailingCommits& operator=(const FailingCommits&) = delete;

private:
    std::shared_ptr<db::Connection> conn_;
};

// A save of a window that fails from outside it, and the box the window
// says it with: another workstation's write lock (a warning), an engine
// failure on a table the save writes or a commit the engine refuses (the
// window's FailureKind of box, the failure logged). Each box says the
// window's failure text and, on a second line, why.
struct SaveFailure {
    const char* name;
    ui::MessageKind kind;
    QString message;  // the box's text
    bool logged;      // written to the diagnostics log
};
inline std::vector<SaveFailure> saveFailures(const QString& FailureText, ui::MessageKind FailureKind)
{
    const QString first = FailureText + QLatin1Char('\n');
    return {
        {"lock held", ui::MessageKind::Warning,
         first + QStringLiteral("The table you are trying to access is currently locked. Please retry at a later time."),
         false},
        {"engine error", FailureKind, first + QStringLiteral("injected engine failure"), true},
        {"commit refused", FailureKind, first + QStringLiteral("constraint failed"), true},
    };
}

// Fails the saves made while it lives as Failure says (the engine error on
// inserts into FailTable).
class FailedSaves {
public:
    FailedSaves(const SaveFailure& Failure, const QString& Folder, db::Database& Mine, const QString& FailTable)
        : table_(FailTable)
    {
        const QString name = QString::fromLatin1(Failure.name);
        if (name == QLatin1String("lock held")) lock_.emplace(Folder, Mine);
        if (name == QLatin1String("commit refused")) commits_.emplace();
        if (name == QLatin1String("engine error"))
            injectWriteFailure(table_);
        else
            table_.clear();
    }
    ~FailedSaves()
    {
        if (!table_.isEmpty()) clearWriteFailure(table_);
    }

private:
    QString table_;
    std::optional<HeldWriteLock> lock_;
    std::optional<FailingCommits> commits_;
};

}  // namespace testsupport
