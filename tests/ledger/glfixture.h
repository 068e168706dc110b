/*
 * Sets up GL transaction tests on a 2024 company. Free functions in testsupport build transaction
 * lines and whole transactions. The fixture wraps them as line, journal and receipt, with journal
 * always using batch 1. Query helpers read results back as invoice balance, GL sums or rows of
 * text. SetUp stores record numbers in the fields so tests can name accounts, tax codes, the
 * debtor and batches.
 */
#pragma once
// A company with a chart of accounts, the GL transaction types, a 6 % tax
// code TX, a debtor with the open invoice INV-9 of 100.00, two GT batches
// ("1" and "2") and a logged-in user with user logging on.

#include "core/globals.h"
#include "ledger/gltransactions.h"
#include "services/batchrules.h"
#include "tests/support/companyfixture.h"

namespace testsupport {

// A line of a GL transaction: Debit and Credit on the account; TempNo ties
// the line's applications to it before it has a record.
inline GLTranLine glLine(int glrecno, double debit, double credit, int tempNo = 0)
{
    GLTranLine l;
    l.glrecno = glrecno;
    l.debit = debit;
    l.credit = credit;
    // gltranrecno2 carries the temporary number that applications match on.
    l.gltranrecno2 = tempNo;
    return l;
}

// A GL transaction of the type on 10/05/2024 in the batch.
inline GLTranSave glTransaction(const QString& type, const QList<GLTranLine>& lines, int batchrecno,
                                const QString& desc = QStringLiteral("Header text"))
{
    GLTranSave s;
    s.header.trantype = type;
    // 10/05/2024 lies inside the 2024 fiscal year, the batch dates and prefer's entry dates.
    s.header.trandate = QDate(2024, 5, 10);
    s.header.desc = desc;
    s.header.batchrecno = batchrecno;
    s.lines = lines;
    return s;
}

}  // namespace testsupport

class GLFixture : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        Settings[slot::LogUser] = true;
        Settings[slot::BatchesOn] = true;
        Settings[slot::FiscalYearStart] = QDate(2024, 1, 1);
        sql("insert into mnpsmain (name, realname, override) values ('ADMIN', 'Admin', False)");
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        bank = account("1000", "Bank", "BS");
        sales = account("4000", "Sales", "PL");
        rent = account("6000", "Rent", "PL");
        gst = account("2100", "GST Payable", "BS");
        debtors = account("3000", "Debtors", "DL");
        creditors = account("3100", "Creditors", "CL");
        assets = account("1500", "Equipment", "AL");
        sql("delete from prefer");
        // The debtor and creditor control defaults point at the Debtors and Creditors accounts.
        // Document numbers start at 1.
        sql("insert into prefer (defdrctrl, defcrctrl, nextjvno, nextrctno, nextpvno, entrydate1, entrydate2) "
            "values (:d, :c, 1, 1, 1, '2000-01-01', '2099-12-31')",
            {{"d", debtors}, {"c", creditors}});
        sql("delete from gltype");
        sql("insert into gltype (typeno, desc, srcdoc) values ('1', 'Journal', 'JV'), ('2', 'Receipt', 'RT'), "
            "('3', 'Payment', 'PV')");
        sql("delete from taxcode where code in ('TX', 'ZR')");
        // Both tax codes post to the GST Payable account.
        sql("insert into taxcode (code, rate, glrecno) values ('TX', 6, :g), ('ZR', 0, :g)", {{"g", gst}});
        tx = scalar("select record from taxcode where code='TX'").toInt();
        zr = scalar("select record from taxcode where code='ZR'").toInt();
        sql("insert into ardata (arpcode, arpname) values ('D1', 'Debtor One')");
        debtor = scalar("select record from ardata where arpcode='D1'").toInt();
        // "left" is quoted because LEFT is an SQL keyword. INV-9 starts with 100 left.
        sql("insert into arledger (arprecno, trandate, invref, ref, debit, \"left\", trantype, tranrecno) "
            "values (:a, '2024-03-01', 'INV-9', 'INV-9', 100, 100, 'INV', 1)",
            {{"a", debtor}});
        sql("delete from batch");
        batch1 = addBatch("1");
        batch2 = addBatch("2");
    }

    int account(const QString& code, const QString& name, const QString& type)
    {
        sql("insert into glac (glcode, glname, gltype) values (:c, :n, :t)", {{"c", code}, {"n", name}, {"t", type}});
        return scalar("select record from glac where glcode=:c", {{"c", code}}).toInt();
    }

    int addBatch(const QString& id, bool locked = false, const QString& module = QStringLiteral("GT"))
    {
        sql("insert into batch (batchid, batchno, module, userrecno, startdate, enddate, locked, description, "
            "allowedusers) values (:id, 0, :m, :u, '2024-01-01', '2024-12-31', :l, :d, '_')",
            {{"id", id}, {"m", module}, {"u", CurrentUserRecNo}, {"l", locked}, {"d", "Batch " + id}});
        // The new batch's record, read back as the highest record.
        return scalar("select max(record) from batch").toInt();
    }

    static GLTranLine line(int glrecno, double debit, double credit, int tempNo = 0)
    {
        return testsupport::glLine(glrecno, debit, credit, tempNo);
    }

    GLTranSave journal(const QList<GLTranLine>& lines, const QString& type = QStringLiteral("1"))
    {
        return testsupport::glTransaction(type, lines, batch1);
    }

    // A receipt of Amount applied to INV-9.
    GLTranSave receipt(double amount)
    {
        // Temporary numbers tie things together: -1 marks the bank line, and -2 marks the debtors
        // line the application uses. receipt(40) gives a bank debit of 40, a debtors credit of 40
        // and an application amt of -40.
        GLTranSave s = journal({line(bank, amount, 0, -1), line(debtors, 0, amount, -2)}, "2");
        s.header.payee = "Debtor One";
        GLApplication a;
        a.gltranrecno2 = -2;
        a.arprecno = debtor;
        a.invref = "INV-9";
        a.invdate = QDate(2024, 3, 1);
        a.invamt = 100;
        a.amt = -amount;
        s.debtorApps << a;
        return s;
    }

    double invoiceLeft()
    {
        return scalar("select \"left\" from arledger where invref='INV-9' and trantype='INV'").toDouble();
    }

    // Debits and credits of the transaction's GL rows.
    std::pair<double, double> glTotals(int record)
    {
        // With no matching rows, SQL sum gives null, which reads back as 0.
        const db::Result r = sql("select sum(debit), sum(credit) from gledger where trantype='GLTRAN' and "
                                 "tranrecno=:r",
                                 {{"r", record}});
        return {r.rows.first().value(0).toDouble(), r.rows.first().value(1).toDouble()};
    }

    // The rows of a select as text, one "a|b|c" line per row.
    QStringList rowsText(const QString& text, const QVariantMap& params = {})
    {
        QStringList lines;
        for (const db::Row& r : sql(text, params).rows) {
            QStringList cells;
            for (const QVariant& v : r) cells << v.toString();
            lines << cells.join('|');
        }
        return lines;
    }

    // Record numbers filled by SetUp; 0 until then.
    int bank = 0, sales = 0, rent = 0, gst = 0, debtors = 0, creditors = 0, assets = 0;
    int tx = 0, zr = 0, debtor = 0, batch1 = 0, batch2 = 0;
};
