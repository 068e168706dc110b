/*
 * Verifies and sets up company folders. VerifyCompanyFolder points "MyData" at the folder for its
 * upgrade and table-opening steps, and a guard points it back. SetUpCompanyFolder points
 * "MyTempData" at the target, then either verifies it or copies the source folder's files into it.
 * It reports progress through the caller's callbacks and the company list's hooks. Scope guards
 * restore the working folder, "MyData"'s folder and the window's state on every exit, an exception
 * included.
 */
#include "services/companyfolder.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/utils.h"
#include "database/createcompanytables.h"
#include "database/createreferencetables.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/schema.h"
#include "platform/ui/prompter.h"
#include "platform/ui/windowkit.h"
#include "services/opentables.h"
#include "services/companydata.h"
#include "services/tablerepair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kData = QStringLiteral("MyData");
const QString kTempData = QStringLiteral("MyTempData");

// The company list's status and gauge follow VerifyCompanyFolder only in this mode.
bool verifying()
{
    return Settings[slot::ModeWord].toString() == QLatin1String("verifycompany");
}

void listStatus(const QString& text)
{
    if (CompanyListStatusHook) CompanyListStatusHook(text);
}

void listGauge(int percent)
{
    if (CompanyListGaugeHook) CompanyListGaugeHook(percent);
}

db::Database& database(const QString& name)
{
    db::Database* d = db::Database::find(name);
    if (!d) throw db::Error(db::ErrEngine, QStringLiteral("No database is named \"%1\"").arg(name));
    return *d;
}

QString joined(const QString& dir, const QString& name)
{
    return QDir(dir).filePath(name);
}

bool sameFolder(const QString& a, const QString& b)
{
    return db::canonicalFolder(a) == db::canonicalFolder(b);
}

// Points a database at another folder for the life of the guard.
class Repointed {
public:
    Repointed(db::Database& d, const QString& folder) : d_(d), old_(d.directory())
    {
        d_.disconnect();
        d_.setDirectory(folder);
    }
    ~Repointed()
    {
        // Disconnects before restoring the folder, as the constructor did before changing it, so
        // no connection stays on the other folder. Errors are swallowed so that an exception
        // already unwinding is not replaced.
        try {
            d_.disconnect();
            d_.setDirectory(old_);
        } catch (...) {
        }
    }

private:
    db::Database& d_;
    QString old_;
};

// The process's working folder for the life of the guard.
class WorkingFolder {
public:
    WorkingFolder() : old_(QDir::currentPath()) {}
    ~WorkingFolder() { QDir::setCurrent(old_); }

private:
    QString old_;
};

void positionCompanyList(int coRecNo)
{
    // Does nothing when the list query is absent or closed; otherwise moves it onto the company's
    // row.
    if (!dtaQry3 || !dtaQry3->qryColist.active()) return;
    dtaQry3->qryColist.locate(QStringLiteral("record"), coRecNo);
}

// The first free name TargetDir + ".o01" ... ".o10"; the tenth when all are
// taken (the move there then fails).
QString asideName(const QString& target)
{
    // Example: target "co" tries "co.o01", "co.o02" and so on, stopping at the first name that
    // does not exist. When all ten exist, the name stays "co.o10".
    QString name;
    for (int i = 1; i <= 10; ++i) {
        name = target + QStringLiteral(".o") + QString::number(i).rightJustified(2, QLatin1Char('0'));
        if (!QFileInfo::exists(name)) break;
    }
    return name;
}

// Copies a file keeping its dates; false when the copy could not be made.
bool copyFile(const QString& from, const QString& to)
{
    if (!QFile::copy(from, to)) return false;
    QFile target(to);
    const QFileInfo source(from);
    // If the target cannot be opened to set its date, the copy still counts as made.
    if (target.open(QIODevice::ReadWrite)) {
        target.setFileTime(source.lastModified(), QFileDevice::FileModificationTime);
        target.close();
    }
    return true;
}

QStringList filesOf(const QString& dir, const QString& mask)
{
    // Hidden and system files are included, and the names come sorted case-insensitively.
    return QDir(dir).entryList({mask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
}

bool isScratchName(const QString& name)
{
    // Matches any name starting with "nc" in either case.
    return name.startsWith(QLatin1String("nc"), Qt::CaseInsensitive);
}

// The workstations' scratch tables live in the folder's table file, which
// the copy takes whole: they are dropped from the copy.
void dropScratchTables(const QString& folder)
{
    // An unnamed database on the copied folder, so the drops touch only the copy.
    db::Database copy(QString(), folder);
    copy.setPrivate(true);
    for (const QString& t : db::tableNames(copy)) {
        if (isScratchName(t)) db::dropTable(copy, t);
    }
}

}  // namespace

bool VerifyCompanyFolder(db::Database& Database)
{
    const QString folder = Database.directory();
    const bool verify = verifying();
    {
        // The module catalogue copy is made again from the program's.
        db::Query drop(folder);
        drop.sql().add(QStringLiteral("drop table if exists mdaccess"));
        drop.execSql();
    }
    if (verify) listStatus(QStringLiteral("Checking For Missing Tables..."));
    // Missing tables are created in the folder itself before "MyData" is repointed.
    CreateCompanyTables(folder);
    CreateReferenceTables(folder);
    if (verify) listGauge(40);

    {
        Repointed data(database(kData), folder);
        const QString marker = joined(folder, VersionFileName);
        QString version;
        LoadLineFile(marker, version);
        // The marker is written only after CheckTableIntegrity returns. An upgrade that throws
        // therefore leaves the marker unwritten, and the upgrade runs again next time.
        if (!QFileInfo::exists(marker) || version != ProgramVersion) {
            CheckTableIntegrity(true, false, true);
            SaveLineFile(marker, ProgramVersion);
        }
        if (verify) {
            listGauge(55);
            listStatus(QStringLiteral("Test Opening Tables..."));
        }
        // Every table once: their default rows are written.
        OpenTables(QStringLiteral("all"), true, false);
        OpenTables(QStringLiteral("all"), false, false);
        if (verify) listGauge(65);
    }
    // Disconnected so the verified folder's tables are not left held.
    Database.disconnect();
    return true;
}

bool SetUpCompanyFolder(int CoRecNo, const CompanyFolderUi& Ui, bool ShowMessages, bool Repaint,
                        const QString& SourceDir, const QString& TargetDir, int ModuleCode, QString* NotDurable)
{
    // Cleared first, so a refused or failed set-up leaves no earlier note behind.
    if (NotDurable) NotDurable->clear();
    const auto status = [&](const QString& text) {
        if (Ui.status) Ui.status(text);
    };
    const auto gauge = [&](int percent) {
        if (Ui.gauge) Ui.gauge(percent);
    };
    // Runs on every return and on an exception. It clears status and gauge, enables the window,
    // repaints when asked and drops the busy cursor.
    struct Finish {
        const CompanyFolderUi& ui;
        bool repaint;
        ~Finish()
        {
            if (ui.status) ui.status(QString());
            if (ui.gauge) ui.gauge(0);
            if (ui.enable) ui.enable(true);
            if (repaint && ui.repaint) ui.repaint();
            ui::windowKit().setBusyCursor(false);
        }
    } finish{Ui, Repaint};
    ui::windowKit().setBusyCursor(true);
    if (Ui.enable) Ui.enable(false);

    const bool copy = ModuleCode == CompanyCopyModule;
    const bool add = ModuleCode == CompanyAddModule;
    const bool verify = ModuleCode == CompanyVerifyModule;

    // Folders are compared in canonical form, so another spelling of the current company folder is
    // still refused. Every action is refused here; only add, copy and verify warn.
    if (sameFolder(database(kData).directory(), TargetDir)) {
        if (ShowMessages && (add || copy || verify)) {
            ui::showWarning((verify ? QStringLiteral("Verification") : QStringLiteral("Addition")) +
                            QStringLiteral(" cannot be carried out if you are in the same directory to ") +
                            (verify ? QStringLiteral("verify") : QStringLiteral("add")));
        }
        return false;
    }

    // Every later QDir::setCurrent is undone when the function leaves.
    WorkingFolder working;
    // The tables, their default rows and the company list are committed step
    // by step: a step stored but not yet synced is done, and is not undone
    // (nor the folder removed) for it.
    db::DeferredDurability durability;
    status(QStringLiteral("Checking Directory..."));
    gauge(10);
    bool created = true;
    // created takes the rename's result, so a folder that cannot be moved aside stops the copy
    // before anything is written.
    if (copy && QFileInfo::exists(TargetDir)) {
        // An existing folder is kept under another name, never mixed with
        // the copy.
        created = QDir().rename(TargetDir, asideName(TargetDir));
    }
    // Also reached after a successful rename, since the target name is then free.
    if (created && !QFileInfo::exists(TargetDir)) {
        status(QStringLiteral("Creating Directory..."));
        gauge(15);
        created = QDir().mkdir(TargetDir);
    }
    if (!created) {
        if (ShowMessages) ui::showWarning(QStringLiteral("Unable to create directory"));
        return false;
    }

    gauge(25);
    // Disconnected before being repointed. It stays pointing at TargetDir afterwards.
    database(kTempData).disconnect();
    database(kTempData).setDirectory(TargetDir);
    status(QStringLiteral("Checking Tables..."));
    // Relative names now resolve in the source folder.
    if (copy) QDir::setCurrent(SourceDir);

    const QStringList lists = {QStringLiteral("prefer"), QStringLiteral("colist"), QStringLiteral("conames")};
    if (!copy) {
        OpenQueryList(lists, false);
        VerifyCompanyFolder(database(kTempData));
        OpenQueryList(lists, true);
        positionCompanyList(CoRecNo);
        gauge(80);
    }
    if (add || verify) {
        status(QStringLiteral("Checking Reports..."));
        const QString current = QDir::currentPath();
        // Templates come from the process's current folder, which add and verify do not change. A
        // template TargetDir already has is never overwritten.
        for (const QString& f : filesOf(current, QStringLiteral("*.rtm"))) {
            const QString to = joined(TargetDir, f);
            if (!QFileInfo::exists(to)) copyFile(joined(current, f), to);  // a failed copy is passed over
        }
    }
    bool copied = true;
    if (copy) {
        QDir::setCurrent(DataDir);
        OpenTables(QStringLiteral("all"), false, false);
        OpenQueryList({QStringLiteral("cosele")}, false);
        QDir::setCurrent(SourceDir);
        const QStringList masks = {QStringLiteral("*.dat"), QStringLiteral("*.idx"), QStringLiteral("*.blb"),
                                   QStringLiteral("*.rtm"), QStringLiteral("*.jpg"), QStringLiteral("*.png")};
        // copied turns false at the first file that fails, which ends both loops. The gauge moves
        // ten per mask, starting at 65.
        for (int i = 0; i < masks.size() && copied; ++i) {
            gauge((i + 1) * 10 + 55);
            for (const QString& f : filesOf(SourceDir, masks.at(i))) {
                const QString to = joined(TargetDir, f);
                // Scratch tables are never copied, and a file the target already holds is left as
                // it is.
                if (isScratchName(f) || QFileInfo::exists(to)) continue;
                status(QStringLiteral("Copying ") + f.toUpper() + QStringLiteral(" ..."));
                if (!copyFile(joined(SourceDir, f), to)) {
                    ui::showError(QStringLiteral("File ") + to + QStringLiteral(" could not be created"));
                    copied = false;
                    break;
                }
            }
        }
        // Only a complete copy that includes a table file has its scratch tables dropped.
        if (copied && QFileInfo::exists(joined(TargetDir, QStringLiteral("tables.dat")))) {
            dropScratchTables(TargetDir);
        }
        QDir::setCurrent(DataDir);
        OpenQueryList(lists, true);
        OpenQueryList({QStringLiteral("cosele")}, true);
        positionCompanyList(CoRecNo);
    }

    gauge(100);
    status(QStringLiteral("Completed"));
    if (Ui.enable) Ui.enable(true);
    // Only a copy can fail past this point; add and verify return true once the folder exists.
    const bool ok = copied;
    // Taken before the end message so that any unsynced commits can be named in it.
    const QString note = durability.finish();
    if (NotDurable) *NotDurable = note;
    if (ShowMessages) {
        const QString action =
            copy ? QStringLiteral("copying") : (add ? QStringLiteral("addition") : QStringLiteral("verification"));
        const QString text = QStringLiteral("File ") + action + QLatin1Char(' ') +
                             (ok ? QStringLiteral("completed successfully") : QStringLiteral("did not complete"));
        if (note.isEmpty()) {
            ui::showInformation(text);
        } else {
            ui::showWarning(db::savedMessage(note, text));
        }
    }
    // Only a failed copy with a real company entry is undone. The entry is removed from the open
    // list and from the program folder's colist.dat, then the target folder is deleted.
    if (copy && !ok && CoRecNo > 0) {
        // The failed copy leaves no company entry and no half-filled folder.
        if (dtaQry3 && dtaQry3->qryColist.active() &&
            dtaQry3->qryColist.locate(QStringLiteral("record"), CoRecNo)) {
            dtaQry3->qryColist.deleteRecord();
        }
        cdata::execute(
            QStringLiteral("delete from \"") + ProgramDir + QStringLiteral("/colist.dat\" where record=:nRecord"),
            {{QStringLiteral("nRecord"), CoRecNo}});
        DeleteDirTree(TargetDir);
        db::Session::reopenFolder(TargetDir);
    }
    // Cleared after both success and failure; the early refusals do not reach here.
    listStatus(QString());
    return ok;
}
