#pragma once
// A company with two employees, expense and pay GL codes, allowed entry
// dates 2024 and claim numbers "EX0001", "EX0002", ...

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "services/opentables.h"
#include "tests/support/companyfixture.h"

class ClaimsFixture : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        Settings[slot::LogUser] = true;
        if (count("prefer") == 0) sql("insert into prefer (rfshcost) values (False)");
        sql("update prefer set autoassignonly=False, entrydate1='2024-01-01', entrydate2='2024-12-31', "
            "exprefix='EX', exlpad=4, nextexno=1");
        dtaQry3->qryPrefer.close();  // read again with the dates above
        ASSERT_TRUE(OpenQueries(QStringLiteral("prefer"), true));
        sql("insert into employee (eno, ename) values ('E1', 'Ann'), ('E2', 'Bob'), ('O''B_1%', 'O''Brien')");
        sql("insert into glac (glcode, glname, gltype) values ('6100', 'Travel', 'EX'), ('6200', 'Meals', 'EX'), "
            "('3000', 'Debtors', 'DL'), ('1000', 'Bank', 'BK'), ('1500', 'Fixed', 'AL'), ('4000', 'GST', 'CL')");
    }
    int emp(const char* code) { return rec("employee", "eno", code); }
    int gl(const char* code) { return rec("glac", "glcode", code); }
    int rec(const char* table, const char* field, const QString& code)
    {
        return scalar(QStringLiteral("select record from %1 where %2=:c").arg(QLatin1String(table), QLatin1String(field)),
                      {{"c", code}})
            .toInt();
    }
    void limit(const char* empCode, const char* glCode, double amt, const QDate& from = QDate(2024, 1, 1),
               const QDate& to = QDate(2024, 12, 31))
    {
        sql("insert into exlimit (emprecno, glrecno, startdate, enddate, amt) values (:e, :g, :s, :t, :a)",
            {{"e", emp(empCode)}, {"g", gl(glCode)}, {"s", from}, {"t", to}, {"a", amt}});
    }
    // A saved claim of the employee with one line per amount on the code.
    int claimWith(const char* empCode, const char* tranno, const char* glCode, std::initializer_list<double> amts,
                  const QDate& date = QDate(2024, 3, 1))
    {
        sql("insert into exclaim (emprecno, tranno, trandate, sdesc) values (:e, :n, :d, 'Trip')",
            {{"e", emp(empCode)}, {"n", QString::fromUtf8(tranno)}, {"d", date}});
        const int claim = scalar("select max(record) from exclaim").toInt();
        for (double a : amts)
            sql("insert into exclaim2 (exrecno, glrecno, trandate, \"desc\", amt) values (:x, :g, :d, 'Line', :a)",
                {{"x", claim}, {"g", gl(glCode)}, {"d", date}, {"a", a}});
        return claim;
    }
    int logRows(const QString& action)
    {
        return scalar(QStringLiteral("select count(*) from userlog where action=:a"), {{"a", action}}).toInt();
    }
};
