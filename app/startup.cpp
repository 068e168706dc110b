#include "app/startup.h"

#include "app/repcon.h"
#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "core/utils.h"
#include "database/createcompanytables.h"
#include "database/createprogramfoldertables.h"
#include "database/createreferencetables.h"
#include "database/tablecreation.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/folderswap.h"
#include "platform/db/scriptrun.h"
#include "platform/db/statementjournal.h"
#include "platform/db/workstations.h"
#include "platform/sys/workstation.h"
#include "platform/ui/prompter.h"
#include "services/formats.h"
#include "services/opentables.h"
#include "services/scratchtables.h"
#include "services/tablerepair.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <unistd.h>

namespace {

void status(const StartupUi& ui, const QString& text)
{
    if (ui.splashStatus) ui.splashStatus(text);
}

void busy(const StartupUi& ui, bool on)
{
    if (ui.busyCursor) ui.busyCursor(on);
}

}  // namespace

bool DeveloperMarkerIn(const QString& Folder)
{
    return QFileInfo::exists(QDir(Folder).filePath(DeveloperMarkerFile));
}

StartupResult ProgramStartup(const QStringList& Arguments, const QString& ProgramFolder, const StartupUi& Ui)
{
    StartupResult result;

    // 1-3. Version, folders and the date and time formats. Dates are
    // formatted by the program's own routines with these texts, so the
    // desktop's regional settings never change them while the program runs.
    ProgramVersion = QStringLiteral("2023.1.03");
    ProgramDir = QDir::cleanPath(ProgramFolder);
    DataDir = QDir::currentPath();
    ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    ShortTimeFormat = QStringLiteral("hh:mm");
    DateSeparator = QLatin1Char('/');

    // A restore that a crash interrupted is finished before anything of the
    // folder is read (its version file and settings are among the files
    // swapped). When it cannot be, opening the tables reports why.
    try {
        db::finishInterruptedSwap(DataDir);
    } catch (const db::Error&) {
    }

    // 4. A lock file left by an earlier day goes.
    ClearStaleLockFile(QDir(DataDir).filePath(QStringLiteral("dbisam.lck")));

    // 6. The hourglass until the tables are open.
    busy(Ui, true);

    // 7. "/fr" in any letter case forces the set-up and deletes the marker
    // at once, so that an interrupted set-up repeats at the next start.
    for (const QString& arg : Arguments) {
        if (arg.toLower() == QLatin1String("/fr")) result.fullSetup = true;
    }
    if (result.fullSetup) QFile::remove(QDir(DataDir).filePath(VersionFileName));

    // 8. The title.
    QCoreApplication::setApplicationName(ProgramTitle);
    if (SetApplicationTitleHook) SetApplicationTitleHook(ProgramTitle);

    // 9. The main window first (its creation touches no data), then the
    // databases.
    if (Ui.createMainWindow) Ui.createMainWindow();

    // 11. The session's password before any folder opens: the encrypted
    // tables (module catalogue, users, preferences, company names) need it.
    db::Session::setTablePassword(TablePassword);
    db::Session::setProgramDir(ProgramDir);
    CreateTempModule(DataDir, ProgramDir);

    // 12. Developer mode and the stored data version.
    DeveloperMode = DeveloperMarkerIn(QDir::currentPath());
    DeveloperParentMode = DeveloperMarkerIn(QDir(QDir::currentPath()).filePath(QStringLiteral("..")));
    if (DeveloperMode) {
        result.storedVersion = ProgramVersion;
    } else {
        LoadLineFile(VersionFileName, result.storedVersion);
    }

    // 13. The splash screen, and the table check's progress on it.
    if (Ui.showSplash) Ui.showSplash();
    SplashHooks.status = Ui.splashStatus;
    SplashHooks.showGauge = Ui.splashGauge;
    SplashHooks.gauge = Ui.splashGaugePosition;

    // 14-16. The private folder: under the starting folder in developer
    // mode, else under the system's temporary folder.
    result.privateDir = DeveloperMode ? QDir(QDir::currentPath()).filePath(QStringLiteral("tempdir"))
                                      : sys::privateFolderIn(QDir::tempPath(), ::getuid());
    db::Session::setPrivateDir(result.privateDir);
    // A company folder this program cannot keep its record in (a shared
    // folder without the group's write permission) is said once.
    db::setRecordProblemSink([](const QString& Text) {
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread()) {
            ui::showWarning(Text);
        } else {
            qWarning("%s", qPrintable(Text));
        }
    });
    dtaTemp->dbaData.disconnect();
    dtaTemp->dbaData.setDirectory(DataDir);
    dtaTemp->dbaTempdata.disconnect();
    dtaTemp->dbaTempdata.setDirectory(DataDir);
    dtaTemp->dbaMain.disconnect();
    dtaTemp->dbaMain.setDirectory(DataDir);
    dtaTemp->dbaPrgdir.disconnect();
    dtaTemp->dbaPrgdir.setDirectory(ProgramDir);
    if (!sys::makePrivateFolder(result.privateDir)) {
        ui::showError(QStringLiteral("Unable to create temporary directory ") + result.privateDir);
    } else {
        // The copies of the company's tables that an earlier run of the
        // program left when it was killed during a read go; those of a
        // program still running stay.
        db::removeLeftoverReadCopies(result.privateDir);
    }

    // The program folder's own tables (company list, module catalogue,
    // report list) before anything reads them: the catalogue merge of
    // mnmodcod needs the program folder's mdaccess.
    CreateProgramFolderTables(ProgramDir);

    // 17. A folder set up by another version (or none) gets its missing
    // tables.
    const bool setUp = result.storedVersion != ProgramVersion || result.fullSetup;
    result.setUpRan = setUp;
    // The tables this start creates: the check of step 20 leaves them alone.
    QStringList madeNow;
    if (setUp) {
        // Both in one save: one commit, and its syncs, in place of two.
        db::Database folder(QString(), DataDir);
        tablecreation::runCreations(folder, [&madeNow] {
            madeNow << CreateCompanyTables(DataDir);
            madeNow << CreateReferenceTables(DataDir);
        });
    }

    // 18. The query modules.
    status(Ui, QStringLiteral("Creating Queries ..."));
    CreateQueryModules();

    // 19. The workstation's scratch names.
    status(Ui, QStringLiteral("Creating Temporary Files ..."));
    if (!ManageWorkstationTempFiles(QStringLiteral("start"))) {
        ui::showWarning(QStringLiteral("Unable to create temporary files"));
        result.terminate = true;
    }

    // 20. The table module; the check and repair of a folder being set up.
    // The tables made in step 17 were written and committed moments ago:
    // only those that were there before are checked.
    status(Ui, QStringLiteral("Creating Common Data Module ..."));
    CreateTableModule();
    if (setUp) CheckTableIntegrity(true, result.fullSetup, false, madeNow);

    // 21. Every table opened once (default rows of empty tables written);
    // the marker is written only after they all opened, so a failed set-up
    // repeats at the next start.
    if (setUp) {
        status(Ui, QStringLiteral("Opening Data Files ..."));
        {
            // The default rows of every table in one save: one commit, and
            // its syncs, in place of one per table. Each table's rows are
            // still written together or not at all, and those written before
            // a failure are kept, as when each had its own.
            const db::StatementJournalInMemory journal(dtaTemp->dbaData);
            db::Transaction save(dtaTemp->dbaData);
            result.openResult = OpenTables(QStringLiteral("all"), true, true);
            try {
                CommitSave(save);
            } catch (const db::Error& e) {
                ui::showError(e.message());
                result.openResult = false;
            }
        }
        if (result.openResult) {
            SaveLineFile(VersionFileName, ProgramVersion);
            result.openResult = OpenTables(QStringLiteral("all"), false, false);
        }
        if (!result.openResult) result.terminate = true;
    }

    // 22.
    Settings[slot::CompanyFolder] = DataDir;

    // 23. The report container; start-up completed.
    status(Ui, QStringLiteral("Opening Report Files ..."));
    if (!frmRepcon) frmRepcon = new TfrmRepcon();
    busy(Ui, false);
    AccessGranted = true;

    // 24. The company name of the caption and every report heading.
    {
        db::Query& prefer = dtaQry3->qryPrefer;
        const bool wasOpen = prefer.active();
        if (!wasOpen) prefer.open();
        ReportParams[1] = prefer.isEmpty() ? QString() : prefer.fieldByName(QStringLiteral("coname")).asString();
        status(Ui, QStringLiteral("Initialising Data Files..."));
        if (!wasOpen) prefer.close();
    }

    // 25.
    if (!result.openResult && Ui.hideSplash) Ui.hideSplash();
    QCoreApplication::processEvents();
    StartupDone = true;
    return result;
}

void ProgramShutdown()
{
    SplashHooks = {};
    delete frmRepcon;
    frmRepcon = nullptr;
    FreeTableModule();
    FreeQueryModules();
    FreeTempModule();
    db::Session::closeAll();
}
