#include "ledger/gstauditfile.h"
#include "tests/support/companyfixture.h"
#include "tests/support/golden.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

class GstAuditFile : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        ProgramDate = QDate(2017, 4, 15);
        ProgramVersion = "2023.1.03";
        Settings[slot::LogUser] = true;
        sql("insert into mnpsmain (name, realname, override) values ('ADMIN', 'Admin', False)");
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        sql("delete from prefer");
        sql("insert into prefer (coname, conumber, cogstno, gafversion, gafname) values ('CONTOH SDN BHD', "
            "'123456-A', '000111222333', 'GAFv1.0.0', 'GAFNAME.TXT')");
        for (const char* code : {"TX", "IM", "SR", "ZRE"}) {
            sql("delete from taxcode where code=:c", {{"c", QString::fromLatin1(code)}});
            sql("insert into taxcode (code, rate) values (:c, 6)", {{"c", QString::fromLatin1(code)}});
        }
        sql("insert into currency (code, name) values ('USD', 'US Dollar')");
        sql("insert into country (code, name) values ('SG', 'Singapore')");
        sql("insert into apdata (arpcode, arpname, arpbrnno, arpgstno) values ('C1', 'Bekal Jaya Sdn Bhd', "
            "'998877-K', '001122334455')");
        sql("insert into ardata (arpcode, arpname, arpbrnno, arpgstno) values ('D1', 'Kedai Pelangi', '112233-X', "
            "'')");
        const int pi1 = invoice("apinv", "C1", "PI-001", QDate(2017, 3, 5), 318, 18, 0, "");
        line("apinv2", pi1, "Paper A4", 106, 6, "TX", "", "", 0, 0, "");
        line("apinv2", pi1, "Motor parts", 212, 12, "IM", "", "USD", 45.12345, 2.70741, "K1-778899");
        const int pi2 = invoice("apinv", "C1", "PI-002", QDate(2017, 3, 20), 159, 0, 9, "TX");
        line("apinv2", pi2, "Paper", 80, 0, "TX", "", "", 0, 0, "");
        line("apinv2", pi2, "Ink", 70, 0, "TX", "", "", 0, 0, "");
        const int pi0 = invoice("apinv", "C1", "PI-000", QDate(2017, 2, 28), 10, 0, 0, "");
        line("apinv2", pi0, "Earlier", 10, 0, "TX", "", "", 0, 0, "");
        const int inv = invoice("sales", "D1", "INV-0001", QDate(2017, 3, 10), 630, 30, 0, "");
        line("salesdet", inv, "Consulting", 530, 30, "SR", "", "", 0, 0, "");
        line("salesdet", inv, "Widget", 100, 0, "ZRE", "SG", "USD", 23.5, 0, "");

        account("1000", "Bank", "BS");
        account("2000", "GST", "BS");
        account("2100", "Creditors Control", "CL");
        account("3000", "Retained Earnings", "RE");
        account("4000", "Sales", "PL");
        account("5000", "Purchases", "PL");
        post("1000", {2017, 1, 31}, 1000, 0, "GLOB", "", "");
        post("3000", {2017, 1, 31}, 0, 1000, "GLOB", "", "");
        post("1000", {2017, 2, 15}, 200, 0, "INV", "INV-0000", "");
        post("4000", {2017, 2, 15}, 0, 200, "INV", "INV-0000", "");
        post("5000", {2017, 3, 5}, 300, 0, "APINV", "PI-001", "Bekal Jaya Sdn Bhd");
        post("2000", {2017, 3, 5}, 18, 0, "APINV", "PI-001", "Bekal Jaya Sdn Bhd");
        post("2100", {2017, 3, 5}, 0, 318, "APINV", "PI-001", "Bekal Jaya Sdn Bhd");
        post("4000", {2017, 3, 10}, 0, 600, "INV", "INV-0001", "Kedai Pelangi");
        post("2000", {2017, 3, 10}, 0, 30, "INV", "INV-0001", "Kedai Pelangi");
        post("1000", {2017, 3, 10}, 630, 0, "INV", "INV-0001", "Kedai Pelangi");
        post("1000", {2017, 3, 12}, 0, 318, "GLTRAN", "PV0001", "Pay Bekal | March");
        post("2100", {2017, 3, 12}, 318, 0, "GLTRAN", "PV0001", "Pay Bekal | March");
    }

    int invoice(const QString& table, const QString& party, const QString& no, const QDate& d, double net, double tax,
                double htax, const QString& htaxcode)
    {
        const QString parties = table == "apinv" ? "apdata" : "ardata";
        sql("insert into " + table + " (arprecno, invno, date, netamt, taxamt, htaxamt, taxrecno) values ((select "
            "record from " + parties + " where arpcode=:p), :n, :d, :net, :t, :h, coalesce((select record from "
            "taxcode where code=:hc), 0))",
            {{"p", party}, {"n", no}, {"d", d}, {"net", net}, {"t", tax}, {"h", htax}, {"hc", htaxcode}});
        return scalar("select max(record) from " + table).toInt();
    }

    void line(const QString& table, int invoice, const QString& desc, double total, double tax, const QString& taxcode,
              const QString& country, const QString& currency, double fx, double fxgst, const QString& decl)
    {
        sql("insert into " + table + " (salerecno, maindesc, total, taxamt, taxrecno, cntryrecno, currecno, "
            "fxamtexgst, fxamtgst, impdeclform) values (:s, :m, :t, :x, (select record from taxcode where code=:tc), "
            "coalesce((select record from country where code=:c), 0), coalesce((select record from currency where "
            "code=:cu), 0), :fx, :fg, :dc)",
            {{"s", invoice}, {"m", desc}, {"t", total}, {"x", tax}, {"tc", taxcode}, {"c", country},
             {"cu", currency}, {"fx", fx}, {"fg", fxgst}, {"dc", decl}});
    }

    void account(const QString& code, const QString& name, const QString& type)
    {
        sql("insert into glac (glcode, glname, gltype) values (:c, :n, :t)", {{"c", code}, {"n", name}, {"t", type}});
    }

    void post(const QString& code, const QDate& d, double debit, double credit, const QString& type,
              const QString& no, const QString& sdesc)
    {
        sql("insert into gledger (glrecno, trandate, tranno, sdesc, debit, credit, trantype, tranrecno) values "
            "((select record from glac where glcode=:g), :d, :n, :s, :dr, :cr, :t, 1)",
            {{"g", code}, {"d", d}, {"n", no}, {"s", sdesc}, {"dr", debit}, {"cr", credit}, {"t", type}});
    }

    GafResult exportMarch(const QDate& from = {2017, 3, 1}, const QDate& to = {2017, 3, 31})
    {
        GafExport e;
        e.dateFrom = from;
        e.dateTo = to;
        e.folder = out_.path();
        e.fileName = "GafName.txt";
        return ExportGAF(e);
    }

    QByteArray written() const
    {
        QFile f(out_.path() + "/GafName.txt");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QStringList writtenLines() const { return QString::fromLatin1(written()).split("\r\n"); }

    testsupport::TempFolder out_;
};

TEST_F(GstAuditFile, MarchMatchesTheFileWrittenByHand)
{
    const GafResult r = exportMarch();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, "GAF created successfully");
    EXPECT_TRUE(testsupport::matchesGoldenFile("tests/ledger/golden/gaf_march2017.txt", QString::fromLatin1(written())));
    EXPECT_EQ(scalar("select remarks from userlog where action='EXPGAF'").toString(),
              "01/03/2017 To 31/03/2017, " + out_.path() + "/GafName.txt");
}

TEST_F(GstAuditFile, ABarInANameIsMarkedAndCounted)
{
    sql("update ardata set arpname='A|B Trading' where arpcode='D1'");
    sql("delete from salesdet where maindesc='Widget'");
    sql("update apdata set arpname='Caf\u00e9 \u20ac \u0101' where arpcode='C1'");
    const GafResult r = exportMarch();
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.errorLines, 1);
    EXPECT_EQ(r.message, "1 line detected with more vertical bars than allowed. Please review contents of the GAF file.");
    EXPECT_TRUE(writtenLines().at(4).startsWith(">>Error (17/16) S|A|B Trading|"));
    // é is 0xE9, € 0x80, and a character outside the code page "?".
    EXPECT_TRUE(written().contains(QByteArray("P|Caf\xE9 \x80 ?|")));
    int errors = 0;
    EXPECT_EQ(GafRecord('S', {"A|B"}, &errors), ">>Error (3/16) S|A|B|");
    EXPECT_EQ(errors, 1);
}

TEST(GafAmounts, AsTheFileWritesThem)
{
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {{1234567890.12, 2, "1234567890.12"}, {12345678901.23, 2, "12345678901.20"}, {-0.004, 2, "0.00"},
                 {45.123456, 5, "45.12346"},          {-318, 2, "-318.00"},                {0, 5, "0.00000"}};
    for (const auto& c : cases) EXPECT_EQ(GafAmount(c.value, c.decimals), c.text) << c.value;
}

TEST_F(GstAuditFile, TwoAccountsOfOneNameKeepTheirOwnRuns)
{
    sql("delete from gledger");
    account("1010", "Bank", "BS");
    for (int day = 1; day <= 4; ++day) post(day % 2 ? "1000" : "1010", {2017, 3, day}, 10, 0, "GLTRAN", "JV", "x");
    ASSERT_TRUE(exportMarch().ok);
    QStringList l;
    for (const QString& line : writtenLines())
        if (line.startsWith("L|")) l << line.section('|', 2, 2) + ":" + line.section('|', 5, 5) + ":" + line.section('|', 12, 12);
    EXPECT_EQ(l.join(' '), "1000:OPENING BALANCE:0.00 1000:x:10.00 1000:x:20.00 "
                           "1010:OPENING BALANCE:0.00 1010:x:10.00 1010:x:20.00");
}

TEST_F(GstAuditFile, AnEmptyPeriodWritesTheCompanyOpeningAndFooterRecords)
{
    const GafResult r = exportMarch({2017, 5, 1}, {2017, 5, 31});
    ASSERT_TRUE(r.ok);
    const QStringList lines = writtenLines();
    EXPECT_TRUE(lines.first().startsWith("C|CONTOH SDN BHD|"));
    EXPECT_EQ(lines.filter("|OPENING BALANCE|").size(), 6);
    EXPECT_EQ(lines.at(lines.size() - 2), "F|0|0.00|0.00|0|0.00|0.00|6|2466.00|2466.00|0.00|");
    EXPECT_EQ(lines.last(), "");
}

TEST_F(GstAuditFile, TransactionIdsWidenPastNineThousandNineHundredAndNinetyNinePostings)
{
    for (const int postings : {9999, 10000}) {
        sql("delete from gledger");
        sql("with recursive n(i) as (select 1 union all select i+1 from n where i<:c) insert into gledger (glrecno, "
            "trandate, tranno, sdesc, debit, credit, trantype, tranrecno) select (select record from glac where "
            "glcode='1000'), '2017-03-15', printf('JV%05d', i), 'x', 1, 0, 'GLTRAN', i from n",
            {{"c", postings}});
        ASSERT_TRUE(exportMarch().ok);
        const QStringList lines = writtenLines();
        EXPECT_EQ(lines.at(7).section('|', 7, 7), postings == 9999 ? "2017-03-0001" : "2017-03-00001");
    }
}

TEST_F(GstAuditFile, FolderAndFileErrors)
{
    EXPECT_EQ(GafFolderError(""), "Directory cannot be blank");
    EXPECT_EQ(GafFolderError(out_.path() + "/missing"), "Directory does not exist");
    EXPECT_EQ(GafFolderError(out_.path()), "");
    EXPECT_EQ(GafFilePath("/tmp/Gaf Files/", "GAFNAME.TXT"), "/tmp/Gaf Files/GAFNAME.TXT");
    GafExport e;
    e.dateFrom = {2017, 3, 1};
    e.dateTo = {2017, 3, 31};
    e.folder = out_.path() + "/missing";
    e.fileName = "GAFNAME.TXT";
    const GafResult r = ExportGAF(e);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Unable to create GAF");
    EXPECT_EQ(count("userlog where action='EXPGAF'"), 0);
}

}  // namespace
