// The GST-03 run over a company's documents: the worksheets, the return's
// rows, the TAP file and the checks.

#include "core/dtaqry.h"
#include "core/globals.h"
#include "platform/db/query.h"
#include "reports/gst03run.h"
#include "services/postingplan.h"
#include "services/reportcontrol.h"
#include "tests/support/companyfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixture for the GST-03 run over stored documents. It sets the GST rate to 6 and the default
// industry code to 47190, and creates seven tax codes. Debtor A is linked to industry 46100
// through its type; debtor B and creditor C have no type.
class Gst03Run : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // The three scratch tables the run uses; tests read nc0001.dat and nc0003.dat back by name
        // as work tables 1 and 3.
        Settings[slot::ScratchName1] = QStringLiteral("nc0001.dat");
        Settings[slot::ScratchName1 + 1] = QStringLiteral("nc0002.dat");
        Settings[slot::ScratchName1 + 2] = QStringLiteral("nc0003.dat");
        // Inserts a preferences row only when none exists, so the update below always has a row to
        // change.
        if (scalar("select count(*) from prefer").toInt() == 0) sql("insert into prefer (gstrate) values (6)");
        sql("update prefer set gstrate=6, gstretnmonth=1, gstrefundcf=False, defmsic='47190'");
        // The tax code table ends up holding exactly these seven codes; ChecksAndNoData removes ZP
        // to make MissingTaxCode report it.
        sql("delete from taxcode");
        struct Code {
            const char* code;
            const char* type;
            const char* maptax;
        };
        for (const Code& c : {Code{"SR", "SS", "5b"}, Code{"SR-0", "SS", "5b"}, Code{"ZRL", "SZ", ""}, Code{"ES", "SE", ""},
                              Code{"TX", "PS", "6b"}, Code{"TX-0", "PS", "6b"}, Code{"ZP", "PZ", ""}}) {
            sql("insert into taxcode (code, type, rate, gst03maptax) values (:c, :t, 6, :m)",
                {{"c", c.code}, {"t", c.type}, {"m", c.maptax}});
        }
        sql("insert into indcode (code, name) values ('46100', 'Wholesale')");
        sql("insert into indcode (code, name) values ('47190', 'Retail')");
        sql("insert into arptype (code, name, indcoderecno) values ('WH', 'Wholesale', (select record from indcode where code='46100'))");
        sql("insert into ardata (arpcode, arpname, arpdtyperecno) values ('A', 'Debtor A', (select record from arptype where code='WH'))");
        sql("insert into ardata (arpcode, arpname) values ('B', 'Debtor B')");
        sql("insert into apdata (arpcode, arpname) values ('C', 'Creditor C')");
    }

    // Record number of a tax code by its code; the document lines and the GL lines store this
    // number.
    qint64 tax(const char* code) { return scalar("select record from taxcode where code=:c", {{"c", code}}).toLongLong(); }

    // One document line. Its total includes the tax, so 1060.00 with 60.00 of tax counts as
    // 1,000.00 in the return.
    struct DocLine {
        const char* code;
        double total;
        double tax;
    };
    // A document without a header tax code.
    void document(const QString& header, const QString& lines, const QString& party, const QString& invno, const QString& date,
                  const QList<DocLine>& items)
    {
        // The header's netamt receives the sum of the tax-inclusive line totals, and taxamt the
        // sum of the lines' tax.
        double net = 0, taxes = 0;
        for (const DocLine& l : items) {
            net += l.total;
            taxes += l.tax;
        }
        // Headers whose names begin with 'a' belong to creditors, except arcn and ardn, which are
        // debtors' documents; sales also belongs to debtors.
        const QString partyTable = header.startsWith('a') && header != "arcn" && header != "ardn" ? "apdata" : "ardata";
        // The header tax code and header tax are both 0, so every tax amount comes from the lines.
        sql("insert into " + header + " (arprecno, date, invno, taxamt, htaxamt, netamt, taxrecno) values "
            "((select record from " + partyTable + " where arpcode=:p), :d, :i, :t, 0, :n, 0)",
            {{"p", party}, {"d", date}, {"i", invno}, {"t", taxes}, {"n", net}});
        // Takes the new header's record as the table's largest record, which assumes records grow
        // with each insert.
        const qint64 rec = scalar("select max(record) from " + header).toLongLong();
        for (const DocLine& l : items) {
            sql("insert into " + lines + " (salerecno, taxrecno, total, taxamt) values (:s, :x, :t, :a)",
                {{"s", rec}, {"x", tax(l.code)}, {"t", l.total}, {"a", l.tax}});
        }
    }

    // April 2017: two debtors' sales, a credit note and a purchase.
    void april()
    {
        // April 2017 in net values: SR 1000 + 500 - 100 = 1400 with 60 + 30 - 6 = 84 of tax, ZRL
        // 200, ES 300, and TX 800 with 48 of tax.
        document("sales", "salesdet", "A", "I001", "2017-04-03", {{"SR", 1060.00, 60.00}});
        document("sales", "salesdet", "B", "I002", "2017-04-10", {{"SR", 530.00, 30.00}, {"ZRL", 200.00, 0}});
        document("sales", "salesdet", "B", "I003", "2017-04-12", {{"ES", 300.00, 0}});
        document("arcn", "arcn2", "A", "CN001", "2017-04-20", {{"SR", 106.00, 6.00}});
        document("apinv", "apinv2", "C", "P001", "2017-04-25", {{"TX", 848.00, 48.00}});
    }

    gst03::ReturnResult run(const QDate& from, const QDate& to, const QString& folder)
    {
        ReportCriteria c;
        c.tag = 4000845;
        c.date1 = from;
        c.date2 = to;
        // Every run uses 47190 as the default industry, the same code the fixture stores in the
        // preferences.
        return gst03::BuildGst03Return(c, folder, QStringLiteral("47190"), dtaQry->qryGst03, dtaQry->qryGst03ret);
    }

    double xsecomp(const char* code, const QString& column)
    {
        // Reads one cell of a tax code's row in xsecomp. In the expectations, amtN and txamtN are
        // month N, and amt13 and txamt13 are the whole period.
        return scalar("select " + column + " from xsecomp where code=:c", {{"c", code}}).toDouble();
    }
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing TAP file compares unequal to the
    // non-empty golden file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(Gst03Run, OneMonthReturnWritesTheTapFileAndItsTables)
{
    april();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const gst03::ReturnResult r = run(QDate(2017, 4, 1), QDate(2017, 4, 30), dir.path());
    ASSERT_TRUE(r.data.ok);
    EXPECT_TRUE(r.tapWritten);
    EXPECT_EQ(r.tapFile, QDir(dir.path()).filePath("TP170430.TXT"));
    EXPECT_EQ(readAll(r.tapFile), readAll(LEDGRO_SOURCE_DIR "/tests/reports/golden/TP170430.TXT"));

    // SR nets 1000 + 500 - 100 = 1400.00 in April, and its tax is 84.00 for the period; with a
    // one-month period, month 2 is empty.
    EXPECT_DOUBLE_EQ(xsecomp("SR", "amt1"), 1400.00);
    EXPECT_DOUBLE_EQ(xsecomp("SR", "txamt13"), 84.00);
    EXPECT_DOUBLE_EQ(xsecomp("SR", "amt2"), 0.00);
    // The rate is 84.21 because the taxable 1400 + 200 = 1600 is 84.21% of 1600 + 300 exempt; the
    // exempt share is 300 / 1900 = 15.79%.
    EXPECT_DOUBLE_EQ(scalar("select amt11 from xirrcomp").toDouble(), 84.21);
    EXPECT_DOUBLE_EQ(scalar("select amt113 from xirrcomp").toDouble(), 84.21);
    EXPECT_DOUBLE_EQ(scalar("select amt21 from xirrcomp").toDouble(), 15.79);
    // Six industry rows: five code slots and the others row.
    EXPECT_EQ(count("xouttax"), 6);

    // Work table 3 keeps the output tax of every industry code in its order;
    // work table 1 ends with the TAP line's fields alone.
    QStringList industries;
    // A's SR tax of 60 - 6 = 54 falls under its type's industry, 46100. B's 30 has no industry of
    // its own, so it goes under the default, 47190.
    for (const db::Row& row : sql("select indcode, amt from \"nc0003.dat\"").rows)
        industries << row.value(0).toString().trimmed() + "=" + QString::number(row.value(1).toDouble(), 'f', 2);
    EXPECT_EQ(industries, QStringList({"46100=54.00", "47190=30.00", "others=0.00"}));
    const db::Result work1 = sql("select * from \"nc0001.dat\"");
    // A single row of 25 fields; c2 is the output tax of 84.00.
    ASSERT_EQ(work1.rows.size(), 1);
    EXPECT_EQ(work1.columns.size(), 25);
    EXPECT_DOUBLE_EQ(scalar("select c2 from \"nc0001.dat\"").toDouble(), 84.00);

    db::Query& rows = dtaQry->qryGst03;
    ASSERT_TRUE(rows.active());
    // The first of the 22 rows is the Output Tax heading, which has no period amount.
    EXPECT_EQ(rows.recordCount(), 22);
    EXPECT_EQ(rows.fieldByName("details").asString(), "Output Tax");
    EXPECT_TRUE(rows.fieldByName("amt13").isNull());
    ASSERT_TRUE(rows.locate("details", "GST Payable"));
    // GST payable is the 84.00 of output tax less the purchase's 48.00 of input tax, which is
    // 36.00.
    EXPECT_DOUBLE_EQ(rows.fieldByName("amt1").asFloat(), 36.00);
    EXPECT_DOUBLE_EQ(rows.fieldByName("amt13").asFloat(), 36.00);
    EXPECT_DOUBLE_EQ(rows.fieldByName("amt2").asFloat(), 0.00);
    ASSERT_TRUE(rows.locate("details", "GST Claimable"));
    EXPECT_DOUBLE_EQ(rows.fieldByName("amt13").asFloat(), 0.00);

    db::Query& ret = dtaQry->qryGst03ret;
    ASSERT_TRUE(ret.active());
    EXPECT_EQ(ret.fieldByName("c15").asString().trimmed(), "46100");
    EXPECT_DOUBLE_EQ(ret.fieldByName("c16").asFloat(), 54.00);
    EXPECT_DOUBLE_EQ(ret.fieldByName("c25").asFloat(), 0.00);
    // Each industry's share of the output tax: 54 / 84 = 64.29% and 30 / 84 = 35.71%.
    EXPECT_DOUBLE_EQ(ret.fieldByName("prct1").asFloat(), 64.29);
    EXPECT_DOUBLE_EQ(ret.fieldByName("prct2").asFloat(), 35.71);
    EXPECT_DOUBLE_EQ(ret.fieldByName("prct6").asFloat(), 0.00);
    EXPECT_EQ(r.headings.reportname, "repgst03");
    EXPECT_EQ(r.headings.str1, "GST-03 Tax Return For The Taxable Period From 01/04/2017 To 30/04/2017");
    EXPECT_EQ(r.headings.sstr[1], "Apr/17");
    // What the template reads is what the run holds.
    EXPECT_EQ(CurrentReportHeadings().str1, r.headings.str1);
    EXPECT_EQ(CurrentReportHeadings().sstr[12], r.headings.sstr[12]);
}

TEST_F(Gst03Run, MonthColumnsSignsAndTheZeroRatedChange)
{
    // May to July 2018: a ZRL sale in June counts as SR-0; a supply code on
    // the debit side of a GL transaction counts negative; a sale in May.
    document("sales", "salesdet", "A", "I010", "2018-05-15", {{"SR", 106.00, 6.00}});
    // A ZRL sale on 1 June 2018 counts under SR-0 in month 2; the month columns start in May.
    document("sales", "salesdet", "B", "I011", "2018-06-01", {{"ZRL", 500.00, 0}});
    sql("insert into gltran (trantype, trandate, tranno) values ('GLTRAN', '2018-07-02', 'JV01')");
    // The SR line sits on the debit side with no tax amount, so it reduces SR's July value by 50.
    sql("insert into gltran2 (gltranrecno, debit, credit, taxrecno, taxdebit) values "
        "((select record from gltran where tranno='JV01'), 50, 0, :x, 0)",
        {{"x", tax("SR")}});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(run(QDate(2018, 5, 1), QDate(2018, 7, 31), dir.path()).data.ok);
    struct Cell {
        const char* code;
        const char* column;
        double amount;
    };
    // SR has 100 in May and -50 in July, which nets to 50 for the period; SR amt4 stays 0 because
    // a three-month period fills only three month columns.
    for (const Cell& c : {Cell{"SR", "amt1", 100}, Cell{"SR", "amt3", -50}, Cell{"SR", "amt13", 50}, Cell{"SR", "txamt1", 6},
                          Cell{"SR-0", "amt2", 500}, Cell{"ZRL", "amt13", 0}, Cell{"SR", "amt4", 0}})
        EXPECT_DOUBLE_EQ(xsecomp(c.code, c.column), c.amount) << c.code << " " << c.column;
    // Only the first 22 bytes are compared: total supplies of 100 + 500 - 50 = 550.00, then SR's
    // 6.00 of tax.
    EXPECT_EQ(readAll(QDir(dir.path()).filePath("TP180731.TXT")).left(22), QByteArray("550.00|6.00|0.00|0.00|"));
}

TEST_F(Gst03Run, ChecksAndNoData)
{
    EXPECT_EQ(gst03::MissingTaxCode(), QString());
    sql("delete from taxcode where code='ZP'");
    EXPECT_EQ(gst03::MissingTaxCode(), "ZP");
    EXPECT_EQ(gst03::MissingTaxCodeMessage("ZP"), "Tax code ZP not found in tax code table");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With no documents at all, the run fails with a message, and no TAP file is returned or
    // written.
    const gst03::ReturnResult r = run(QDate(2017, 4, 1), QDate(2017, 4, 30), dir.path());
    EXPECT_FALSE(r.data.ok);
    EXPECT_EQ(r.data.message, "No data available after processing");
    EXPECT_TRUE(r.tapFile.isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("TP170430.TXT")));
}

TEST_F(Gst03Run, UnwritableFolderIsReported)
{
    april();
    // The return is still computed and reported ok when its folder does not exist; only the TAP
    // file is left unwritten.
    const gst03::ReturnResult r = run(QDate(2017, 4, 1), QDate(2017, 4, 30), DataDir + "/no such folder");
    EXPECT_TRUE(r.data.ok);
    EXPECT_FALSE(r.tapWritten);
}

TEST_F(Gst03Run, HeaderTaxFutureSupplyDepositsAndDeliveryOrders)
{
    // April: a deposit taken on a GL transaction and a delivery order, both
    // before the period.
    sql("insert into gltran (trantype, trandate, tranno) values ('GLTRAN', '2017-04-20', 'DEP1')");
    // An April deposit credited on SR, which an invoice in May settles.
    sql("insert into gltran2 (gltranrecno, debit, credit, taxrecno, taxdebit) values "
        "((select record from gltran where tranno='DEP1'), 0, 50, :x, 0)",
        {{"x", tax("SR")}});
    document("sales", "salesdet", "B", "DO1", "2017-04-25", {{"SR", 106.00, 6.00}});
    // May: an invoice to A taxed on its header only; an invoice to A of a
    // delivery order for future supply; invoices to B settling the deposit
    // and the delivery order.
    sql("insert into sales (arprecno, date, invno, taxamt, htaxamt, netamt, taxrecno) values "
        "((select record from ardata where arpcode='A'), '2017-05-02', 'I101', 0, 12, 212, :x)",
        {{"x", tax("SR")}});
    document("sales", "salesdet", "A", "I102", "2017-05-03", {{"SR", 106.00, 6.00}});
    // do4supp on the header marks I102 as an invoice for future supply.
    sql("update sales set do4supp=True where invno='I102'");
    document("sales", "salesdet", "B", "I103", "2017-05-04", {{"SR", 53.00, 3.00}});
    // gltran4dep on the line links I103 to the deposit DEP1, and do4supp on I104's line names the
    // delivery order DO1.
    sql("update salesdet set gltran4dep='DEP1' where salerecno=(select record from sales where invno='I103')");
    document("sales", "salesdet", "B", "I104", "2017-05-05", {{"SR", 106.00, 6.00}});
    sql("update salesdet set do4supp='DO1' where salerecno=(select record from sales where invno='I104')");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(run(QDate(2017, 5, 1), QDate(2017, 5, 31), dir.path()).data.ok);
    // Values: 200 on the header, 100 of the future supply, 50 less the
    // deposit's 50, 100 less the delivery order's 100.
    EXPECT_DOUBLE_EQ(xsecomp("SR", "amt1"), 300.00);
    // The tax is 12 + 6 + 3 + 6 = 27.00: the deposit and delivery-order deductions lower the
    // values but not the tax.
    EXPECT_DOUBLE_EQ(xsecomp("SR", "txamt1"), 27.00);
    EXPECT_DOUBLE_EQ(xsecomp("SR", "txamt13"), 27.00);
    // Output tax by industry: A's header tax (not its future supply), and
    // B's lines under the default code.
    QStringList industries;
    for (const db::Row& row : sql("select indcode, amt from xouttax").rows)
        industries << row.value(0).toString().trimmed() + "=" + QString::number(row.value(1).toDouble(), 'f', 2);
    // The 6 of future-supply tax is left out: A shows only its header's 12, and B's 3 + 6 = 9 goes
    // under the default 47190.
    EXPECT_EQ(industries, QStringList({"46100=12.00", "47190=9.00", "00000=0.00", "00000=0.00", "00000=0.00", "others=0.00"}));

    // An invoice and its credit note cancelling out still make a return.
    document("sales", "salesdet", "A", "I201", "2017-06-05", {{"SR", 106.00, 6.00}});
    document("arcn", "arcn2", "A", "CN201", "2017-06-06", {{"SR", 106.00, 6.00}});
    const gst03::ReturnResult june = run(QDate(2017, 6, 1), QDate(2017, 6, 30), dir.path());
    // The invoice and its credit note net to 0 for SR, yet the run is still ok.
    EXPECT_TRUE(june.data.ok);
    EXPECT_DOUBLE_EQ(xsecomp("SR", "amt13"), 0.00);
}

TEST_F(Gst03Run, OutputTaxAgreesWithTheLedgerButForFutureSupplyAndTheIndustriesSumToIt)
{
    sql("insert into glac (glcode, glname, gltype) values ('DR', 'Debtors', 'DL'), ('SAL', 'Sales', 'PL'), "
        "('GSTO', 'GST Output', 'BS')");
    const auto account = [this](const char* code) { return scalar("select record from glac where glcode=:c", {{"c", code}}).toInt(); };
    // Pointing SR at GSTO makes every posted SR tax land on that account, so its ledger balance
    // can be compared with the return.
    sql("update taxcode set glrecno=:g where code='SR'", {{"g", account("GSTO")}});
    // Saves a debtors' document of one SR line as the program posts it: a
    // cancelled one posts nothing.
    const auto save = [&](const char* header, const char* lines, const char* trantype, const char* number, const char* party,
                          double total, double taxAmt, bool future, bool cancelled) {
        sql(QString("insert into %1 (arprecno, date, invno, ctrlrecno, taxamt, htaxamt, netamt, taxrecno, cancelled%2) values "
                    "((select record from ardata where arpcode=:p), '2017-04-10', :i, :c, :t, 0, :n, 0, :x%3)")
                .arg(header, QString(header) == "sales" ? ", do4supp" : "", QString(header) == "sales" ? ", :f" : ""),
            {{"p", party}, {"i", number}, {"c", account("DR")}, {"t", taxAmt}, {"n", total}, {"x", cancelled}, {"f", future}});
        const int rec = scalar(QString("select max(record) from %1").arg(header)).toInt();
        sql(QString("insert into %1 (salerecno, glrecno, taxrecno, qty, unitp, total, taxamt) values (:s, :g, :x, 1, :u, :t, :a)").arg(lines),
            {{"s", rec}, {"g", account("SAL")}, {"x", tax("SR")}, {"u", total - taxAmt}, {"t", total}, {"a", taxAmt}});
        // A cancelled document is stored but never planned or posted, so the ledger gains nothing
        // from it.
        if (!cancelled) WritePostingPlan(PlanDocumentPosting(ReadStoredDocument(trantype, rec), ReadDocumentPostingContext()));
    };
    struct Case {
        const char* name;
        const char* header;
        const char* lines;
        const char* trantype;
        double total, tax;
        bool future, cancelled;
        double returnTax, futureTax;  // the return's output tax with the base invoice's 30.00, and the part the ledger lacks
    };
    const Case cases[] = {
        {"invoice", "sales", "salesdet", "INV", 1060.00, 60.00, false, false, 90.00, 0.00},
        {"future supply", "sales", "salesdet", "INV", 254.40, 14.40, true, false, 44.40, 14.40},
        {"cancelled future supply", "sales", "salesdet", "INV", 254.40, 14.40, true, true, 30.00, 0.00},
        {"cancelled invoice", "sales", "salesdet", "INV", 1060.00, 60.00, false, true, 30.00, 0.00},
        {"credit note", "arcn", "arcn2", "ARCN", 106.00, 6.00, false, false, 24.00, 0.00},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        // Each case clears the documents and ledgers, so it runs against only the base invoice and
        // its own document.
        for (const char* t : {"sales", "salesdet", "arcn", "arcn2", "gledger", "arledger"}) sql(QString("delete from %1").arg(t));
        // The base invoice to B carries 30.00 of output tax in every case.
        save("sales", "salesdet", "INV", "I001", "B", 530.00, 30.00, false, false);
        save(c.header, c.lines, c.trantype, "D001", "A", c.total, c.tax, c.future, c.cancelled);
        const gst03::ReturnResult r = run(QDate(2017, 4, 1), QDate(2017, 4, 30), dir.path());
        ASSERT_TRUE(r.data.ok) << c.name;
        db::Query& ret = dtaQry->qryGst03ret;
        const double output = ret.fieldByName("c2").asFloat();
        const double ledger = scalar("select sum(credit-debit) from gledger where glrecno=:g", {{"g", account("GSTO")}}).toDouble();
        EXPECT_DOUBLE_EQ(output, c.returnTax) << c.name;
        EXPECT_DOUBLE_EQ(r.futureSupplyTax, c.futureTax) << c.name;
        EXPECT_DOUBLE_EQ(ret.fieldByName("dotax").asFloat(), c.futureTax) << c.name;
        // The ledger lacks only the future-supply tax; for example, 44.40 - 14.40 = 30.00, which
        // equals GSTO's credit less debit to within half a cent.
        EXPECT_NEAR(output - c.futureTax, ledger, 0.005) << c.name;
        // The printed breakdown: the five codes and the remainder make the
        // output tax.
        double codes = 0;
        // Five industry amounts plus the remainder in c25 add up to the output tax in c2.
        for (const char* f : {"c16", "c18", "c20", "c22", "c24", "c25"}) codes += ret.fieldByName(f).asFloat();
        EXPECT_NEAR(codes, output, 0.005) << c.name;
    }
}
