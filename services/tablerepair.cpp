#include "services/tablerepair.h"

#include "core/dtatemp.h"
#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/ui/prompter.h"
#include "services/folderschema.h"
#include "services/tableupgrade.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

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

QString quoted(const QString& name)
{
    return db::dialect::quoteName(name);
}

// The table and its indexes pass the engine's integrity check.
bool sound(const FolderSchema& folder, const QString& table)
{
    try {
        const QString schema = folder.schemaOf(table);
        if (schema.isEmpty()) return false;
        const db::Result r =
            folder.selectNative(QStringLiteral("PRAGMA %1.integrity_check(%2)").arg(quoted(schema), quoted(table)));
        return r.rows.size() == 1 && r.rows.first().value(0).toString() == QLatin1String("ok");
    } catch (const db::Error&) {
        return false;
    }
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

// Every row of the table that can still be read, in RecordID order, with
// its RecordID first. Rows are read in blocks; where a block meets a damaged
// part of the file, the rows are looked up one by one until reading in
// blocks works again, so that only the rows stored in the damaged part are
// left behind.
QVector<db::Row> readableRows(const FolderSchema& folder, const QString& schema, const QString& table,
                              const QStringList& columns)
{
    const QString from = quoted(schema) + QLatin1Char('.') + quoted(table);
    const QString select = QStringLiteral("SELECT rowid, ") + columns.join(QStringLiteral(", ")) +
                           QStringLiteral(" FROM ") + from;
    const auto maxOf = [&](const QString& sql) -> qint64 {
        try {
            const db::Result r = folder.selectNative(sql);
            return r.rows.isEmpty() ? 0 : r.rows.first().value(0).toLongLong();
        } catch (const db::Error&) {
            return 0;
        }
    };
    qint64 last = std::max(maxOf(QStringLiteral("SELECT max(rowid) FROM ") + from),
                           maxOf(QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name = %2")
                                     .arg(quoted(schema), QLatin1Char('\'') + table + QLatin1Char('\''))));
    constexpr int kBlock = 200;
    QVector<db::Row> rows;
    qint64 after = std::numeric_limits<qint64>::min();
    bool anyRead = false;
    for (;;) {
        try {
            const db::Result r = folder.selectNative(
                select + QStringLiteral(" WHERE rowid > ? ORDER BY rowid LIMIT %1").arg(kBlock), {after});
            for (const db::Row& row : r.rows) rows << row;
            if (!r.rows.isEmpty()) {
                after = r.rows.last().value(0).toLongLong();
                anyRead = true;
            }
            if (r.rows.size() < kBlock) break;
            continue;
        } catch (const db::Error&) {
        }
        // One by one past the damaged part.
        if (!anyRead && after == std::numeric_limits<qint64>::min()) after = 0;
        if (last <= after) last = after + 10000;
        bool resumed = false;
        while (!resumed && after < last) {
            ++after;
            try {
                const db::Result r = folder.selectNative(select + QStringLiteral(" WHERE rowid = ?"), {after});
                if (!r.rows.isEmpty()) {
                    rows << r.rows.first();
                    resumed = true;
                }
            } catch (const db::Error&) {
            }
        }
        if (!resumed) break;
    }
    return rows;
}

// Rebuilds a table whose rows are damaged: the readable rows are kept, the
// damaged storage is let go and the table made again from its definition.
// Returns the number of rows kept. Engine errors reach the caller, with the
// table as it was.
int rebuildFromReadableRows(const FolderSchema& folder, const QString& table)
{
    const db::TableDef def = folder.definition(table);
    const QString schema = folder.schemaOf(table);
    QStringList columns;
    for (const db::FieldDef& f : def.fields) columns << quoted(f.name);
    const QVector<db::Row> rows = readableRows(folder, schema, table, columns);
    const qint64 lastAuto = def.autoIncField() ? folder.lastAutoInc(table) : 0;

    {
        const auto tx = folder.transaction();
        // The damaged pages cannot be read, so the table cannot be dropped
        // the usual way: its entries leave the file's schema, and the pages
        // they held are given back by the vacuum below.
        folder.execNative(QStringLiteral("PRAGMA writable_schema=ON"));
        try {
            folder.execNative(
                QStringLiteral("DELETE FROM %1.sqlite_master WHERE tbl_name = ?").arg(quoted(schema)), {table});
        } catch (...) {
            folder.execNative(QStringLiteral("PRAGMA writable_schema=RESET"));
            throw;
        }
        folder.execNative(QStringLiteral("PRAGMA writable_schema=RESET"));
        folder.create(def);
        const bool autoIncKey = def.autoIncField() != nullptr;
        QStringList marks;
        for (int i = 0; i < columns.size() + (autoIncKey ? 0 : 1); ++i) marks << QStringLiteral("?");
        const QString insert = QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                                   .arg(quoted(schema), quoted(table),
                                        (autoIncKey ? QString() : QStringLiteral("rowid, ")) +
                                            columns.join(QStringLiteral(", ")),
                                        marks.join(QStringLiteral(", ")));
        for (const db::Row& row : rows) {
            QVariantList values;
            for (int i = autoIncKey ? 1 : 0; i < row.size(); ++i) values << row.at(i);
            folder.execNative(insert, values);
        }
        if (lastAuto > folder.lastAutoInc(table)) folder.setLastAutoInc(table, lastAuto);
        tx->commit();
    }
    try {
        folder.execNative(QStringLiteral("VACUUM ") + quoted(schema));
    } catch (const db::Error&) {
        // The pages stay unused in the file until a later vacuum; the table
        // itself is whole.
    }
    return rows.size();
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

bool CheckTableIntegrity(bool ShowProgress, bool Full, bool ForceUpgrade)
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
            if (checked(t)) tables << t;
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
    RunStructureUpgrade(statementDatabase(), upgradeProgress);
    return allUsable;
}
