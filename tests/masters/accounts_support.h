#pragma once
// A company with its preferences row and user logging on, for the tests of
// the chart of accounts, tax codes, GST periods, banks and assets.

#include "core/globals.h"
#include "services/opentables.h"
#include "tests/support/companyfixture.h"

class AccountsFixture : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        ASSERT_TRUE(OpenTables(QStringLiteral("prefer"), true));
        Settings[slot::LogUser] = true;
        CurrentUserRecNo = 1;
    }
    // Adds an account; its record.
    int account(const QString& code, const QString& type = QStringLiteral("BS"),
                const QString& category = QStringLiteral("CA"))
    {
        sql(QStringLiteral("insert into glac (glcode, glname, gltype, fincategory) values (:c, :n, :t, :f)"),
            {{"c", code}, {"n", code + QStringLiteral(" name")}, {"t", type}, {"f", category}});
        return recordOf(code);
    }
    int recordOf(const QString& code)
    {
        return scalar(QStringLiteral("select record from glac where glcode=:c"), {{"c", code}}).toInt();
    }
    int logRows(const QString& module)
    {
        return scalar(QStringLiteral("select count(*) from userlog where module=:m"), {{"m", module}}).toInt();
    }
};
