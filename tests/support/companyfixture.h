#pragma once
// A new program folder and company folder with the data modules on them, and
// a scripted prompter recording every message. The company folder is the one
// of CompanyFolderFixture, with the program's own table password.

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

class CompanyFixture : public CompanyFolderFixture {
protected:
    void SetUp() override
    {
        ResetGlobals();
        CompanyFolderFixture::SetUp();
        db::Session::setTablePassword(TablePassword);
        ProgramDir = temp_.sub(QStringLiteral("program"));
        DataDir = folder_;
        db::Session::setProgramDir(ProgramDir);
        CreateProgramFolderTables(ProgramDir);
        createAll();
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
