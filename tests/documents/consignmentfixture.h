/*
 * Builds a test company in the database for the consignment tests and gives short ways to read it
 * back. SetUp first runs the base fixture. It then inserts accounts, preferences, a tax code,
 * parties, stock, two debtor deliveries, two creditor receipts, a DI batch and an ACCOUNT pay
 * type, keeping each new record number in a field so tests can refer to rows by record. ins is the
 * one way rows are added here. num, qtyOnHand, consign2, inuse and written read results back, and
 * storeDoc adds a D1 sale or return with its lines on top of the fixture's rows.
 */
#pragma once
// A company with consignments: debtor D1 with deliveries CSN0001 (stock A,
// 10 at 10.005 with a 6 % tax code; stock B, 5) and CSN0002 (stock A, 4),
// creditor C1 with receipts R1 (stock X, 5) and R2 (stock X, 4), a DI batch,
// the default accounts, and the invoice counter at 12.

#include "tests/support/companyfixture.h"

#include <QDate>

#include <ostream>

class ConsignmentFixture : public CompanyFixture {
protected:
    // Record numbers filled by SetUp; they stay zero until it has run. d2 is a debtor with no
    // deliveries, so tests can use it for a party with nothing open.
    int d1 = 0, d2 = 0, c1 = 0;
    int stkA = 0, stkB = 0, stkX = 0;
    int tax6 = 0, glSales = 0, glTax = 0, glDebtors = 0, glRound = 0;
    int csn1 = 0, csn2 = 0, r1 = 0, r2 = 0;
    int batch = 0;

    void SetUp() override
    {
        CompanyFixture::SetUp();
        // A fixed program date makes date-dependent code give the same result whatever day the
        // tests run; it falls inside the 2020–2030 entry-date window set below.
        ProgramDate = QDate(2026, 3, 15);
        glSales = ins("glac", {{"glcode", "500"}, {"glname", "Sales"}, {"gltype", "PL"}});
        glTax = ins("glac", {{"glcode", "400"}, {"glname", "GST Output"}, {"gltype", "BS"}});
        glDebtors = ins("glac", {{"glcode", "300"}, {"glname", "Debtors"}, {"gltype", "DL"}});
        glRound = ins("glac", {{"glcode", "600"}, {"glname", "Rounding"}, {"gltype", "PL"}});
        // The update below only changes rows that already exist, so a preferences row is added
        // when the table is empty.
        if (count("prefer") == 0) sql("insert into prefer (rfshcost) values (False)");
        // The default sales, debtors-control and rounding accounts point at the rows just
        // inserted, and the invoice counter starts at 12.
        sql("update prefer set defsales=:s, defdrctrl=:d, defroundingadj=:r, nextinvno=12, "
            "entrydate1='2020-01-01', entrydate2='2030-12-31'",
            {{"s", glSales}, {"d", glDebtors}, {"r", glRound}});
        tax6 = ins("taxcode", {{"code", "SR"}, {"rate", 6.0}, {"glrecno", glTax}, {"type", "SR"}});
        d1 = ins("ardata", {{"arpcode", "D1"}, {"arpname", "Debtor One"}, {"arpcp", "Ali"}, {"arptel1", "03-1234"}});
        d2 = ins("ardata", {{"arpcode", "D2"}, {"arpname", "Debtor Two"}});
        c1 = ins("apdata", {{"arpcode", "C1"}, {"arpname", "Creditor One"}});
        stkA = ins("stokdat", {{"code", "A"}, {"name", "Stock A"}, {"qtyonhand", 100.0}});
        stkB = ins("stokdat", {{"code", "B"}, {"name", "Stock B"}, {"qtyonhand", 100.0}});
        // X is the only stock marked as a creditor consignment item; its 9 on hand equals the 5 on
        // R1 plus the 4 on R2.
        stkX = ins("stokdat", {{"code", "X"}, {"name", "Stock X"}, {"iscsnc", true}, {"qtyonhand", 9.0}});
        csn1 = ins("consign", {{"arprecno", d1}, {"date", QDate(2026, 1, 10)}, {"invno", "CSN0001"}});
        // A unit price of 10.005 has three decimals, so line totals must round: 3 units give
        // 30.015. This line and the CSN0002 line carry the 6 % code; the Stock B line carries
        // none.
        ins("consign2", {{"salerecno", csn1}, {"stkrecno", stkA}, {"maindesc", "Stock A"}, {"qty", 10.0},
                         {"unitp", 10.005}, {"taxrecno", tax6}, {"glrecno", glSales}});
        ins("consign2", {{"salerecno", csn1}, {"stkrecno", stkB}, {"maindesc", "Stock B"}, {"qty", 5.0},
                         {"unitp", 2.0}, {"taxrecno", 0}, {"glrecno", glSales}});
        csn2 = ins("consign", {{"arprecno", d1}, {"date", QDate(2026, 1, 20)}, {"invno", "CSN0002"}});
        ins("consign2", {{"salerecno", csn2}, {"stkrecno", stkA}, {"maindesc", "Stock A"}, {"qty", 4.0},
                         {"unitp", 10.0}, {"taxrecno", tax6}, {"glrecno", glSales}});
        // Creditor receipts keep their document number in tranno, while deliveries keep it in
        // invno.
        r1 = ins("csncrct", {{"arprecno", c1}, {"date", QDate(2026, 1, 5)}, {"tranno", "R1"}});
        ins("csncrct2", {{"salerecno", r1}, {"stkrecno", stkX}, {"maindesc", "Stock X"}, {"qty", 5.0}});
        r2 = ins("csncrct", {{"arprecno", c1}, {"date", QDate(2026, 1, 6)}, {"tranno", "R2"}});
        ins("csncrct2", {{"salerecno", r2}, {"stkrecno", stkX}, {"maindesc", "Stock X"}, {"qty", 4.0}});
        batch = ins("batch", {{"batchid", "DI1"}, {"module", "DI"}, {"startdate", QDate(2026, 1, 1)},
                              {"enddate", QDate(2026, 12, 31)}, {"description", "Invoices"}});
        ins("paytype", {{"code", "ACCOUNT"}});
    }

    // Builds a named-parameter insert from the map. Each key becomes a column, and its value is
    // bound as :v0, :v1 and so on in the map's key order, so values never enter the SQL text. The
    // result is the table's largest record after the insert, taken as the new row's number.
    int ins(const char* table, const QVariantMap& values)
    {
        QStringList names, marks;
        QVariantMap p;
        int i = 0;
        for (auto it = values.begin(); it != values.end(); ++it, ++i) {
            names << it.key();
            marks << QStringLiteral(":v%1").arg(i);
            p.insert(QStringLiteral("v%1").arg(i), it.value());
        }
        sql(QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(QString::fromUtf8(table), names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
            p);
        return scalar(QStringLiteral("select max(record) from %1").arg(QString::fromUtf8(table))).toInt();
    }

    double num(const QString& text, const QVariantMap& p = {}) { return scalar(text, p).toDouble(); }
    double qtyOnHand(int stk) { return num("select qtyonhand from stokdat where record=:s", {{"s", stk}}); }
    // field is pasted into the SQL text, so it must be a column name of consign2. The row is
    // looked up by delivery and stock together.
    double consign2(const char* field, int csn, int stk)
    {
        return num(QStringLiteral("select %1 from consign2 where salerecno=:c and stkrecno=:s").arg(QString::fromUtf8(field)),
                   {{"c", csn}, {"s", stk}});
    }
    bool inuse(int csn) { return scalar("select inuse from consign where record=:c", {{"c", csn}}).toBool(); }
    // What a consignment save writes, as one text: the rows of the
    // documents and stock movements, the consignments' sold and returned
    // quantities, the stock on hand and the number counters.
    QString written()
    {
        // Nine row counts written as table:count, then four pairs joined with '/', all separated
        // by spaces. Two snapshots are equal only if none of these counts or totals moved.
        QStringList out;
        for (const char* t :
             {"csnsale", "csnsale2", "csnretn", "csnretn2", "csncrct", "csncrct2", "csncret", "csncret2", "stokmove"})
            out << QStringLiteral("%1:%2").arg(QString::fromUtf8(t)).arg(count(t));
        for (const char* q : {"select sum(qtysold), sum(qtyretn) from consign2", "select sum(qtysold), sum(qtyretn) from csncrct2",
                              "select sum(qtyonhand), 0 from stokdat", "select nextcsnsaleno, nextcsnretnno from prefer"}) {
            const db::Row row = sql(QString::fromUtf8(q)).rows.value(0);
            out << row.value(0).toString() + "/" + row.value(1).toString();
        }
        return out.join(QLatin1Char(' '));
    }

    // A stored consignment sale or return of D1 with its lines
    // (stock, delivery, quantity).
    struct L {
        int stk, csn;
        double qty;
    };
    // Inserts a D1 header into the header table with the given number and date, then one row per L
    // into the lines table, each pointing back through salerecno. invrecno is written only when
    // the header table is csnsale. Any stock other than stkA gets the description Stock B. Returns
    // the header's record.
    int storeDoc(const char* header, const char* lines, const QString& tranno, const QVector<L>& ls,
                 int invrecno = 0, QDate date = QDate(2026, 3, 1))
    {
        QVariantMap h{{"arprecno", d1}, {"date", date}, {"tranno", tranno}};
        if (QString::fromUtf8(header) == QLatin1String("csnsale")) h.insert("invrecno", invrecno);
        const int rec = ins(header, h);
        for (const L& l : ls)
            ins(lines, {{"salerecno", rec}, {"stkrecno", l.stk}, {"csnrecno", l.csn}, {"qty", l.qty},
                        {"maindesc", l.stk == stkA ? "Stock A" : "Stock B"}});
        return rec;
    }
};

// Texts in failures as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
