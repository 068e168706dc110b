// The chart of accounts: GL code checks and saves, deletion refusals and the
// sample chart.

#include "masters/chart.h"
#include "tests/masters/accounts_support.h"

#include <stdexcept>

// Chart tests need no setup beyond the accounts fixture.
class ChartTest : public AccountsFixture {};

TEST_F(ChartTest, SampleChartWritesAccountsDefaultsAndLinks)
{
    // The sample chart has 116 accounts, and a clean create writes all of them and returns an
    // empty message.
    ASSERT_EQ(SampleChart().size(), 116);
    EXPECT_EQ(CreateSampleChart(), QString());
    EXPECT_EQ(count("glac"), 116);
    EXPECT_EQ(scalar("select glname from glac where glcode='DL'").toString(), "Debtors' Control Account");
    // Account 03100 becomes the default bank for receipts, payments, cash sales and cash
    // purchases.
    const int bank = recordOf("03100");
    for (const char* f : {"defrcvbank", "defpaybank", "defcashsale", "defcashpur"})
        EXPECT_EQ(scalar(QStringLiteral("select ") + f + " from prefer").toInt(), bank) << f;
    // Each prefer field below must hold the record of the sample account with the code paired to
    // it.
    const struct {
        const char* field;
        const char* code;
    } defaults[] = {{"defsales", "07000"},       {"defsalesretn", "07150"},   {"defbcharge", "10150"},
                    {"defpurchases", "09050"},   {"defpurchasesretn", "09070"}, {"defdiscallowed", "10355"},
                    {"defdiscrcv", "10360"},     {"defdrctrl", "DL"},         {"defcrctrl", "CL"},
                    {"defroundingadj", "11255"}};
    for (const auto& d : defaults)
        EXPECT_EQ(scalar(QStringLiteral("select ") + d.field + " from prefer").toInt(), recordOf(d.code)) << d.field;
    // Fourteen sample accounts are linked to a depreciation account, for example 01700 to 02700.
    // 01050 has no link, so its value is 0 or below.
    EXPECT_EQ(scalar("select count(*) from glac where fadepnrecno>0").toInt(), 14);
    EXPECT_EQ(scalar("select fadepnrecno from glac where glcode='01700'").toInt(), recordOf("02700"));
    EXPECT_LE(scalar("select fadepnrecno from glac where glcode='01050'").toInt(), 0);
}

TEST_F(ChartTest, SampleChartFailingMidwayLeavesTheChartAsItWas)
{
    account("OLD1");
    account("OLD2");
    // The trigger aborts at sample code 05000, partway through the chart. The two existing
    // accounts must remain, and no default bank may be set.
    native("CREATE TRIGGER failsample BEFORE INSERT ON glac WHEN NEW.glcode='05000' "
           "BEGIN SELECT RAISE(ABORT, 'forced'); END");
    EXPECT_THROW(CreateSampleChart(), std::exception);
    EXPECT_EQ(count("glac"), 2);
    EXPECT_GT(recordOf("OLD1"), 0);
    EXPECT_LE(scalar("select defrcvbank from prefer").toInt(), 0);
}

// Accounts that other tables refer to survive the sample chart with their records unchanged. An
// unreferenced account is removed.
TEST_F(ChartTest, SampleChartKeepsAccountsInUse)
{
    const int used = account("03100");         // a sample code a tax code uses
    const int other = account("MYBANK");       // a code of the user's own a stock item uses
    account("SPARE");                          // nothing refers to it
    sql("insert into taxcode (code, glrecno) values ('T1', :r)", {{"r", used}});
    sql("insert into stokdat (code, salerecno) values ('S1', :r)", {{"r", other}});
    EXPECT_EQ(CreateSampleChart(), QString());
    EXPECT_EQ(recordOf("03100"), used);
    // The kept 03100 row takes the sample name "Cash At Bank".
    EXPECT_EQ(scalar("select glname from glac where glcode='03100'").toString(), "Cash At Bank");
    EXPECT_EQ(recordOf("MYBANK"), other);
    EXPECT_EQ(recordOf("SPARE"), 0);
    // 116 sample accounts plus the kept MYBANK give 117. SPARE is gone, and the used 03100 counts
    // as a sample row.
    EXPECT_EQ(count("glac"), 117);
    // The default bank points at the kept 03100 record, not at a new one.
    EXPECT_EQ(scalar("select defrcvbank from prefer").toInt(), used);
}

TEST_F(ChartTest, SampleChartRefusedWhenAUsedControlCodeWouldBeSecond)
{
    // MYDL is a debtors' control account in use. The sample adds its own DL, which would make MYDL
    // a second control account, so the create is refused with a message naming MYDL and nothing is
    // written.
    const int dl = account("MYDL", "DL");
    sql("insert into taxcode (code, glrecno) values ('T1', :r)", {{"r", dl}});
    EXPECT_TRUE(CreateSampleChart().contains("MYDL"));
    EXPECT_EQ(count("glac"), 1);
}

TEST_F(ChartTest, GeneralLedgerEntriesHideTheSample)
{
    // Any gledger row counts as an entry, whatever account it refers to.
    EXPECT_FALSE(GeneralLedgerHasEntries());
    sql("insert into gledger (glrecno) values (1)");
    EXPECT_TRUE(GeneralLedgerHasEntries());
}

TEST_F(ChartTest, DeleteRefusals)
{
    const int plain = account("A1");
    EXPECT_EQ(GlCodeDeleteRefusal(plain), QString());
    // A non-zero glast24, even 0.01, is enough to refuse the delete on previous year's amounts.
    sql("update glac set glast24=0.01 where record=:r", {{"r", plain}});
    EXPECT_EQ(GlCodeDeleteRefusal(plain),
              "This general ledger code cannot be deleted because it has previous year's amounts");
    const int used = account("A2");
    sql("insert into gledger (glrecno) values (:r)", {{"r", used}});
    EXPECT_EQ(GlCodeDeleteRefusal(used), "This general ledger code cannot be deleted currently because it is being used");
    const int gone = account("A3");
    // A deletion that goes through removes the row and writes one "Delete GL Code" log row.
    DeleteGlCode(gone);
    EXPECT_EQ(recordOf("A3"), 0);
    EXPECT_EQ(logRows("Delete GL Code"), 1);
}

TEST_F(ChartTest, FieldChecks)
{
    const int re = account("RE1", "RE");
    const int a = account("A1");
    EXPECT_EQ(CheckGlCodeText("", 0), "Code cannot be blank");
    EXPECT_EQ(CheckGlCodeText("A1", 0), "Duplicate code found");
    EXPECT_EQ(CheckGlCodeText("A1", a), QString());
    // RE1 exists under another record, so using its code for record a is a duplicate.
    EXPECT_EQ(CheckGlCodeText("RE1", a), "Duplicate code found");
    EXPECT_EQ(CheckGlNameText(" "), "Name cannot be blank");
    // The type may be given as "RE - Retained Earnings"; only the leading code is compared. RE may
    // exist only once.
    EXPECT_EQ(CheckGlTypeText("RE - Retained Earnings", 0), "Duplicate RE type found");
    EXPECT_EQ(CheckGlTypeText("RE", re), QString());
    // DL is free until DL1 is added, and then a second DL is refused. BS may repeat.
    EXPECT_EQ(CheckGlTypeText("DL", 0), QString());
    account("DL1", "DL");
    EXPECT_EQ(CheckGlTypeText("DL", 0), "Duplicate DL type found");
    EXPECT_EQ(CheckGlTypeText("BS", 0), QString());
    // An unknown category falls back to IN. A "code - text" entry is cut to its two-letter code.
    EXPECT_EQ(NormalFinCategory("XX"), "IN");
    EXPECT_EQ(NormalFinCategory("FA  - Fixed assets"), "FA");
}

TEST_F(ChartTest, SaveAddsChangesAndLogs)
{
    GlCodeData d;
    d.glcode = "10000";
    d.glname = "Rent";
    d.gltype = "PL";
    d.fincategory = "SM";
    const int r = SaveGlCode(d);
    EXPECT_EQ(recordOf("10000"), r);
    EXPECT_EQ(logRows("Add GL Code"), 1);
    d.glname = "Office Rent";
    // Saving the same data again changes the existing row instead of adding one, returning the
    // same record and logging a change.
    EXPECT_EQ(SaveGlCode(d), r);
    EXPECT_EQ(scalar("select glname from glac where record=:r", {{"r", r}}).toString(), "Office Rent");
    EXPECT_EQ(logRows("Change GL Code"), 1);

    GlCodeData second;
    second.glcode = "10000";
    // A fresh GlCodeData with a taken code throws, and the count stays at 1.
    EXPECT_THROW(SaveGlCode(second), std::runtime_error);
    EXPECT_EQ(count("glac"), 1);
}

TEST_F(ChartTest, SecondDebtorsControlRefusedAndCategoryRuleClearsLink)
{
    account("DL", "DL");
    GlCodeData d;
    d.glcode = "DL2";
    d.gltype = "DL";
    // One DL account already exists, so a second one throws and nothing is added.
    EXPECT_THROW(SaveGlCode(d), std::runtime_error);
    EXPECT_EQ(count("glac"), 1);

    const int ad = account("02000", "BS", "AD");
    GlCodeData fa;
    fa.glcode = "01000";
    fa.fincategory = "FA";
    fa.fadepnrecno = ad;
    const int r = SaveGlCode(fa);
    EXPECT_EQ(scalar("select fadepnrecno from glac where record=:r", {{"r", r}}).toInt(), ad);
    fa.fincategory = "CA";
    // Once the category is no longer FA, ApplyFinCategoryRule clears the depreciation link. The
    // next save stores 0.
    ApplyFinCategoryRule(fa);
    EXPECT_EQ(fa.fadepnrecno, 0);
    SaveGlCode(fa);
    EXPECT_EQ(scalar("select fadepnrecno from glac where record=:r", {{"r", r}}).toInt(), 0);

    GlCodeData wrongLink;
    wrongLink.glcode = "01100";
    wrongLink.fincategory = "FA";
    wrongLink.fadepnrecno = r;  // not an AD account
    // The link must point to an AD account. Record r is now a CA account, so the save throws.
    EXPECT_THROW(SaveGlCode(wrongLink), std::runtime_error);
}

TEST_F(ChartTest, FailedSaveWritesNothing)
{
    // The trigger fails the log insert. The GL row written before it must not remain either, so
    // the count stays at 0.
    native("CREATE TRIGGER failsave BEFORE INSERT ON userlog BEGIN SELECT RAISE(ABORT, 'forced'); END");
    GlCodeData d;
    d.glcode = "X1";
    EXPECT_THROW(SaveGlCode(d), std::exception);
    EXPECT_EQ(count("glac"), 0);
}
