/*
 * Checks the GST audit file export end to end. GafFixture seeds a company and runs exportMarch;
 * each test reads the result back through written() or writtenLines() and queries the database
 * with scalar() and sql(). The tests cover the golden file and its userlog entry, progress steps
 * and gauge, bar marking and code-page encoding, amount text, per-account running balances, and
 * the page cache left as found. They also cover empty periods, the company-name fallback, credit
 * notes, transaction-id width, postings without an account, folder, file and symlink errors, and
 * the read-back listing.
 */
#include "ledger/gstauditfile.h"
#include "tests/ledger/gaffixture.h"
#include "tests/support/golden.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

using GstAuditFile = GafFixture;

TEST_F(GstAuditFile, MarchMatchesTheFileWrittenByHand)
{
    const GafResult r = exportMarch();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, "GAF created successfully");
    // The bytes are read as Latin-1, so each byte of the file becomes one character before it is
    // compared with the golden text.
    EXPECT_TRUE(testsupport::matchesGoldenFile("tests/ledger/golden/gaf_march2017.txt", QString::fromLatin1(written())));
    // A successful export leaves one EXPGAF userlog entry whose remarks hold the period and the
    // full path of the written file.
    EXPECT_EQ(scalar("select remarks from userlog where action='EXPGAF'").toString(),
              "01/03/2017 To 31/03/2017, " + out_.path() + "/GafName.txt");
}

TEST_F(GstAuditFile, StepsAndTheGaugeMovingOverTheAccounts)
{
    // Records every step text and every (position, maximum) pair in the order they arrive; log
    // lines are ignored.
    struct Sink : ui::ProgressSink {
        void step(const QString& text) override { steps << text; }
        void position(int position, int maximum) override { gauge << QPair<int, int>(position, maximum); }
        void logLine(const QString&) override {}
        QStringList steps;
        QList<QPair<int, int>> gauge;
    } sink;
    ASSERT_TRUE(exportMarch({2017, 3, 1}, {2017, 3, 31}, sink).ok);
    // "Creating GL Data..." is expected twice, once on each side of "Serializing Transactions...".
    EXPECT_EQ(sink.steps, (QStringList{"Creating Company Data...", "Creating Purchases Data...",
                                       "Creating Supplies Data...", "Creating GL Data...",
                                       "Serializing Transactions...", "Creating GL Data..."}));
    // One position per purchase row read, then per supply row, then per
    // account, each from 0 up to its number.
    const int purchases = scalar(
                              "select count(*) from apinv a left join apinv2 b on a.record=b.salerecno where "
                              "a.date between '2017-03-01' and '2017-03-31'")
                              .toInt();
    // Through the left joins, a header with no detail lines still counts as one row read.
    const int supplies = scalar(
                             "select count(*) from sales a left join salesdet b on a.record=b.salerecno where "
                             "a.date between '2017-03-01' and '2017-03-31'")
                             .toInt();
    const int accounts = scalar("select count(distinct glcode) from glac").toInt();
    // With zero rows the expected gauge would be a lone (0, 0) pair, which proves little, so the
    // data must actually hold rows.
    ASSERT_GT(purchases, 0);
    ASSERT_GT(supplies, 0);
    ASSERT_GT(accounts, 2);
    QList<QPair<int, int>> expected;
    // For example, with 3 purchase rows the gauge must show (0,3), (1,3), (2,3) and (3,3) before
    // the supplies start at (0, n).
    for (const int n : {purchases, supplies, accounts})
        for (int i = 0; i <= n; ++i) expected << qMakePair(i, n);
    EXPECT_EQ(sink.gauge, expected);
}

TEST_F(GstAuditFile, ABarInANameIsMarkedAndCounted)
{
    // The bar inside the debtor name adds one field separator to every supply record that carries
    // this name.
    sql("update ardata set arpname='A|B Trading' where arpcode='D1'");
    sql("delete from salesdet where maindesc='Widget'");
    sql("update apdata set arpname='Caf\u00e9 \u20ac \u0101' where arpcode='C1'");
    const GafResult r = exportMarch();
    ASSERT_TRUE(r.ok);
    // Exactly one written line has too many bars, and the message reports that count in the
    // singular.
    EXPECT_EQ(r.errorLines, 1);
    EXPECT_EQ(r.message, "1 line detected with more vertical bars than allowed. Please review contents of the GAF file.");
    // The first number is the count of bars the record holds and the second the 16 allowed, as the
    // GafRecord case below shows with 3 bars.
    EXPECT_TRUE(writtenLines().at(4).startsWith(">>Error (17/16) S|A|B Trading|"));
    // é is 0xE9, € 0x80, and a character outside the code page "?".
    EXPECT_TRUE(written().contains(QByteArray("P|Caf\xE9 \x80 ?|")));
    int errors = 0;
    // A record is the type letter followed by each field and a bar; "S|A|B|" holds 3 bars, which
    // marks it and raises the counter.
    EXPECT_EQ(GafRecord('S', {"A|B"}, &errors), ">>Error (3/16) S|A|B|");
    EXPECT_EQ(errors, 1);
}

TEST_F(GstAuditFile, CountryCapitalsKeepTheirAccentsAndEachCharacterOutsideTheCodePageIsOneMark)
{
    sql("update country set name=:n where code='SG'", {{"n", QString::fromUtf8("C\u00f4te d'Ivoire \u00e9t\u00e9")}});
    // The vase is outside the Basic Multilingual Plane, so it is stored as a surrogate pair.
    sql("update salesdet set maindesc=:m where maindesc='Widget'", {{"m", QString::fromUtf8("Vase \U0001F3FA x")}});
    ASSERT_TRUE(exportMarch().ok);
    // Ô is 0xD4 and É 0xC9; the vase, two UTF-16 units, is one "?".
    EXPECT_TRUE(written().contains(QByteArray("|Vase ? x|100.00|0.00|ZRE|C\xD4TE D'IVOIRE \xC9T\xC9|USD|")))
        << written().toStdString();
    // Both the supplementary character U+20000 and ā (U+0101) fall outside the code page, and each
    // becomes a single "?".
    EXPECT_EQ(GafEncode(QString::fromUtf8("a\U00020000b\u0101")), QByteArray("a?b?"));
}

TEST(GafAmounts, AsTheFileWritesThem)
{
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {{1234567890.12, 2, "1234567890.12"}, {12345678901.23, 2, "12345678901.20"}, {-0.004, 2, "0.00"},
                 {45.123456, 5, "45.12346"},          {-318, 2, "-318.00"},                {0, 5, "0.00000"}};
    // The cases show amounts kept to 12 significant digits, so 12345678901.23 prints as ...901.20.
    // A negative amount that rounds to zero loses its sign, and rounding is to the nearest value,
    // so 45.123456 becomes 45.12346.
    for (const auto& c : cases) EXPECT_EQ(GafAmount(c.value, c.decimals), c.text) << c.value;
}

TEST_F(GstAuditFile, TwoAccountsOfOneNameKeepTheirOwnRuns)
{
    sql("delete from gledger");
    account("1010", "Bank", "BS");
    // Odd days post to 1000 and even days to 1010, so the two accounts' postings alternate by
    // date.
    for (int day = 1; day <= 4; ++day) post(day % 2 ? "1000" : "1010", {2017, 3, day}, 10, 0, "GLTRAN", "JV", "x");
    ASSERT_TRUE(exportMarch().ok);
    QStringList l;
    for (const QString& line : writtenLines())
        if (line.startsWith("L|")) l << line.section('|', 2, 2) + ":" + line.section('|', 5, 5) + ":" + line.section('|', 12, 12);
    // Each account starts at its own OPENING BALANCE of 0.00 and adds only its own 10.00 debits,
    // even though the dates interleave.
    EXPECT_EQ(l.join(' '), "1000:OPENING BALANCE:0.00 1000:x:10.00 1000:x:20.00 "
                           "1010:OPENING BALANCE:0.00 1010:x:10.00 1010:x:20.00");
}

TEST_F(GstAuditFile, TheExportLeavesTheConnectionsPageCacheAsItFoundIt)
{
    const qint64 before = scalar("pragma cache_size").toLongLong();
    // A nonzero starting value lets the comparison after the export show that the setting was put
    // back.
    ASSERT_NE(before, 0);
    ASSERT_TRUE(exportMarch().ok);
    EXPECT_EQ(scalar("pragma cache_size").toLongLong(), before);
}

TEST_F(GstAuditFile, AnEmptyPeriodWritesTheCompanyOpeningAndFooterRecords)
{
    // May holds no transactions, so only the company, opening-balance and footer records are
    // written.
    const GafResult r = exportMarch({2017, 5, 1}, {2017, 5, 31});
    ASSERT_TRUE(r.ok);
    const QStringList lines = writtenLines();
    EXPECT_TRUE(lines.first().startsWith("C|CONTOH SDN BHD|"));
    EXPECT_EQ(lines.filter("|OPENING BALANCE|").size(), 6);
    // The footer shows zero purchases and supplies. Its 6 matches the six OPENING BALANCE lines,
    // with equal debit and credit totals of 2466.00.
    EXPECT_EQ(lines.at(lines.size() - 2), "F|0|0.00|0.00|0|0.00|0.00|6|2466.00|2466.00|0.00|");
    // The file ends with CR LF, so splitting it leaves one empty last entry.
    EXPECT_EQ(lines.last(), "");
}

TEST_F(GstAuditFile, TheCompanyRecordNamesTheCompanyTheProgramShowsWhenThePreferencesHoldNoName)
{
    sql("update prefer set coname=''");
    // The doubled "&&" in the shown name is written to the file as a single "&".
    ReportParams[1] = QStringLiteral("Syarikat Ali && Abu Sdn Bhd");
    ASSERT_TRUE(exportMarch().ok);
    EXPECT_TRUE(writtenLines().first().startsWith("C|Syarikat Ali & Abu Sdn Bhd|123456-A|000111222333|"))
        << writtenLines().first().toStdString();
}

TEST_F(GstAuditFile, SupplyRecordsListTheInvoicesOnlyAndACreditNoteReachesTheLedgerRecords)
{
    // A credit note of the period is no supply record: the file's supplies
    // are its invoices' lines, while the GST-03 nets credit notes off its
    // supplies. Its postings are L records like every other posting.
    const int cn = invoice("arcn", "D1", "CN-0001", QDate(2017, 3, 20), 53, 3, 0, "");
    sql("insert into arcn2 (salerecno, maindesc, total, taxamt, taxrecno) values (:s, 'Returned consulting', 53, 3, "
        "(select record from taxcode where code='SR'))",
        {{"s", cn}});
    post("4000", {2017, 3, 20}, 50, 0, "CN", "CN-0001", "Kedai Pelangi");
    post("2000", {2017, 3, 20}, 3, 0, "CN", "CN-0001", "Kedai Pelangi");
    post("1000", {2017, 3, 20}, 0, 53, "CN", "CN-0001", "Kedai Pelangi");
    ASSERT_TRUE(exportMarch().ok);
    const QStringList lines = writtenLines();
    // Only the two invoice supply lines remain; the credit note adds no S record.
    EXPECT_EQ(lines.filter(QRegularExpression("^S\\|")).size(), 2);
    EXPECT_TRUE(lines.filter("CN-0001").filter(QRegularExpression("^S\\|")).isEmpty());
    EXPECT_EQ(lines.filter(QRegularExpression("^L\\|.*\\|CN-0001\\|CN\\|")).size(), 3);
    // The footer's supplies: 500.00 + 100.00 with 30.00 GST, without the note.
    EXPECT_TRUE(lines.at(lines.size() - 2).contains("F|3|450.00|27.00|2|600.00|30.00|"))
        << lines.at(lines.size() - 2).toStdString();
}

TEST_F(GstAuditFile, TransactionIdsWidenPastNineThousandNineHundredAndNinetyNinePostings)
{
    for (const int postings : {9999, 10000}) {
        sql("delete from gledger");
        // The recursive query inserts the requested number of one-unit debit postings to account
        // 1000, numbered JV00001 upward.
        sql("with recursive n(i) as (select 1 union all select i+1 from n where i<:c) insert into gledger (glrecno, "
            "trandate, tranno, sdesc, debit, credit, trantype, tranrecno) select (select record from glac where "
            "glcode='1000'), '2017-03-15', printf('JV%05d', i), 'x', 1, 0, 'GLTRAN', i from n",
            {{"c", postings}});
        ASSERT_TRUE(exportMarch().ok);
        const QStringList lines = writtenLines();
        // The sequence takes four digits while the posting count fits in four (9999), and five
        // once it reaches 10000.
        EXPECT_EQ(lines.at(7).section('|', 7, 7), postings == 9999 ? "2017-03-0001" : "2017-03-00001");
    }
}

TEST_F(GstAuditFile, APostingWithoutAnAccountIsNotListedButKeepsItsTransactionNumber)
{
    sql("delete from gledger");
    // A posting with a null glrecno belongs to no account.
    sql("insert into gledger (glrecno, trandate, tranno, sdesc, debit, credit, trantype) values (null, '2017-03-03', "
        "'JV1', 'lost', 5, 0, 'GLTRAN')");
    post("1000", {2017, 3, 5}, 10, 0, "GLTRAN", "JV2", "kept");
    const GafResult r = exportMarch();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const QStringList lines = writtenLines();
    EXPECT_TRUE(lines.filter("|lost|").isEmpty());
    const QStringList kept = lines.filter("|kept|");
    ASSERT_EQ(kept.size(), 1);
    // The unlisted posting still uses sequence number 1, so the kept one is numbered 0002.
    EXPECT_EQ(kept.first().section('|', 7, 7), "2017-03-0002");
}

TEST_F(GstAuditFile, FolderAndFileErrors)
{
    EXPECT_EQ(GafFolderError(""), "Directory cannot be blank");
    EXPECT_EQ(GafFolderError(out_.path() + "/missing"), "Directory does not exist");
    EXPECT_EQ(GafFolderError(out_.path()), "");
    // A folder that already ends with a slash is joined to the name without doubling it.
    EXPECT_EQ(GafFilePath("/tmp/Gaf Files/", "GAFNAME.TXT"), "/tmp/Gaf Files/GAFNAME.TXT");
    GafExport e;
    e.dateFrom = {2017, 3, 1};
    e.dateTo = {2017, 3, 31};
    e.folder = out_.path() + "/missing";
    e.fileName = "GAFNAME.TXT";
    // ExportGAF is called directly with a folder that does not exist, so the file cannot be
    // created.
    const GafResult r = ExportGAF(e);
    EXPECT_FALSE(r.ok);
    // The cause on a second line.
    EXPECT_TRUE(r.message.startsWith("Unable to create GAF\n")) << r.message.toStdString();
    EXPECT_GT(r.message.size(), QString("Unable to create GAF\n").size()) << r.message.toStdString();
    // A failed export writes no EXPGAF userlog entry.
    EXPECT_EQ(count("userlog where action='EXPGAF'"), 0);

    // A link planted under the file's name: refused by name, what it points
    // at kept.
    const QString victim = out_.path() + "/victim";
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("kept");
    v.close();
    // The link takes the exact name exportMarch writes to, so a write through it would change the
    // victim.
    ASSERT_TRUE(QFile::link(victim, out_.path() + "/GafName.txt"));
    const GafResult linked = exportMarch();
    EXPECT_FALSE(linked.ok);
    EXPECT_TRUE(linked.message.contains("is a symbolic link")) << linked.message.toStdString();
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    // The export refused the link without writing through it, and the victim keeps its bytes.
    EXPECT_EQ(v.readAll(), QByteArray("kept"));
    EXPECT_EQ(count("userlog where action='EXPGAF'"), 0);
}

TEST_F(GstAuditFile, TheListingReadsTheFileBackLineByLine)
{
    sql("update apdata set arpname='Caf\u00e9 \u20ac' where arpcode='C1'");
    ASSERT_TRUE(exportMarch().ok);
    const QStringList lines = GafListingLines(out_.path() + "/GafName.txt");
    // The trailing CR LF leaves no extra entry in the listing, unlike writtenLines().
    ASSERT_EQ(lines.size(), writtenLines().size() - 1);  // the file ends with CR LF
    EXPECT_EQ(lines.first(), writtenLines().first());
    // The listing decodes the code page back, so é and € read back as themselves.
    EXPECT_TRUE(lines.at(1).startsWith("P|Caf\u00e9 \u20ac|998877-K|"));

    // Lines are cut at 160 characters; a last line without CR LF is read too.
    QFile f(out_.path() + "/long.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The second line has no CR LF, and its 0x81 byte has no character in the code page.
    f.write(QByteArray(200, 'x') + "\r\n" + QByteArray("\xE9\x80\x81|"));
    f.close();
    // The first line is cut to 160 characters, and the unmapped byte reads back as "?".
    EXPECT_EQ(GafListingLines(f.fileName()), QStringList({QString(160, 'x'), "\u00e9\u20ac?|"}));
    // A file that does not exist gives an empty listing rather than an error.
    EXPECT_TRUE(GafListingLines(out_.path() + "/missing.txt").isEmpty());
}

}  // namespace
