#pragma once
// An empty company folder under a temporary folder, with the session's table
// password set, for tests of the table set-up routines that stand below the
// data modules (tests/support/companyfixture.h builds the modules on it).

#include "database/createcompanytables.h"
#include "database/createreferencetables.h"
#include "platform/db/database.h"
#include "platform/db/sql.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// A table password of the same length as the program's own.
inline const QString kTestTablePassword = QStringLiteral("Tp0-Ledg3r!");

}  // namespace testsupport

class CompanyFolderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::Session::closeAll();
        db::Session::setTablePassword(testsupport::kTestTablePassword);
        folder_ = temp_.sub(QStringLiteral("company"));
    }
    void TearDown() override
    {
        reopen();
        db::Session::setTablePassword(QString());
    }

    // The folder, held open by the test.
    db::Database& conn()
    {
        if (!conn_) conn_ = std::make_unique<db::Database>(QString(), folder_);
        return *conn_;
    }
    // The first value of a statement in the program's dialect.
    QVariant scalar(const QString& sql, const QVariantMap& params = {})
    {
        return db::runSql(conn(), sql, params).rows.value(0).value(0);
    }
    // Drops every connection, so that the next use opens the folder afresh.
    void reopen()
    {
        conn_.reset();
        db::Session::closeAll();
    }
    // Every company table and every reference table.
    void createAll()
    {
        CreateCompanyTables(folder_);
        CreateReferenceTables(folder_);
    }

    testsupport::TempFolder temp_;
    QString folder_;
    std::unique_ptr<db::Database> conn_;
};
