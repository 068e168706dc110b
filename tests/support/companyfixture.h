#pragma once
// A new program folder and company folder with the data modules on them, and
// a scripted prompter recording every message. The company folder is the one
// of CompanyFolderFixture, with the program's own table password.
//
// Making the tables of a new program folder and company folder takes far
// longer than most tests, so each test program makes them once, in template
// folders, and every test gets its own copy of their files.

#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "database/createprogramfoldertables.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/sql.h"
#include "platform/ui/prompter.h"
#include "tests/support/companyfolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <map>
#include <stdexcept>

namespace testsupport {

// Copies every file of folder From (sub-folders too) into folder To.
inline void copyFolderFiles(const QString& From, const QString& To)
{
    const QDir from(From);
    QDir(To).mkpath(QStringLiteral("."));
    for (const QFileInfo& f : from.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = To + QLatin1Char('/') + f.fileName();
        if (f.isDir()) {
            copyFolderFiles(f.filePath(), target);
        } else if (!QFile::copy(f.filePath(), target)) {
            throw std::runtime_error("cannot copy " + f.filePath().toStdString() + " to " + target.toStdString());
        }
    }
}

// The program folder and company folder every CompanyFixture test starts
// from, made once per build of the test program and table password and kept
// beside the program, so that the test processes CTest starts one by one
// share them; a lock file makes one process make them while the others wait.
// Templates of earlier builds of the program are removed. No connection is
// left open on them. Called while no connection is open.
struct CompanyTemplate {
    QString program, company;
};
inline const CompanyTemplate& companyTemplate(const QString& Password)
{
    static std::map<QString, CompanyTemplate> made;
    const auto found = made.find(Password);
    if (found != made.end()) return found->second;

    const QFileInfo self(QCoreApplication::applicationFilePath());
    const QString home = self.absolutePath() + QStringLiteral("/company-templates");
    const QString prefix = self.fileName() + QLatin1Char('-');
    const QString build = prefix + QString::number(self.size()) + QLatin1Char('-') +
                          QString::number(self.lastModified().toMSecsSinceEpoch()) + QLatin1Char('-');
    const QString name =
        build +
        QString::fromLatin1(QCryptographicHash::hash(Password.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
    const QString path = home + QLatin1Char('/') + name;
    const CompanyTemplate t{path + QStringLiteral("/program"), path + QStringLiteral("/company")};

    QDir().mkpath(home);
    QLockFile lock(home + QLatin1Char('/') + self.fileName() + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);  // only a lock whose process has ended is stale
    if (!lock.lock()) throw std::runtime_error("cannot lock " + lock.fileName().toStdString());
    if (!QFileInfo::exists(path)) {
        for (const QFileInfo& old : QDir(home).entryInfoList({prefix + QLatin1Char('*')}, QDir::Dirs)) {
            if (!old.fileName().startsWith(build)) QDir(old.filePath()).removeRecursively();
        }
        // Made under a working name and renamed when whole, so that a process
        // stopped halfway leaves nothing that looks finished.
        const QString work = path + QStringLiteral(".part");
        QDir(work).removeRecursively();
        QDir().mkpath(work + QStringLiteral("/program"));
        QDir().mkpath(work + QStringLiteral("/company"));
        const QString programDir = db::Session::programDir();
        db::Session::setProgramDir(work + QStringLiteral("/program"));
        CreateProgramFolderTables(work + QStringLiteral("/program"));
        CreateCompanyTables(work + QStringLiteral("/company"));
        CreateReferenceTables(work + QStringLiteral("/company"));
        db::Session::closeAll();
        db::Session::setProgramDir(programDir);
        if (!QDir().rename(work, path)) throw std::runtime_error("cannot rename " + work.toStdString());
    }
    return made.emplace(Password, t).first->second;
}

}  // namespace testsupport

class CompanyFixture : public CompanyFolderFixture {
protected:
    void SetUp() override
    {
        ResetGlobals();
        CompanyFolderFixture::SetUp();
        db::Session::setTablePassword(TablePassword);
        const testsupport::CompanyTemplate& made = testsupport::companyTemplate(TablePassword);
        ProgramDir = temp_.sub(QStringLiteral("program"));
        DataDir = folder_;
        testsupport::copyFolderFiles(made.program, ProgramDir);
        testsupport::copyFolderFiles(made.company, folder_);
        db::Session::setProgramDir(ProgramDir);
        CreateTempModule(DataDir, ProgramDir);
        CreateQueryModules();
        CreateTableModule();
        ui::setPrompter(&prompter_);
    }

    void TearDown() override
    {
        ui::setPrompter(nullptr);
        FreeTableModule();
        FreeQueryModules();
        FreeTempModule();
        ResetGlobals();
        CompanyFolderFixture::TearDown();
    }

    db::Database& conn() { return dtaTemp->dbaData; }
    // Statements in SQLite's own words that the program's dialect has no use
    // for (triggers that make a write fail on purpose).
    void native(const QString& sql) { db::connectionFor(QStringLiteral("MyData"))->exec(sql); }
    // A statement in the program's dialect on the company folder.
    db::Result sql(const QString& text, const QVariantMap& params = {}) { return db::runSql(conn(), text, params); }
    QVariant scalar(const QString& text, const QVariantMap& params = {})
    {
        const db::Result r = sql(text, params);
        return r.rows.isEmpty() ? QVariant() : r.rows.first().value(0);
    }
    int count(const QString& table) { return scalar(QStringLiteral("select count(*) from ") + table).toInt(); }

    ui::ScriptedPrompter prompter_;
};
