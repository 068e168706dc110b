// CreateReferenceTables and the program folder tables: seed rows with their
// record numbers and exact texts, the last AutoInc values, creation only when
// absent.

#include "database/createcompanytables.h"
#include "database/createprogramfoldertables.h"
#include "database/createreferencetables.h"
#include "database/referencetables.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/schema.h"
#include "tests/support/companyfolder.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Each test creates the reference tables in the fixture's company folder and checks them through
// the fixture's connection.
class ReferenceTables : public CompanyFolderFixture {
protected:
    qint64 count(const QString& sql, const QVariantList& params = {})
    {
        return one(sql, params).toLongLong();
    }
    // A statement with "?" placeholders, given their values in order.
    db::Result query(const QString& sql, const QVariantList& params = {})
    {
        // Rewrites each "?" outside quotes as a named parameter, because runSql takes a map of
        // names. For example, "SELECT moddesc FROM mdaccess WHERE record = ?" with {474} becomes
        // "... record = :p1" with p1 = 474. A "?" with no matching value gets a null QVariant from
        // params.value().
        QString text;
        QVariantMap named;
        QChar quote;
        for (const QChar c : sql) {
            // Inside a quoted literal every character is copied, so a "?" within quotes stays
            // text. The literal ends at the next matching quote character.
            if (!quote.isNull()) {
                if (c == quote) quote = QChar();
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == '?') {
                const QString name = QStringLiteral("p%1").arg(named.size() + 1);
                // named.size() is read before the insert, so the first "?" takes params[0] and the
                // second takes params[1].
                named.insert(name, params.value(named.size()));
                text += ':' + name;
                continue;
            }
            text += c;
        }
        return db::runSql(conn(), text, named);
    }
    // Uses value() rather than [] on both levels, so a query that returns no rows does not index
    // past the end.
    QVariant one(const QString& sql, const QVariantList& params = {}) { return query(sql, params).rows.value(0).value(0); }
};

// rows and lastAutoInc differ where a seed's record numbers have gaps. For example, currency has
// 113 rows but its highest record is 476.
struct SeedCount {
    const char* table;
    int rows;
    qint64 lastAutoInc;
};

// Rows per table and the last AutoInc values (the next new row is one more:
// 234, 477, 910, 217, 33, 56).
const SeedCount kSeedCounts[] = {
    {"country", 233, 233}, {"currency", 113, 476}, {"mdaccess", 599, 910},
    {"replist", 111, 221}, {"taxanly", 31, 32},     {"taxcode", 33, 55},
};

}  // namespace

// For each seeded table, the row count, the highest record, the engine's stored AutoInc and the
// seed list must all agree. A new row must then take the next number, for example 477 for
// currency.
TEST_F(ReferenceTables, SeedCountsAndNextRecordNumbers)
{
    CreateReferenceTables(folder_);
    for (const auto& s : kSeedCounts) {
        SCOPED_TRACE(s.table);
        const QString t = QString::fromLatin1(s.table);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(t)), s.rows);
        EXPECT_EQ(count(QStringLiteral("SELECT max(record) FROM %1").arg(t)), s.lastAutoInc);
        // The stored AutoInc must equal the highest seeded record and must not be left at the row
        // count.
        EXPECT_EQ(db::lastAutoInc(conn(), t), s.lastAutoInc);
        EXPECT_EQ(ReferenceTableSeed(t).rows.size(), s.rows);
        // a row added later continues after the seed rows
        EXPECT_EQ(db::insertRow(conn(), t, {}), s.lastAutoInc + 1);
        EXPECT_EQ(count(QStringLiteral("SELECT max(record) FROM %1").arg(t)), s.lastAutoInc + 1);
    }
}

TEST_F(ReferenceTables, CreatedInOrderOnlyWhenAbsent)
{
    // The first run seeds all six tables. The changes below then show that the second run leaves
    // existing tables as they are.
    CreateReferenceTables(folder_);
    // Record 35 is the TX-FRS tax code, so taxcode drops from 33 to 32 rows, and the second run
    // does not restore it.
    db::deleteRow(conn(), QStringLiteral("taxcode"), 35);
    db::insertRow(conn(), QStringLiteral("country"), {{"name", "Atlantis"}});
    CreateReferenceTables(folder_);
    EXPECT_EQ(count("SELECT count(*) FROM taxcode"), 32);  // deleted rows are not seeded again
    // 233 seed rows plus the added Atlantis row. The seed is not written again over an existing
    // table.
    EXPECT_EQ(count("SELECT count(*) FROM country"), 234);
    EXPECT_EQ(count("SELECT count(*) FROM mdaccess"), 599);

    // a table whose files were removed is written afresh with all its rows
    db::dropTable(conn(), QStringLiteral("mdaccess"));
    // Only the dropped mdaccess is written again. It gets all 599 rows and its AutoInc of 910
    // back, so the next insert is 911. taxcode keeps its 32 rows.
    CreateReferenceTables(folder_);
    EXPECT_EQ(count("SELECT count(*) FROM mdaccess"), 599);
    EXPECT_EQ(db::insertRow(conn(), QStringLiteral("mdaccess"), {{"module", "9999999"}}), 911);
    EXPECT_EQ(count("SELECT count(*) FROM taxcode"), 32);
}

TEST_F(ReferenceTables, TablesBeforeAFailureStayWithAllTheirRows)
{
    // A table with this name is made first, so CreateReferenceTables throws when it reaches
    // replist. Tables are created in the order country, currency, mdaccess, replist, taxanly,
    // taxcode.
    db::runSql(conn(), QStringLiteral("create table \"replist__repname\" (x integer)"));
    EXPECT_THROW(CreateReferenceTables(folder_), db::Error);
    // The three tables created before the failure are complete. replist and the two tables after
    // it do not exist at all.
    EXPECT_EQ(count("SELECT count(*) FROM country"), 233);
    EXPECT_EQ(count("SELECT count(*) FROM currency"), 113);
    EXPECT_EQ(count("SELECT count(*) FROM mdaccess"), 599);
    EXPECT_FALSE(db::tableExists(conn(), QStringLiteral("replist")));  // not half made
    EXPECT_FALSE(db::tableExists(conn(), QStringLiteral("taxanly")));
    EXPECT_FALSE(db::tableExists(conn(), QStringLiteral("taxcode")));
    db::runSql(conn(), QStringLiteral("drop table \"replist__repname\""));
    // Once the stray table is gone, a second run creates only the missing tables. replist gets its
    // last AutoInc of 221, and country keeps its 233 rows.
    CreateReferenceTables(folder_);
    EXPECT_EQ(count("SELECT count(*) FROM replist"), 111);
    EXPECT_EQ(count("SELECT count(*) FROM taxcode"), 33);
    EXPECT_EQ(count("SELECT count(*) FROM country"), 233);
    EXPECT_EQ(db::lastAutoInc(conn(), QStringLiteral("replist")), 221);
}

TEST_F(ReferenceTables, ModuleCatalogueRows)
{
    CreateReferenceTables(folder_);
    // record numbers as listed, 1 to 910 with gaps
    QSet<qint64> records;
    // Column 0 of each seed row is the record number. 599 distinct values for 599 rows means no
    // record number repeats in the seed.
    for (const auto& row : ModuleCatalogueSeed().rows) records.insert(row[0].toLongLong());
    EXPECT_EQ(records.size(), 599);
    EXPECT_EQ(count("SELECT count(DISTINCT record) FROM mdaccess"), 599);
    // With the last AutoInc of 910 shown elsewhere, the records span 1 to 910 with gaps.
    EXPECT_EQ(count("SELECT min(record) FROM mdaccess"), 1);

    // Goes through query(), so the record is passed as the :p1 parameter.
    auto desc = [&](int record) { return one("SELECT moddesc FROM mdaccess WHERE record = ?", {record}).toString(); };
    EXPECT_EQ(desc(474), QStringLiteral("Manage batches"));
    EXPECT_EQ(one("SELECT module FROM mdaccess WHERE record = 474").toString(), QStringLiteral("1000550"));
    EXPECT_EQ(one("SELECT modcode FROM mdaccess WHERE record = 474").toString(), QStringLiteral("10005"));
    EXPECT_EQ(one("SELECT modcodesub FROM mdaccess WHERE record = 474").toString(), QStringLiteral("50"));
    EXPECT_EQ(one("SELECT modtype FROM mdaccess WHERE record = 474").toString(), QStringLiteral("A-COMMON"));
    // quirks kept letter for letter
    EXPECT_EQ(desc(697), QStringLiteral("    Add opening asset balances"));  // four blanks
    EXPECT_EQ(desc(825), QStringLiteral("   Cancel debtors'  consignment sales"));
    EXPECT_EQ(desc(524), QStringLiteral("   Transfer debtor's debit ntoe to another batch"));
    EXPECT_EQ(desc(718), QStringLiteral("   Print asse transaction list"));
    EXPECT_EQ(desc(42), QStringLiteral("   Change salesmen"));
    // code 2007010 has two rows
    const db::Result dup =
        query(QStringLiteral("SELECT record, moddesc, modtype FROM mdaccess WHERE module = '2007010' ORDER BY record"));
    // Module 2007010 belongs to records 150 and 201, which have different texts and groups. module
    // is therefore not unique in mdaccess.
    ASSERT_EQ(dup.rows.size(), 2);
    EXPECT_EQ(dup.rows[0][0].toInt(), 150);
    EXPECT_EQ(dup.rows[0][1].toString(), QStringLiteral("   Add GL codes"));
    EXPECT_EQ(dup.rows[0][2].toString(), QStringLiteral("B-GLEDGER"));
    EXPECT_EQ(dup.rows[1][0].toInt(), 201);
    EXPECT_EQ(dup.rows[1][1].toString(), QStringLiteral("   Change creditors' payments"));
    EXPECT_EQ(dup.rows[1][2].toString(), QStringLiteral("D-CLEDGER"));
    // flags
    EXPECT_EQ(count("SELECT count(*) FROM mdaccess WHERE modaccess = 9"), 599);
    EXPECT_EQ(count("SELECT count(*) FROM mdaccess WHERE proc = 0"), 56);
    EXPECT_EQ(one("SELECT proc FROM mdaccess WHERE module = '5000050'").toInt(), 0);
    EXPECT_EQ(one("SELECT proc FROM mdaccess WHERE module = '9999900'").toInt(), 1);
    EXPECT_EQ(count("SELECT count(*) FROM mdaccess WHERE proc = 0 AND module BETWEEN '7000000' AND '7000040'"), 9);
    EXPECT_EQ(count("SELECT count(*) FROM mdaccess WHERE web = 1"), 24);
    // The 24 rows with web = 1 are all W-WEB rows, and the W-WEB group below also has 24 rows. So
    // web = 1 marks exactly that group.
    EXPECT_EQ(count("SELECT count(*) FROM mdaccess WHERE web = 1 AND modtype <> 'W-WEB'"), 0);
    // Each module code is modcode followed by modcodesub, for example 10005 followed by 50 gives
    // 1000550.
    EXPECT_EQ(count("SELECT count(*) FROM mdaccess WHERE modcode || modcodesub <> module"), 0);
    // rows per group
    const QList<QPair<const char*, int>> groups = {
        {"A-COMMON", 67},  {"B-GLEDGER", 47},  {"C-DLEDGER", 112}, {"D-CLEDGER", 57},   {"F-SLEDGER", 41},
        {"G-DRCONSIGN", 41}, {"H-CRCONSIGN", 37}, {"L-GST", 42},     {"M-REMINDERS", 10}, {"N-PORDERS", 14},
        {"O-QUOTATIONS", 14}, {"P-CWRITER", 15}, {"Q-ITEM2INV", 10}, {"R-EMPREG", 6},     {"S-EXCLAIM", 25},
        {"T-FAREG", 34},   {"W-WEB", 24},      {"Z-MISC", 3},
    };
    // The group counts add up to 599, so every catalogue row belongs to one of these groups.
    for (const auto& [g, n] : groups) {
        EXPECT_EQ(count("SELECT count(*) FROM mdaccess WHERE modtype = ?", {g}), n) << g;
    }
    // appended in the listed order: the first row is 1000550, the last 5000070
    EXPECT_EQ(ModuleCatalogueSeed().rows.first()[5].toString(), QStringLiteral("1000550"));
    EXPECT_EQ(ModuleCatalogueSeed().rows.last()[5].toString(), QStringLiteral("5000070"));
}

TEST_F(ReferenceTables, TaxCodes)
{
    CreateReferenceTables(folder_);
    // Exactly one code is flat-rate: TX-FRS, with rate 2.00 and record 35.
    EXPECT_EQ(count("SELECT count(*) FROM taxcode WHERE isflatrate = 1"), 1);
    EXPECT_EQ(one("SELECT code FROM taxcode WHERE isflatrate = 1").toString(), QStringLiteral("TX-FRS"));
    EXPECT_DOUBLE_EQ(one("SELECT rate FROM taxcode WHERE code = 'TX-FRS'").toDouble(), 2.00);
    EXPECT_EQ(one("SELECT record FROM taxcode WHERE code = 'TX-FRS'").toInt(), 35);
    EXPECT_EQ(one("SELECT group_concat(code) FROM taxcode WHERE glrecno = 875").toString(), QStringLiteral("TX-NC"));
    // group_concat is applied over an ordered subquery so that the joined result has a fixed
    // order.
    EXPECT_EQ(one("SELECT group_concat(code) FROM (SELECT code FROM taxcode WHERE type LIKE 'P%' AND claimable = 0 "
                  "ORDER BY code)").toString(),
              QStringLiteral("BL,TX-NC"));
    EXPECT_EQ(one("SELECT group_concat(code) FROM taxcode WHERE type = 'SU'").toString(), QStringLiteral("NTX"));
    EXPECT_DOUBLE_EQ(one("SELECT rate FROM taxcode WHERE code = 'SR-JWS'").toDouble(), 0.0);
    // For AJP and AJS the expense mapping is null while the tax mapping is set.
    EXPECT_TRUE(one("SELECT gst03mapexp FROM taxcode WHERE code = 'AJP'").isNull());
    EXPECT_EQ(one("SELECT gst03maptax FROM taxcode WHERE code = 'AJP'").toString(), QStringLiteral("6b"));
    EXPECT_TRUE(one("SELECT gst03mapexp FROM taxcode WHERE code = 'AJS'").isNull());
    EXPECT_EQ(one("SELECT gst03maptax FROM taxcode WHERE code = 'AJS'").toString(), QStringLiteral("5b"));
    // All 33 tax codes are shown in help and none carries a validation error.
    EXPECT_EQ(count("SELECT count(*) FROM taxcode WHERE showinhelp = 1 AND valerror IS NULL"), 33);
    EXPECT_EQ(one("SELECT \"desc\" FROM taxcode WHERE record = 20").toString(),
              QStringLiteral("Exempt supplies under GST. Refer to Tax Budget Speech Appendix A1 and A2."));
    EXPECT_EQ(one("SELECT \"desc\" FROM taxcode WHERE record = 54").toString(),
              QStringLiteral("Standard-rated suppliers with zero GST charged"));
    EXPECT_EQ(one("SELECT anlyrecno FROM taxcode WHERE code = 'ZRE'").toInt(), 24);
    EXPECT_EQ(one("SELECT suppexporder FROM taxcode WHERE code = 'TX-CG'").toInt(), 63);
    // The insertion order gives 33 record numbers with gaps, ending at 55, the table's last
    // AutoInc.
    EXPECT_EQ(one("SELECT group_concat(record) FROM (SELECT record FROM taxcode ORDER BY rowid)").toString(),
              QStringLiteral("1,2,3,4,5,6,8,9,10,11,13,14,15,16,18,19,20,21,22,23,31,34,35,36,38,40,41,46,47,49,52,54,55"));
    // analysis codes 1 to 32 without 23
    EXPECT_EQ(count("SELECT count(*) FROM taxanly WHERE record = 23"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM taxanly WHERE reptype = 'OT'"), 31);
    EXPECT_EQ(one("SELECT \"desc\" FROM taxanly WHERE code = 'IMPSPECIAL'").toString(),
              QStringLiteral("Goods imported under special scheme and GST suspended"));
    EXPECT_EQ(one("SELECT sortorder FROM taxanly WHERE code = 'OFSCOPE'").toString(), QStringLiteral("10"));
    EXPECT_EQ(one("SELECT claimable FROM taxanly WHERE code = 'EX'").toInt(), 0);
}

TEST_F(ReferenceTables, CountriesAndCurrencies)
{
    CreateReferenceTables(folder_);
    // Only the last country row, record 233 "Not applicable", has no code. The last coded row is
    // ZW at 232.
    EXPECT_EQ(one("SELECT group_concat(record) FROM country WHERE code IS NULL").toString(), QStringLiteral("233"));
    EXPECT_EQ(one("SELECT name FROM country WHERE record = 233").toString(), QStringLiteral("Not applicable"));
    EXPECT_EQ(one("SELECT code || ' ' || name FROM country WHERE record = 1").toString(), QStringLiteral("AD Andorra"));
    EXPECT_EQ(one("SELECT name FROM country WHERE code = 'CI'").toString(), QStringLiteral("Cote D'Ivorie"));
    EXPECT_EQ(one("SELECT name FROM country WHERE code = 'DN'").toString(), QStringLiteral("Dummy Negara"));
    EXPECT_EQ(one("SELECT name FROM country WHERE code = 'DE'").toString(), QStringLiteral("German, Federal Republic of"));
    // ST is followed by RU and then SV
    const int st = one("SELECT record FROM country WHERE code = 'ST'").toInt();
    EXPECT_EQ(one("SELECT code FROM country WHERE record = ?", {st + 1}).toString(), QStringLiteral("RU"));
    EXPECT_EQ(one("SELECT code FROM country WHERE record = ?", {st + 2}).toString(), QStringLiteral("SV"));
    EXPECT_EQ(one("SELECT code FROM country WHERE record = 232").toString(), QStringLiteral("ZW"));

    // As with countries, one currency row has no code: record 466, "Local Currency". The records
    // start at 236 and end at 476.
    EXPECT_EQ(one("SELECT group_concat(record) FROM currency WHERE code IS NULL").toString(), QStringLiteral("466"));
    EXPECT_EQ(one("SELECT name FROM currency WHERE record = 466").toString(), QStringLiteral("Local Currency"));
    EXPECT_EQ(one("SELECT record FROM currency WHERE code = 'LRK'").toInt(), 351);
    EXPECT_EQ(one("SELECT name FROM currency WHERE code = 'LRK'").toString(), QStringLiteral("Sri Lanka Rupee"));
    EXPECT_EQ(one("SELECT name FROM currency WHERE code = 'GGP'").toString(), QStringLiteral("Guemsey Pound"));
    EXPECT_EQ(one("SELECT record FROM currency WHERE code = 'MYR'").toInt(), 373);
    EXPECT_EQ(one("SELECT min(record) FROM currency").toInt(), 236);
}

TEST_F(ReferenceTables, ReportList)
{
    CreateReferenceTables(folder_);
    // 111 record numbers come back in insertion order, which matches the seed count.
    EXPECT_EQ(one("SELECT group_concat(record) FROM (SELECT record FROM replist ORDER BY rowid)").toString().split(',').size(),
              111);
    // 36 rows without a description and 75 with one make up the 111 rows. Every row without a
    // description has module NONE.
    EXPECT_EQ(count("SELECT count(*) FROM replist WHERE repdesc IS NULL"), 36);
    EXPECT_EQ(count("SELECT count(*) FROM replist WHERE repdesc IS NULL AND module <> 'NONE'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM replist WHERE repdesc IS NOT NULL"), 75);
    // Exactly these nine reports are flagged rep3p.
    EXPECT_EQ(one("SELECT group_concat(repname) FROM (SELECT repname FROM replist WHERE rep3p = 1 ORDER BY repname)").toString(),
              QStringLiteral("REPARCN.RTM,REPCSN.RTM,REPCSNCS.RTM,REPDSTMT.RTM,REPINV.RTM,REPJV.RTM,REPPVR.RTM,REPRCT.RTM,"
                             "REPRMD.RTM"));
    EXPECT_EQ(one("SELECT module FROM replist WHERE repname = 'REPDSTMT.RTM'").toString(), QStringLiteral("GL"));
    EXPECT_EQ(one("SELECT repdesc FROM replist WHERE repname = 'REPDSTMT.RTM'").toString(), QStringLiteral("(Debtor Statement)"));
    EXPECT_EQ(one("SELECT record FROM replist WHERE repname = 'REPCSNCS.RTM'").toInt(), 216);
    EXPECT_EQ(one("SELECT module FROM replist WHERE repname = 'REPCSNCS.RTM'").toString(), QStringLiteral("CSNC"));
    EXPECT_EQ(one("SELECT repdesc FROM replist WHERE record = 139").toString(), QStringLiteral("(DR/CR account balances)"));
}

TEST_F(ReferenceTables, MdaccessIsEncrypted)
{
    CreateReferenceTables(folder_);
    // After reopening with no table password, the encrypted mdaccess is not visible and its
    // definition cannot be read. The plain replist can still be queried.
    reopen();
    db::Session::setTablePassword(QString());
    EXPECT_FALSE(db::tableExists(conn(), QStringLiteral("mdaccess")));
    EXPECT_THROW(db::readTableDef(conn(), QStringLiteral("mdaccess")), db::Error);
    EXPECT_EQ(count("SELECT count(*) FROM replist"), 111);
    // without the password the catalogue cannot be written afresh either
    EXPECT_THROW(CreateReferenceTables(folder_), db::Error);
}

// The program folder gets the catalogue, the report list and an empty company list, all opened
// directly by path.
TEST_F(ReferenceTables, ProgramFolderTables)
{
    const QString prg = temp_.sub(QStringLiteral("program"));
    CreateProgramFolderTables(prg);
    // Opens the program folder itself rather than the fixture's company folder.
    db::Database c(QString(), prg);
    EXPECT_EQ(db::runSql(c, QStringLiteral("select count(*) as n from mdaccess")).rows.value(0).value(0).toInt(), 599);
    EXPECT_EQ(db::runSql(c, QStringLiteral("select count(*) as n from replist")).rows.value(0).value(0).toInt(), 111);
    EXPECT_EQ(db::runSql(c, QStringLiteral("select count(*) as n from colist")).rows.value(0).value(0).toInt(), 0);
    EXPECT_EQ(db::lastAutoInc(c, QStringLiteral("mdaccess")), 910);

    db::insertRow(c, QStringLiteral("colist"), {{"cocode", "MAIN"}});
    db::deleteRow(c, QStringLiteral("replist"), 111);
    // A second run keeps the added colist row, and does not bring back the replist row deleted
    // with record 111.
    CreateProgramFolderTables(prg);
    EXPECT_EQ(db::runSql(c, QStringLiteral("select count(*) as n from colist")).rows.value(0).value(0).toInt(), 1);
    EXPECT_EQ(db::runSql(c, QStringLiteral("select count(*) as n from replist")).rows.value(0).value(0).toInt(), 110);

    // a company folder gets its own catalogue, next to the program folder's master
    CreateCompanyTables(folder_);
    // The company folder gets its own 599-row catalogue, separate from the program folder's.
    CreateReferenceTables(folder_);
    EXPECT_EQ(count("SELECT count(*) FROM mdaccess"), 599);
}

TEST_F(ReferenceTables, UnknownReferenceTable)
{
    try {
        // "ardata" is a company table, not a reference table, so asking for its seed throws
        // ErrNoTable. FAIL() runs only if nothing is thrown.
        ReferenceTableSeed(QStringLiteral("ardata"));
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), db::ErrNoTable);
    }
}
