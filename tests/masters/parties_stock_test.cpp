// Debtors and creditors with their shipping addresses, stock items and the
// stock search: the checks and the one-transaction saves.

#include "masters/parties.h"
#include "masters/stockitems.h"
#include "tests/support/companyfixture.h"

#include <gtest/gtest.h>

namespace {

// Exercises the debtor, creditor and stock-item saves and field checks against the company
// database CompanyFixture sets up for each test. Most tests build a record map with a New, Read or
// Copy call, edit it and hand it to a Save call. The Save call returns the record number, or 0
// when the engine refuses. The tests then read the tables back with scalar and count. The fixtures
// turn on user logging, so each successful save can be checked for its userlog row, and they seed
// the lookup rows that the saves resolve codes and names against.
class Parties : public CompanyFixture {
protected:
    // The single area, arptype and sp rows give NewParty an area to default to (the add test
    // expects a positive arparearecno) and give SaveParty a salesman to match. LogUser is set so
    // that the saves write the userlog rows the tests count.
    void SetUp() override
    {
        CompanyFixture::SetUp();
        Settings[slot::LogUser] = true;
        sql("insert into area (code, name) values ('KL', 'Kuala Lumpur')");
        sql("insert into arptype (code, name) values ('RT', 'Retail')");
        sql("insert into sp (code, name) values ('S1', 'Abdul Rahman bin Ismail')");
    }
    // Only the code varies between addresses, because the code is what SaveParty de-duplicates and
    // what CheckShipCode compares. The other fields are fixed text.
    ShipAddress ship(const char* code)
    {
        ShipAddress a;
        a.shipcode = code;
        a.shipdesc = "Desc";
        a.shipadd1 = "Line 1";
        a.shipadd2 = "Line 2";
        return a;
    }
};

TEST_F(Parties, ANewDebtorStoresItsAddressesUnderItsNewRecord)
{
    // NewParty(true) returns a debtor template with the placeholder code and an area already
    // chosen. The code has to be replaced before the map is saved.
    QVariantMap d = NewParty(true);
    EXPECT_EQ(d["arpcode"].toString(), QStringLiteral("NEW CODE"));
    EXPECT_GT(d["arparearecno"].toInt(), 0);
    d["arpcode"] = "D1";
    d["arpname"] = "Debtor One";
    d["arpsp"] = "Abdul Rahman bin Ismail";
    // A repeated or blank code is kept once or not at all.
    const int rec = SaveParty(true, d, {ship("A"), ship("B"), ship("A"), ship("")});
    // A, B, A and blank reduce to two stored rows, and reading back index 1 gives B. So the first
    // appearance of each code is kept in its order, and the blank one is dropped.
    ASSERT_GT(rec, 0);
    EXPECT_EQ(scalar("select count(*) from arship where arprecno=:r", {{"r", rec}}).toInt(), 2);
    EXPECT_EQ(ReadShipAddresses(rec).value(1).shipcode, QStringLiteral("B"));
    // The salesman's name is cut to its field; the record keeps the link.
    EXPECT_EQ(scalar("select arpsp from ardata where record=:r", {{"r", rec}}).toString(), QStringLiteral("Abdul Rahm"));
    // The link is compared with the sp record found by its code, so truncating arpsp to its field
    // width does not lose the salesman.
    EXPECT_EQ(scalar("select arpsprecno from ardata where record=:r", {{"r", rec}}).toInt(),
              scalar("select record from sp where code='S1'").toInt());
    // Adding a debtor writes exactly one userlog row under 'Add Debtors', with the party code as
    // its remarks.
    EXPECT_EQ(scalar("select count(*) from userlog where module='Add Debtors' and remarks='D1'").toInt(), 1);

    // Changing with one address removed replaces the stored list.
    QVariantMap stored = ReadParty(true, rec);
    // ReadParty returns the stored map together with its record. Saving it changes that row in
    // place: the same record comes back and ardata still holds one row.
    stored["arpname"] = "Renamed";
    EXPECT_EQ(SaveParty(true, stored, {ship("B")}), rec);
    // The list given on a change replaces the stored addresses, so A's row is gone and only B
    // remains.
    EXPECT_EQ(count("arship"), 1);
    EXPECT_EQ(count("ardata"), 1);
}

TEST_F(Parties, AFailedSaveLeavesPartyLogAndAddressesAsTheyWere)
{
    // The debtor is saved first with one address, which gives a known state to compare against
    // after the forced failure.
    QVariantMap d = NewParty(true);
    d["arpcode"] = "D1";
    const int rec = SaveParty(true, d, {ship("A")});
    ASSERT_GT(rec, 0);
    // native runs the SQL directly. This trigger aborts every arship insert with 'disk full', so
    // the change save fails while it writes the addresses.
    native("create trigger failship before insert on arship begin select raise(abort, 'disk full'); end");
    QVariantMap changed = ReadParty(true, rec);
    changed["arpname"] = "Changed";
    // The save returns 0. Afterwards the name is still the template's 'New Name', the one old
    // address remains and no 'Change Debtors' row exists. The party update, the address rewrite
    // and the log entry are therefore undone together.
    EXPECT_EQ(SaveParty(true, changed, {ship("A"), ship("B")}), 0);
    EXPECT_EQ(scalar("select arpname from ardata").toString(), QStringLiteral("New Name"));
    EXPECT_EQ(count("arship"), 1);
    EXPECT_EQ(scalar("select count(*) from userlog where module='Change Debtors'").toInt(), 0);
}

TEST_F(Parties, HiddenGstFieldsOfACreditorAreWrittenBackUnchanged)
{
    // Raw SQL puts values into arpgstno, arpsbappno and arpgstdate. The map is then edited without
    // touching them, and the save must write them back exactly as they were read.
    sql("insert into apdata (arpcode, arpname, arpgstno, arpsbappno, arpgstdate) values ('C1', 'Cred', 'G123', "
        "'SB9', '2020-05-01')");
    const int rec = scalar("select record from apdata").toInt();
    QVariantMap c = ReadParty(false, rec);
    c["arpname"] = "Creditor";
    // A creditor is saved with an empty address list and still returns its own record.
    EXPECT_EQ(SaveParty(false, c, {}), rec);
    EXPECT_EQ(scalar("select arpgstno || '/' || arpsbappno from apdata").toString(), QStringLiteral("G123/SB9"));
    EXPECT_EQ(scalar("select arpgstdate from apdata").toDate(), QDate(2020, 5, 1));
}

TEST_F(Parties, FieldChecks)
{
    // The three bad postcodes are too short, contain a letter, and are too long. Streaming the
    // value names the failing case in gtest's output.
    for (const char* bad : {"1234", "1234a", "123456"})
        EXPECT_EQ(CheckPostcode(bad), QStringLiteral("Postcode must be exactly 5 digits")) << bad;
    // A blank value passes both the postcode check and the integer check, so these fields are
    // optional and only a value that is present must be well formed.
    EXPECT_EQ(CheckPostcode(""), QString());
    EXPECT_EQ(CheckPostcode("50450"), QString());
    EXPECT_EQ(CheckNotNegativeInteger("-5"), QStringLiteral("Value cannot be less than 0"));
    EXPECT_EQ(CheckNotNegativeInteger(""), QString());
    EXPECT_EQ(CheckEmail("a@b"), QStringLiteral("Email address is not valid"));
    EXPECT_EQ(CheckEmail("ali@shop.com.my"), QString());
    EXPECT_EQ(CheckPartyName(" "), QStringLiteral("Name cannot be blank"));
    // Duplicate codes are checked per party kind: debtor code D1 clashes for debtors but not for
    // creditors, with 0 passed as the record.
    sql("insert into ardata (arpcode) values ('D1')");
    EXPECT_EQ(CheckPartyCode(true, "D1", 0), QStringLiteral("Duplicate code found"));
    EXPECT_EQ(CheckPartyCode(false, "D1", 0), QString());

    // CheckShipCode takes an index into the list. With -1, A clashes with the existing entry. With
    // 0, which is A's own position, A is not a duplicate of itself.
    const QVector<ShipAddress> list{ship("A"), ship("B")};
    EXPECT_EQ(CheckShipCode(list, "A", -1), QStringLiteral("Duplicate code found"));
    EXPECT_EQ(CheckShipCode(list, "A", 0), QString());
    EXPECT_EQ(CheckShipCode(list, "", -1), QStringLiteral("Code cannot be blank"));
}

// Seeds one tax code of each type, a supplier, a GL account and a category, so the link checks and
// the stock saves have rows to resolve.
class StockItems : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        Settings[slot::LogUser] = true;
        // Type SR makes ZS a supply code and TX makes ZP a purchase code. The CheckTaxCode cases
        // below depend on this split.
        sql("insert into taxcode (type, code, desc) values ('SR', 'ZS', 'Test supply'), ('TX', 'ZP', "
            "'Test purchase')");
        sql("insert into apdata (arpcode, arpname) values ('SUP', 'Supplier')");
        sql("insert into glac (glcode, glname) values ('500-000', 'Sales')");
        sql("insert into stokcat (code, name) values ('HW', 'Hardware')");
    }
};

TEST_F(StockItems, ChecksOfBarCodePricesAndTaxCodes)
{
    // With true the EAN form is enforced: 12 digits, or 13 with a check digit. Eleven digits or a
    // letter fail. With false any text passes.
    EXPECT_EQ(CheckBarcode("123456789012", true), QString());
    EXPECT_EQ(CheckBarcode("1234567890123", true), QString());
    const QString ean = QStringLiteral("Field can only contain 12 digits (or 13, if a check digit is included)");
    EXPECT_EQ(CheckBarcode("12345678901", true), ean);
    EXPECT_EQ(CheckBarcode("12345678901A", true), ean);
    EXPECT_EQ(CheckBarcode("ABC", false), QString());
    // The price floor depends on the code: '!FREIGHT' accepts 0 but not -1, while 'BOLT' must be
    // above 0.00.
    EXPECT_EQ(CheckDefaultPrice("!FREIGHT", "0"), QString());
    EXPECT_EQ(CheckDefaultPrice("!FREIGHT", "-1"), QStringLiteral("Value cannot be negative"));
    EXPECT_EQ(CheckDefaultPrice("BOLT", "0"), QStringLiteral("Value must be more than 0.00"));
    EXPECT_EQ(CheckNotNegativeAmount("-0.01"), QStringLiteral("Value cannot be negative"));
    // The second argument is 'S' or 'P'. A code of the wrong type and an unknown code give
    // different messages.
    EXPECT_EQ(CheckTaxCode("ZP", u'S'), QStringLiteral("Tax code is not a supply type"));
    EXPECT_EQ(CheckTaxCode("ZS", u'P'), QStringLiteral("Tax code is not a purchase type"));
    EXPECT_EQ(CheckTaxCode("XX", u'S'), QStringLiteral("Tax code is not valid"));
    EXPECT_EQ(CheckTaxCode("ZS", u'S'), QString());
    EXPECT_EQ(CheckSupplierCode("NOPE"), QStringLiteral("Code is not valid"));
    EXPECT_EQ(CheckGLCode("500-000"), QString());
}

TEST_F(StockItems, ANonStockItemAtPriceZeroIsSavedWithItsLinksResolved)
{
    // nonstock is never set on this map, yet it reads back true. That is the case in which a base
    // price of 0 is accepted.
    QVariantMap item = NewStockItem();
    item["code"] = "!FREIGHT";
    item["name"] = "Freight";
    item["baseprice"] = 0.0;
    // StockLinks carries codes. After the save, StockItemLinks turns the stored record numbers of
    // the saved item back into the same codes.
    StockLinks links;
    links.taxcode = "ZS";
    links.purtaxcode = "ZP";
    links.supp1 = "SUP";
    links.salecode = "500-000";
    const int rec = SaveStockItem(StockSaveMode::Add, item, links);
    ASSERT_GT(rec, 0);
    const QVariantMap saved = ReadStockItem(rec);
    EXPECT_TRUE(saved["nonstock"].toBool());
    EXPECT_DOUBLE_EQ(saved["baseprice"].toDouble(), 0.0);
    EXPECT_EQ(StockItemLinks(saved).taxcode, QStringLiteral("ZS"));
    EXPECT_EQ(StockItemLinks(saved).supp1, QStringLiteral("SUP"));
    EXPECT_EQ(StockItemLinks(saved).salecode, QStringLiteral("500-000"));
    // supp2 was left empty, so its record number is stored as 0.
    EXPECT_EQ(saved["supp2recno"].toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from userlog where module='Add Stock Data' and remarks='!FREIGHT'").toInt(), 1);
}

TEST_F(StockItems, AddFromCopiesPricesAndCodesWithQuantityZeroAndABlankCode)
{
    // Besides prices and links, the source row carries stock history (qtyonhand 40, avgcost 1.1,
    // lastcost, valerror), so the test can check what the copy drops.
    sql("insert into stokdat (code, name, barcode, baseprice, baseprice3, qtyonhand, avgcost, lastcost, valerror, "
        "catrecno, taxrecno, supp1recno, msrp) values ('BOLT', 'Hex Bolt M8', '123456789012', 2.5, 1.75, 40, 1.1, "
        "1.2, 'Cost stale', 1, 1, 1, 3)");
    // CopyStockItem blanks the code and barcode, zeroes qtyonhand, keeps the prices and link
    // record numbers, and leaves avgcost and valerror out of the map. It puts the source code
    // under sourcecode.
    const QVariantMap copy = CopyStockItem(scalar("select record from stokdat").toInt());
    EXPECT_EQ(copy["code"].toString(), QString());
    EXPECT_EQ(copy["barcode"].toString(), QString());
    EXPECT_DOUBLE_EQ(copy["qtyonhand"].toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(copy["baseprice"].toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(copy["baseprice3"].toDouble(), 1.75);
    EXPECT_EQ(copy["catrecno"].toInt(), 1);
    EXPECT_EQ(copy["supp1recno"].toInt(), 1);
    EXPECT_EQ(copy["sourcecode"].toString(), QStringLiteral("BOLT"));
    EXPECT_FALSE(copy.contains("avgcost"));
    EXPECT_FALSE(copy.contains("valerror"));
    // A copy cannot be saved as it is, because its blank code fails CheckStockCode.
    EXPECT_EQ(CheckStockCode(copy["code"].toString(), 0), QStringLiteral("Code cannot be blank"));

    QVariantMap item = copy;
    item["code"] = "BOLT2";
    // AddFrom logs action 'ADDFROM'. The new row starts with qtyonhand and avgcost at 0, although
    // the source had 40 and 1.1.
    const int rec = SaveStockItem(StockSaveMode::AddFrom, item, StockItemLinks(copy));
    ASSERT_GT(rec, 0);
    EXPECT_DOUBLE_EQ(scalar("select qtyonhand from stokdat where record=:r", {{"r", rec}}).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(scalar("select avgcost from stokdat where record=:r", {{"r", rec}}).toDouble(), 0.0);
    EXPECT_EQ(scalar("select count(*) from userlog where action='ADDFROM' and remarks='BOLT2'").toInt(), 1);
}

TEST_F(StockItems, TheSearchMatchesTextLiterally)
{
    // The rows include %, _ and a quote, each with a near miss ('50 bags', 'axb'). A pattern that
    // treated these characters as wildcards would match the extra rows.
    sql("insert into stokdat (code, name) values ('B1', 'Hex Bolt M8'), ('B2', 'bolt cutter'), ('N1', 'Nut'), "
        "('P1', '50% off'), ('P2', '50 bags'), ('U1', 'a_b'), ('U2', 'axb'), ('Q1', 'O''Brien tape')");
    // Runs the SQL from StockSearchSql with StockSearchPattern's text bound as cSearch. The codes
    // are sorted and comma-joined, so the engine's row order does not matter.
    auto find = [&](int by, const QString& text) {
        QStringList codes;
        const db::Result r = sql(StockSearchSql(by), {{"cSearch", StockSearchPattern(text)}});
        for (int i = 0; i < r.rows.size(); ++i) codes << r.value(i, "code").toString();
        codes.sort();
        return codes.join(',');
    };
    // With 3, 'bolt' matches 'Hex Bolt M8' and 'bolt cutter', so this search is case-insensitive
    // on the names. With 2, 'b' finds only codes B1 and B2, not the many names that contain b.
    EXPECT_EQ(find(3, "bolt"), QStringLiteral("B1,B2"));
    EXPECT_EQ(find(3, "%"), QStringLiteral("P1"));
    EXPECT_EQ(find(3, "_"), QStringLiteral("U1"));
    EXPECT_EQ(find(3, "'"), QStringLiteral("Q1"));
    EXPECT_EQ(find(2, "b"), QStringLiteral("B1,B2"));
    EXPECT_EQ(find(3, "zzz"), QString());
    // A blank search matches all eight rows, which shows as seven commas.
    EXPECT_EQ(find(3, "").count(','), 7);
    // The singular 'record' is used only for exactly one; 0 takes the plural.
    EXPECT_EQ(StockSearchCountText(0), QStringLiteral("0 records found"));
    EXPECT_EQ(StockSearchCountText(1), QStringLiteral("1 record found"));
}

}  // namespace
