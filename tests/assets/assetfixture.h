/*
 * Builds, on top of the company fixture, the ledger data the asset tests share. SetUp clears and
 * refills the preference, journal type, transaction type, batch and category tables, then keeps
 * the record numbers of the two accounts, the DEP batch and the first category in fields. The
 * helpers insert one row each and read its record back, either by code or as the highest record.
 * An asset's cost and brought-forward depreciation live only in asset ledger rows, because its
 * pcost and month counts are written as zero.
 */
#pragma once
// A company with the JV journal type, the asset transaction types, one
// asset category with an expense and a provision account, and a logged-in
// user with user logging on.

#include "core/globals.h"
#include "tests/support/companyfixture.h"

class AssetFixture : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        Settings[slot::LogUser] = true;
        Settings[slot::BatchesOn] = true;
        sql("insert into mnpsmain (name, realname, override) values ('ADMIN', 'Admin', False)");
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        // The two accounts are made before categoryOf, which writes expense and provision into
        // each category's depnrecno and dprovrecno; made later, the category would carry zeros.
        expense = account("7000", "Depreciation", "PL");
        provision = account("1590", "Provision for depreciation", "BS");
        sql("delete from prefer");
        // With nextjvno 1 the first journal a test posts is JV00001, and the entry dates take
        // every test date between 2000 and 2099.
        sql("insert into prefer (nextjvno, entrydate1, entrydate2) values (1, '2000-01-01', '2099-12-31')");
        sql("delete from gltype");
        sql("insert into gltype (typeno, desc, srcdoc) values ('1', 'Journal', 'JV')");
        sql("delete from atrntype");
        for (const char* code : {"OB", "NEW", "ADD", "SALE", "DEPN"})
            sql("insert into atrntype (code, name) values (:c, :c)", {{"c", QString::fromLatin1(code)}});
        sql("delete from batch");
        sql("insert into batch (batchid, batchno, module, startdate, enddate, description, allowedusers) "
            "values ('DEP', 0, 'GT', '2024-01-01', '2024-12-31', 'Depreciation', '_')");
        // Depreciation runs in the tests name this batch by its id DEP; its record is kept so a
        // journal's batch can be checked.
        batch = scalar("select record from batch where batchid='DEP'").toInt();
        sql("delete from assetcat");
        category = categoryOf("O");
    }

    int account(const QString& code, const QString& name, const QString& type)
    {
        sql("insert into glac (glcode, glname, gltype) values (:c, :n, :t)", {{"c", code}, {"n", name}, {"t", type}});
        return scalar("select record from glac where glcode=:c", {{"c", code}}).toInt();
    }

    // Codes run C1, C2 and so on from the categories counter, so each call makes a distinct code;
    // the one rate goes to both depnrate and odepnrate.
    int categoryOf(const QString& type, double rate = 20)
    {
        sql("insert into assetcat (code, name, assettype, depnrate, depnrated, odepnrate, depnrecno, dprovrecno) "
            "values (:c, :c, :t, :r, '2000-01-01', :r, :e, :p)",
            {{"c", "C" + QString::number(++categories)}, {"t", type}, {"r", rate}, {"e", expense}, {"p", provision}});
        return scalar("select max(record) from assetcat").toInt();
    }

    int type(const QString& code) { return scalar("select record from atrntype where code=:c", {{"c", code}}).toInt(); }

    // An asset whose cost and brought-forward depreciation are opening rows
    // of the asset ledger (or, with newRow, a NEW row of trantype GLTRAN).
    int asset(const QString& code, const QDate& bought, double cost, double depnBf, int cat, bool newRow = false)
    {
        sql("insert into asset (code, sname, catrecno, pdate, pcost, nomonth, nomonthbf) values (:c, :c, :k, :d, 0, "
            "0, 0)",
            {{"c", code}, {"k", cat}, {"d", bought}});
        const int record = scalar("select record from asset where code=:c", {{"c", code}}).toInt();
        if (newRow)
            ledgerRow(record, "NEW", bought, cost, "GLTRAN", false);
        else
            ledgerRow(record, "OB", bought, cost, "OB", true);
        // Brought-forward depreciation is a second OB row with a negative debit: asset("X", d,
        // 6000, 1000, cat) gives rows of 6000 and -1000.
        if (depnBf > 0) ledgerRow(record, "OB", bought, -depnBf, "OB", true);
        return record;
    }

    void ledgerRow(int asset, const QString& code, const QDate& date, double debit, const QString& trantype, bool ob)
    {
        sql("insert into aledger (farecno, fatrnrecno, trandate, debit, trantype, tranrecno, ob) values (:a, :t, :d, "
            ":v, :tt, 0, :ob)",
            {{"a", asset}, {"t", type(code)}, {"d", date}, {"v", debit}, {"tt", trantype}, {"ob", ob}});
    }

    int expense = 0, provision = 0, batch = 0, category = 0, categories = 0;
};
