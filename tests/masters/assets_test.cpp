// Asset categories, assets and GL transaction types.

#include "masters/assets.h"
#include "masters/gltranstypes.h"
#include "tests/masters/accounts_support.h"

#include <stdexcept>

// Fixture for the asset tests: on top of the accounts fixture it sets today's program date and an
// entry-date window around it. Each test then builds its own categories with category().
class AssetTest : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        // The window runs from 2000-01-01 to 2099-12-31, so today is inside it. The purchase date
        // of 1999-01-01 used further down falls before its start.
        ProgramDate = QDate::currentDate();
        sql("update prefer set entrydate1=:a, entrydate2=:b",
            {{"a", QDate(2000, 1, 1)}, {"b", QDate(2099, 12, 31)}});
        // The prefer queries are opened after the update of the entry dates, not before it.
        ASSERT_TRUE(OpenQueries(QStringLiteral("prefer"), true));
    }
    // Inserts a category whose name equals its code, with the given next number, zero-pad width
    // and prefix, and returns its record. The defaults start numbering at 1 with width 5 and no
    // prefix.
    int category(const QString& code, int next = 1, int pad = 5, const QString& prefix = QString())
    {
        sql("insert into assetcat (code, name, catnextno, catlpad, catprefix) values (:c, :c, :n, :p, :x)",
            {{"c", code}, {"n", next}, {"p", pad}, {"x", prefix}});
        return scalar("select record from assetcat where code=:c", {{"c", code}}).toInt();
    }
};

TEST_F(AssetTest, BlankCodeDrawsTheNextUnusedNumber)
{
    const int cat = category("MV", 1, 5, "MV");
    // arg(i, 5, 10, '0') pads each number to five digits, so the rows are MV00001 to MV00006.
    for (int i = 1; i <= 6; ++i)
        sql("insert into asset (catrecno, code) values (:c, :k)",
            {{"c", cat}, {"k", QStringLiteral("MV%1").arg(i, 5, 10, QLatin1Char('0'))}});
    // The raw inserts leave catnextno untouched, so it is set to 7 by hand to sit just past the
    // six codes already taken.
    sql("update assetcat set catnextno=7 where record=:c", {{"c", cat}});
    AssetData a = NewAssetDefaults(cat, ProgramDate, QString(), -1);
    AssetSaveResult r = SaveAsset(a);
    EXPECT_TRUE(r.codeAssigned);
    // Prefix MV plus 7 padded to width 5 gives MV00007.
    EXPECT_EQ(r.code, "MV00007");
    // The module text has two spaces between Add and Asset; the count matches that text exactly.
    EXPECT_EQ(logRows("Add  Asset Data"), 1);
    // The saved purchase cost comes out as 1.0 for an asset built from NewAssetDefaults with
    // nothing changed.
    EXPECT_DOUBLE_EQ(scalar("select pcost from asset where record=:r", {{"r", r.record}}).toDouble(), 1.0);

    // This takes MV00008 behind the counter's back. The next blank-code save has to skip it,
    // giving MV00009, and leaves catnextno at 10.
    sql("insert into asset (catrecno, code) values (:c, 'MV00008')", {{"c", cat}});
    a = NewAssetDefaults(cat, ProgramDate, QString(), -1);
    r = SaveAsset(a);
    EXPECT_EQ(r.code, "MV00009");
    EXPECT_EQ(scalar("select catnextno from assetcat where record=:c", {{"c", cat}}).toInt(), 10);
}

// A typed code is kept as it is, so codeAssigned is false. The "GT" transaction kind is stored as
// GLTRAN, with the given -5 as tranrecno.
TEST_F(AssetTest, TypedCodesGlTransactionLinkAndShortName)
{
    const int cat = category("PC");
    AssetData a = NewAssetDefaults(cat, ProgramDate, "GT", -5);
    a.code = "PC1";
    a.name = "Line one\r\nline two";
    const AssetSaveResult r = SaveAsset(a);
    EXPECT_FALSE(r.codeAssigned);
    EXPECT_EQ(scalar("select trantype from asset where record=:r", {{"r", r.record}}).toString(), "GLTRAN");
    EXPECT_EQ(scalar("select tranrecno from asset where record=:r", {{"r", r.record}}).toInt(), -5);
    // The short name is the name with its CR and LF removed and nothing put in their place.
    EXPECT_EQ(scalar("select sname from asset where record=:r", {{"r", r.record}}).toString(), "Line oneline two");
    EXPECT_EQ(CheckAssetCodeText("PC1"), "Duplicate code found");
    // Saving the same data again hits the duplicate code, so SaveAsset throws instead of returning
    // a refusal.
    EXPECT_THROW(SaveAsset(a), std::runtime_error);
    AssetData other = NewAssetDefaults(cat, ProgramDate, QString(), -1);
    EXPECT_EQ(other.trantype, "NONE");
    other.code = "PC2";
    // 1999-01-01 is before entrydate1, so this save throws and the count of assets stays at the
    // one row saved above.
    other.pdate = QDate(1999, 1, 1);
    EXPECT_THROW(SaveAsset(other), std::runtime_error);
    EXPECT_EQ(count("asset"), 1);
}

TEST_F(AssetTest, FailedAssetWriteLeavesNoLogRow)
{
    const int cat = category("X");
    // The trigger aborts every asset insert. The checks below then show that the log row and the
    // category's next number are not written when the asset row fails.
    native("CREATE TRIGGER failasset BEFORE INSERT ON asset BEGIN SELECT RAISE(ABORT, 'forced'); END");
    AssetData a = NewAssetDefaults(cat, ProgramDate, QString(), -1);
    EXPECT_THROW(SaveAsset(a), std::exception);
    EXPECT_EQ(logRows("Add  Asset Data"), 0);
    EXPECT_EQ(scalar("select catnextno from assetcat where record=:c", {{"c", cat}}).toInt(), 1);
}

// A blank depreciation code passes only when the rate is 0. A blank provision code with a rate of
// 10 fails, and the asset field needs a code in every case. A provision code must have category
// AD, and an asset code must have type AL.
TEST_F(AssetTest, CategoryRateZeroAcceptsBlankDepreciationCodes)
{
    account("AL1", "AL");
    account("FA1", "BS", "FA");
    account("AD1", "BS", "AD");
    EXPECT_EQ(CheckCategoryGlCode(CategoryGlField::Depreciation, "", 0), QString());
    EXPECT_EQ(CheckCategoryGlCode(CategoryGlField::Provision, "", 10), "Blank GL code not allowed");
    EXPECT_EQ(CheckCategoryGlCode(CategoryGlField::Asset, "", 0), "Blank GL code not allowed");
    EXPECT_EQ(CheckCategoryGlCode(CategoryGlField::Provision, "FA1", 10), "GL code does not have the AD category");
    EXPECT_EQ(CheckCategoryGlCode(CategoryGlField::Provision, "AD1", 10), QString());
    EXPECT_EQ(CheckCategoryGlCode(CategoryGlField::Asset, "FA1", 0), "GL code does not have the AL type");
    EXPECT_EQ(CheckDepreciationRate(-1), "Depreciation rate cannot be negative");
    EXPECT_EQ(CheckDepreciationRate(100.5), "Depreciation rate cannot be more than 100.00%");

    AssetCategoryData c;
    c.code = "motor";
    c.name = "motor";
    c.assetcode = "AL1";
    c.depnrated = ProgramDate;
    // The code is typed in lower case and stored as MOTOR. With no depreciation code the depnrecno
    // is 0.
    const int r = SaveAssetCategory(c);
    EXPECT_EQ(scalar("select code from assetcat where record=:r", {{"r", r}}).toString(), "MOTOR");
    EXPECT_EQ(scalar("select depnrecno from assetcat where record=:r", {{"r", r}}).toInt(), 0);
    EXPECT_EQ(logRows("Add FA Category Data"), 1);
    EXPECT_EQ(CheckCategoryCodeText("MOTOR"), "Duplicate code found");
}

TEST_F(AssetTest, FailedCategoryWriteLeavesNoLogRow)
{
    account("AL1", "AL");
    // The trigger aborts every category insert, so the save throws and no "Add FA Category Data"
    // row may remain.
    native("CREATE TRIGGER failcat BEFORE INSERT ON assetcat BEGIN SELECT RAISE(ABORT, 'forced'); END");
    AssetCategoryData c;
    c.code = "C1";
    c.assetcode = "AL1";
    EXPECT_THROW(SaveAssetCategory(c), std::exception);
    EXPECT_EQ(logRows("Add FA Category Data"), 0);
}

// GL transaction types need no setup beyond the accounts fixture.
class GlTransTypeTest : public AccountsFixture {};

TEST_F(GlTransTypeTest, NumberDescriptionAndCodeAreUnique)
{
    // The table is emptied first so that the first proposed number is "1".
    sql("delete from gltype");
    EXPECT_EQ(ProposedGlTypeNo(), "1");
    GlTransTypeData t;
    t.typeno = "1";
    t.desc = "Petty cash";
    t.shortcode = "pc";
    const int r = SaveGlTransType(t);
    // The short code is stored in upper case: "pc" becomes "PC".
    EXPECT_EQ(scalar("select shortcode from gltype where record=:r", {{"r", r}}).toString(), "PC");
    EXPECT_EQ(ProposedGlTypeNo(), "2");
    EXPECT_EQ(CheckGlTypeNo("1", 0), "Duplicate number found");
    // Passing the row's own record leaves that row out of the duplicate search, as when changing
    // it.
    EXPECT_EQ(CheckGlTypeNo("1", r), QString());
    EXPECT_EQ(CheckGlTypeDesc("Petty cash", 0), "Duplicate description found");
    EXPECT_EQ(CheckGlTypeShortcode("PC", 0), "Duplicate code found");
    EXPECT_EQ(CheckGlTypeDesc("", 0), "Field cannot be blank");
    // The copy gets record 0 and a new number but keeps the description and short code, so saving
    // it as a new row throws on those duplicates.
    GlTransTypeData dup = t;
    dup.record = 0;
    dup.typeno = "2";
    EXPECT_THROW(SaveGlTransType(dup), std::runtime_error);
    for (int i = 2; i <= 9; ++i)
        sql("insert into gltype (typeno, \"desc\", shortcode) values (:n, :d, :s)",
            {{"n", QString::number(i)}, {"d", QStringLiteral("T%1").arg(i)}, {"s", QStringLiteral("S%1").arg(i)}});
    // With numbers 1 to 9 all taken, the proposal comes back as "1", which CheckGlTypeNo then
    // reports as a duplicate.
    EXPECT_EQ(ProposedGlTypeNo(), "1");
    EXPECT_EQ(CheckGlTypeNo("1", 0), "Duplicate number found");
}
