// Document numbers and asset codes drawn from their counters.

#include "services/comutils.h"
#include "tests/support/companyfixture.h"

#include <QProcess>
#include <QSet>

#include <memory>
#include <vector>

namespace {

class NumberingTest : public CompanyFixture {
protected:
    // Each test starts with the preferences table closed after OpenTables has prepared it.
    void SetUp() override
    {
        CompanyFixture::SetUp();
        ASSERT_TRUE(OpenTables(QStringLiteral("prefer"), true));
        dtaMod->tblPrefer.close();
    }

    // Draws the next number for the key and returns it; counter() reads the counter it leaves
    // behind.
    QString next(const QString& key)
    {
        QString no;
        NextDocumentNumber(key, no);
        return no;
    }
    // Reads one field from the single prefer row.
    int counter(const QString& field) { return scalar("select " + field + " from prefer").toInt(); }
};

TEST_F(NumberingTest, NumbersAreBuiltFromPrefixCounterPaddingAndSuffix)
{
    struct Case {
        const char* setup;  // an update of prefer, or ""
        const char* key;
        const char* number;
        const char* counterField;
        int counterAfter;
    };
    // A number is the trimmed prefix, the counter padded with zeros to lpad, and the suffix. For
    // example, "  AB  " becomes "AB", 1 padded to 4 digits is "0001", and with "/24" the result is
    // "AB0001/24". A counter of zero or below restarts at 1, and one wider than its padding is
    // kept whole. INV and ARINV share nextinvno, and a key with no row of its own uses the OT
    // counter.
    const Case cases[] = {
        {"", "INV", "IV00001", "nextinvno", 2},
        {"", "ARINV", "IV00002", "nextinvno", 3},  // the same counter
        {"nextinvno=0", "INV", "IV00001", "nextinvno", 2},
        {"nextinvno=-4", "INV", "IV00001", "nextinvno", 2},
        {"nextinvno=12345, invlpad=3", "INV", "IV12345", "nextinvno", 12346},  // never cut
        {"nextinvno=7, invlpad=0", "INV", "IV7", "nextinvno", 8},
        {"invprefix='  AB  ', invsuffix='/24', invlpad=4, nextinvno=1", "INV", "AB0001/24", "nextinvno", 2},
        {"", "CSNR", "00001CSNR", "nextcsnretnno", 2},
        {"", "RT", "RT00001", "nextrctno", 2},
        {"", "APPAY", "PV00001", "nextpvno", 2},
        {"", "GR", "GRN00001", "nextgrnno", 2},
        {"", "CSNS", "CSNS00001", "nextcsnsaleno", 2},
        {"", "ZZ", "OT00001", "nextotno", 2},  // a key of no row
        {"", "", "OT00002", "nextotno", 3},
    };
    for (const Case& c : cases) {
        // The updates build up across cases because prefer is never reset between them.
        if (*c.setup) sql(QStringLiteral("update prefer set ") + QString::fromLatin1(c.setup));
        EXPECT_EQ(next(QString::fromLatin1(c.key)), QString::fromLatin1(c.number)) << c.key << " " << c.setup;
        EXPECT_EQ(counter(QString::fromLatin1(c.counterField)), c.counterAfter) << c.key << " " << c.setup;
    }
}

TEST_F(NumberingTest, TypeNumbersDrawFromTheirSourceDocumentsCounter)
{
    sql("delete from gltype");
    sql("insert into gltype (typeno, \"desc\", srcdoc, shortcode) values ('4', 'Receipts', 'RT', 'RT'), "
        "('2', 'Payments', 'PV', 'PV')");
    // Type '4' has source document RT, so its number comes from the receipt counter under stem
    // RCT; an unknown type falls back to OT.
    EXPECT_EQ(DocumentNumberStem(QStringLiteral("4")), QStringLiteral("RCT"));
    EXPECT_EQ(next(QStringLiteral("4")), QStringLiteral("RT00001"));
    EXPECT_EQ(counter("nextrctno"), 2);
    EXPECT_EQ(next(QStringLiteral("2")), QStringLiteral("PV00001"));
    EXPECT_EQ(next(QStringLiteral("9")), QStringLiteral("OT00001"));  // no such type
    EXPECT_EQ(DocumentNumberStem(QStringLiteral("-")), QStringLiteral("OT"));
    // Type '2' and the unknown type leave the receipt counter where type '4' put it.
    EXPECT_EQ(counter("nextrctno"), 2);
}

TEST_F(NumberingTest, OpenPreferencesQueryShowsTheNewCounter)
{
    // The query is open before the draws and must show 3 after two draws, without being reopened.
    dtaQry3->qryPrefer.open();
    next(QStringLiteral("QT"));
    next(QStringLiteral("QT"));
    EXPECT_EQ(dtaQry3->qryPrefer.fieldByName(QStringLiteral("nextqtno")).asInteger(), 3);
}

TEST_F(NumberingTest, ARolledBackSaveGivesItsNumberBack)
{
    {
        // The draw runs inside the transaction. Destroying the transaction without a commit rolls
        // the counter back, so the next draw issues IV00001 again.
        db::Transaction tx(dtaTemp->dbaData);
        EXPECT_EQ(next(QStringLiteral("INV")), QStringLiteral("IV00001"));
    }
    EXPECT_EQ(next(QStringLiteral("INV")), QStringLiteral("IV00001"));
}

// Preferences that make a number longer than its documents keep (saved
// before they were checked, or a counter grown past its padding): the draw
// is refused naming the number and what to change, the counter stays, and
// nothing is cut. A key of every stem some routine draws.
TEST_F(NumberingTest, ANumberItsDocumentsCannotKeepIsNeverDrawn)
{
    struct Case {
        const char* key;
        const char* stem;
        const char* kind;
    };
    // Each case gives a key, the stem of its counter fields and the document name used in
    // messages. Every stem allows 20 characters.
    const Case cases[] = {
        {"RT", "rct", "receipt"},
        {"JV", "jv", "journal voucher"},
        {"PC", "pc", "petty cash voucher"},
        {"APPAY", "pv", "payment voucher"},
        {"OT", "ot", "other voucher"},
        {"INV", "inv", "sales invoice"},
        {"ARCN", "cn", "debtors' credit note"},
        {"ARDN", "dn", "debtors' debit note"},
        {"QT", "qt", "quotation"},
        {"CSN", "csn", "consignment delivery"},
        {"CSNS", "csnsale", "debtors' consignment sale"},
        {"CSNR", "csnretn", "debtors' consignment return"},
        {"APDN", "cdn", "creditors' debit note"},
        {"PO", "po", "purchase order"},
        {"CSNCRETN", "csncretn", "creditors' consignment return"},
        {"CSNCSALE", "csncsale", "creditors' consignment sale"},
        {"SA", "sa", "stock adjustment"},
        {"WC", "wc", "warranty claim"},
        {"EX", "ex", "expense claim"},
    };
    QStringList covered;
    for (const Case& c : cases) {
        const QString stem = QString::fromLatin1(c.stem);
        const QString kind = QString::fromLatin1(c.kind);
        SCOPED_TRACE(c.key);
        covered << DocumentNumberStem(QString::fromLatin1(c.key));
        EXPECT_EQ(covered.last(), stem.toUpper());
        EXPECT_EQ(DocumentNumberRoom(stem), 20);
        const QString counterField = "next" + stem + "no";
        // A 10-character prefix, 3 digits and a 7-character suffix make exactly 20, which fits.
        sql(QStringLiteral("update prefer set %1prefix='ABCDEFGHIJ', %1suffix='/2024-5', %1lpad=3, %2=7")
                .arg(stem, counterField));
        EXPECT_EQ(next(QString::fromLatin1(c.key)), QString("ABCDEFGHIJ007/2024-5"));  // 20: fits

        // One more digit makes 21, so the draw must fail with ErrTextTooLong and a message naming
        // the number and what to change.
        sql(QStringLiteral("update prefer set %1lpad=4").arg(stem));
        try {
            next(QString::fromLatin1(c.key));
            ADD_FAILURE() << "drawn";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.code(), db::ErrTextTooLong);
            EXPECT_EQ(e.message(), QString("The %1 number ABCDEFGHIJ0008/2024-5 has 21 characters; it can have at "
                                           "most 20. Shorten the %1 prefix or suffix, or use fewer digits, in the "
                                           "preferences.")
                                       .arg(kind));
        }
        // The refused draw would have used 8, and the counter stays at 8.
        EXPECT_EQ(counter(counterField), 8);
    }
    // The keys here must cover exactly the stems the program draws, so a stem without a case fails
    // the test.
    QStringList drawn = DrawnDocumentNumberStems();
    drawn.sort();
    covered.sort();
    EXPECT_EQ(covered, drawn);

    SCOPED_TRACE("a counter grown past its padding; a number of digits alone");
    // 9999999 already has 7 digits against a padding of 6. With the prefix and suffix it makes 20,
    // but 10000000 makes 21. Because the digits already exceed lpad, the message suggests only
    // shortening the prefix or suffix.
    sql("update prefer set invprefix='INVOICE-NO', invsuffix='/KL', invlpad=6, nextinvno=9999999");
    EXPECT_EQ(next("INV"), "INVOICE-NO9999999/KL");
    try {
        next("INV");
        ADD_FAILURE() << "drawn";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(),
                  "The sales invoice number INVOICE-NO10000000/KL has 21 characters; it can have at most "
                  "20. Shorten the sales invoice prefix or suffix in the preferences.");
    }
    // A padding of 25 with no prefix or suffix gives 25 digits, so the message suggests only fewer
    // digits.
    sql("update prefer set invprefix='', invsuffix='', invlpad=25, nextinvno=1");
    try {
        next("INV");
        ADD_FAILURE() << "drawn";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(),
                  "The sales invoice number 0000000000000000000000001 has 25 characters; it can have "
                  "at most 20. Use fewer digits for the sales invoice number in the preferences.");
    }
    // The refused draws leave the counter at the 1 it was set to.
    EXPECT_EQ(counter("nextinvno"), 1);
}

TEST_F(NumberingTest, AssetCodesComeFromTheirCategory)
{
    // MV's prefix "MV " is trimmed, and its counter of 0 starts at 1, padded to 4 with suffix
    // "-X", giving MV0001-X. OE draws 41 with 2 digits.
    sql("insert into assetcat (code, catprefix, catsuffix, catnextno, catlpad) values "
        "('MV', 'MV ', '-X', 0, 4), ('OE', 'OE', '', 41, 2)");
    const int mv = scalar("select record from assetcat where code='MV'").toInt();
    const int oe = scalar("select record from assetcat where code='OE'").toInt();
    dtaMod->tblAssetcat.open();
    ASSERT_TRUE(dtaMod->tblAssetcat.locate(QStringLiteral("record"), mv));

    QString code;
    NextAssetCode(mv, code);
    EXPECT_EQ(code, QStringLiteral("MV0001-X"));
    // The open table, positioned on MV, shows the new counter 2 without being reopened.
    EXPECT_EQ(dtaMod->tblAssetcat.fieldByName(QStringLiteral("catnextno")).asInteger(), 2);
    NextAssetCode(mv, code);
    EXPECT_EQ(code, QStringLiteral("MV0002-X"));
    NextAssetCode(oe, code);
    EXPECT_EQ(code, QStringLiteral("OE41"));
    EXPECT_EQ(scalar("select catnextno from assetcat where record=:r", {{"r", oe}}).toInt(), 42);
    // A category record that does not exist raises a db::Error.
    EXPECT_THROW(NextAssetCode(99999, code), db::Error);
}

// Four workstations saving documents at once, each save drawing its number
// inside its own transaction: no number is issued twice.
TEST_F(NumberingTest, WorkstationsSavingAtOnceNeverShareANumber)
{
    // Each workstation is a separate helper process. Each one draws 500 invoice numbers and prints
    // them one per line.
    const QString helper = testsupport::TempFolder::helperProgram(QStringLiteral("numbering_helper"));
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < 4; ++i) {
        procs.push_back(std::make_unique<QProcess>());
        procs.back()->start(helper, {DataDir, ProgramDir, QStringLiteral("INV"), QStringLiteral("500")});
    }
    QStringList numbers;
    for (auto& p : procs) {
        ASSERT_TRUE(p->waitForFinished(-1));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        numbers += QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Four processes drawing 500 each give 2,000 numbers, all distinct. The counter ends one past
    // the last number issued, every number is saved in sales, and the highest is IV02000.
    EXPECT_EQ(numbers.size(), 2000);
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), 2000);
    EXPECT_EQ(counter("nextinvno"), 2001);
    EXPECT_EQ(scalar("select count(distinct invno) from sales").toInt(), 2000);
    EXPECT_EQ(scalar("select max(invno) from sales").toString(), QStringLiteral("IV02000"));
}

}  // namespace
