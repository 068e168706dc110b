#include "services/tablerepair.h"

#include "core/dtatemp.h"
#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/ui/prompter.h"
#include "services/folderschema.h"
#include "services/tableupgrade.h"

#include <QFileInfo>

#include <algorithm>

SplashProgressHooks SplashHooks;
std::function<void(const QString& Text)> CompanyListStatusHook;
std::function<void(int Percent)> CompanyListGaugeHook;

namespace {

const QString kData = QStringLiteral("MyData");

void splashStatus(const QString& text)
{
    if (SplashHooks.status) SplashHooks.status(text);
}

void splashGauge(int percent)
{
    if (SplashHooks.gauge) SplashHooks.gauge(percent);
}

void showSplashGauge(bool visible)
{
    if (SplashHooks.showGauge) SplashHooks.showGauge(visible);
}

QString fileName(const QString& table)
{
    return table.toUpper() + QStringLiteral(".DAT");
}

// Tables the check leaves alone: scratch tables of the workstations, the
// developers' tables, and names too long for the folder's file names.
bool checked(const QString& table)
{
    const QString file = fileName(table);
    if (file == QLatin1String(".DAT")) return false;
    if (file.startsWith(QLatin1String("UNIN"))) return false;
    if (file.startsWith(DeveloperTablePrefix)) return false;
    if (file.startsWith(QLatin1String("NC"))) return false;
    return file.size() <= 12;
}

// The database the statements of the check run on: the folder being
// verified while the company list's verify action runs.
QString statementDatabase()
{
    return Settings[slot::ModeWord].toString() == QLatin1String("verifycompany") ? QStringLiteral("MyTempData") : kData;
}

// The table and its indexes pass the engine's integrity check.
bool sound(const FolderSchema& folder, const QString& table)
{
    return folder.sound(table);
}

// Opens the table as the forms do and closes it again.
bool opens(const QString& table)
{
    try {
        db::Table local(kData, QString());
        db::Table& t = dtaTemp ? dtaTemp->tblTemp : local;
        t.close();
        t.setTableName(table);
        t.open();
        t.close();
        t.setTableName(QString());
        return true;
    } catch (const db::Error&) {
        if (dtaTemp) {
            dtaTemp->tblTemp.close();
            dtaTemp->tblTemp.setTableName(QString());
        }
        return false;
    }
}

// Rebuilds a table whose rows are damaged: the readable rows are kept, the
// damaged storage is let go and the table made again from its definition.
// Returns the number of rows kept. Engine errors reach the caller, with the
// table as it was.
int rebuildFromReadableRows(const FolderSchema& folder, const QString& table)
{
    return folder.salvage(table);
}

// Builds the table's indexes again and, when its rows are damaged, rebuilds
// it from the rows that can be read. True when the table is sound after.
bool repair(const FolderSchema& folder, const QString& table, int n, int total, bool showProgress)
{
    if (showProgress) {
        splashStatus(QStringLiteral("Repairing Table ") + fileName(table) + QStringLiteral(" ... (") +
                     QString::number(n) + QLatin1Char('/') + QString::number(total) + QLatin1Char(')'));
    }
    try {
        folder.run(QStringLiteral("repair table if exists ") + QLatin1Char('"') + fileName(table) +
                   QStringLiteral("\" forceindexrebuild "));
    } catch (const db::Error&) {
        // Damaged rows: the rebuild below.
    }
    if (sound(folder, table)) return true;
    try {
        const int kept = rebuildFromReadableRows(folder, table);
        if (!sound(folder, table)) return false;
        ui::showWarning(QStringLiteral("Table ") + fileName(table) +
                        QStringLiteral(" was damaged and has been rebuilt with the ") + QString::number(kept) +
                        QStringLiteral(" rows that could still be read. Please check its data."));
        return true;
    } catch (const db::Error&) {
        return false;
    }
}

QString storedVersion()
{
    const db::Database* d = db::Database::find(kData);
    const QString folder = d ? d->directory() : DataDir;
    const QString file = folder + QLatin1Char('/') + VersionFileName;
    if (!QFileInfo::exists(file)) return QString();
    QString text;
    LoadLineFile(file, text);
    return text;
}

void upgradeProgress(const QString& text)
{
    splashStatus(text);
    if (CompanyListStatusHook) CompanyListStatusHook(text);
}

}  // namespace

bool CheckTableIntegrity(bool ShowProgress, bool Full, bool ForceUpgrade, const QStringList& MadeNow)
{
    if (ShowProgress) splashStatus(QStringLiteral("Checking Table Integrity ...."));
    const bool gauge = ShowProgress && Full;
    if (gauge) {
        showSplashGauge(true);
        splashGauge(0);
    }
    bool allUsable = true;
    {
        struct GaugeGuard {
            bool on;
            ~GaugeGuard()
            {
                if (on) showSplashGauge(false);
            }
        } guard{gauge};

        const FolderSchema folder(statementDatabase());
        QStringList tables;
        for (const QString& t : folder.tables()) {
            if (checked(t) && !MadeNow.contains(t, Qt::CaseInsensitive)) tables << t;
        }
        const int total = static_cast<int>(tables.size());
        int n = 0;
        for (const QString& table : tables) {
            ++n;
            if (ShowProgress) {
                splashStatus(QStringLiteral("Checking Table Integrity for ") + fileName(table) + QStringLiteral(" ..."));
            }
            bool usable = true;
            if (Full || !sound(folder, table)) usable = repair(folder, table, n, total, ShowProgress);
            if (usable && !opens(table)) usable = repair(folder, table, n, total, ShowProgress) && opens(table);
            if (!usable) {
                allUsable = false;
                ui::showError(fileName(table) +
                              QStringLiteral(" could not be repaired. This could be due to another user having the "
                                             "file opened."));
            }
            if (gauge) splashGauge(total > 0 ? n * 100 / total : 100);
        }
    }

    if (!ForceUpgrade && storedVersion().trimmed() == ProgramVersion.trimmed()) return allUsable;
    RunStructureUpgrade(statementDatabase(), upgradeProgress, MadeNow);
    return allUsable;
}
