#pragma once
// A new program folder and company folder with the data modules on them, and
// a scripted prompter recording every message.

#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "database/createcompanytables.h"
#include "database/createprogramfoldertables.h"
#include "database/createreferencetables.h"
#include "platform/db/database.h"
#include "platform/db/sql.h"
#include "platform/ui/prompter.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

class CompanyFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        db::Session::closeAll();
        db::Session::setTablePassword(TablePassword);
        ProgramDir = temp_.sub(QStringLiteral("program"));
        DataDir = temp_.sub(QStringLiteral("company"));
        db::Session::setProgramDir(ProgramDir);
        CreateProgramFolderTables(ProgramDir);
        CreateCompanyTables(DataDir);
        CreateReferenceTables(DataDir);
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
        db::Session::closeAll();
    }

    db::Database& conn() { return dtaTemp->dbaData; }
    // A statement in the program's dialect on the company folder.
    db::Result sql(const QString& text, const QVariantMap& params = {}) { return db::runSql(conn(), text, params); }
    QVariant scalar(const QString& text, const QVariantMap& params = {})
    {
        const db::Result r = sql(text, params);
        return r.rows.isEmpty() ? QVariant() : r.rows.first().value(0);
    }
    int count(const QString& table) { return scalar(QStringLiteral("select count(*) from ") + table).toInt(); }

    testsupport::TempFolder temp_;
    ui::ScriptedPrompter prompter_;
};
