// The line entry rules, headless: proposals, contra lines, temporary
// numbers, tax codes and the GST adjustment types.

#include "ledger/gltranline.h"
#include "tests/ledger/glfixture.h"

namespace {

class GLLines : public GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        // Deleting these codes first means the insert below cannot collide with rows of the same
        // code already present, so the four codes always carry exactly the rates set here.
        sql("delete from taxcode where code in ('AJS', 'AJP', 'AJ', 'S')");
        // AJS, AJP and AJ are all given rate 0 and S rate 6, each pointing at the gst account, so
        // the tax checks below can tell adjustment codes from ordinary ones of equal rate.
        sql("insert into taxcode (code, rate, glrecno) values ('AJS', 0, :g), ('AJP', 0, :g), ('AJ', 0, :g), "
            "('S', 6, :g)",
            {{"g", gst}});
        // Contra lines are posted to DefaultGLRecNo, which is why the contra rows below are
        // expected on bank.
        DefaultGLRecNo = bank;
        // Temporary numbers are handed out from this counter: the first line gets -500 and the
        // counter is left one lower each time, as the -501 after one contra shows.
        Settings[slot::TempRecNo] = -500;
    }
    void TearDown() override
    {
        // GLEntryMethod is global, so a test's "C" or "M" would otherwise carry into the next
        // test.
        GLEntryMethod = "N";
        GLFixture::TearDown();
    }
};

// With nothing entered and 250 to balance, the proposal is a credit of 250; a negative difference
// turns into a debit of its size, so -12.5 gives a debit of 12.5; under method "M" nothing
// balancing is proposed.
TEST_F(GLLines, ProposalsFollowTheRunningDifference)
{
    QList<GLTranLine> lines;
    GLLineEntry entry(lines, 250, "Desc");
    const GLTranLine proposed = entry.newLine(rent);
    EXPECT_EQ(proposed.debit, 0.0);
    EXPECT_EQ(proposed.credit, 250.0);
    EXPECT_EQ(proposed.desc, "Desc");
    EXPECT_EQ(ProposeBalancingAmounts(-12.5).debit, 12.5);
    // Switching to "M" after the entry exists still changes the next proposal, so newLine reads
    // the global each time it is called.
    GLEntryMethod = "M";
    EXPECT_EQ(entry.newLine(rent).credit, 0.0);
}

// Under "C" every added line brings its own contra on the default account, carrying the line's
// amount plus its tax.
TEST_F(GLLines, CorrespondingAppendsAContraForEachLine)
{
    GLEntryMethod = "C";
    QList<GLTranLine> lines;
    GLLineEntry entry(lines, 0, "Desc");
    GLTranLine l = entry.newLine(rent);
    l.debit = 100;
    l.taxrecno = tx;
    l.taxdebit = 6;
    ASSERT_TRUE(entry.add(l));
    ASSERT_EQ(lines.size(), 2);
    // The entered line is linked by the temporary number -500 while the contra keeps 0.
    EXPECT_EQ(lines[0].gltranrecno2, -500);
    EXPECT_EQ(lines[1].glrecno, bank);
    // The 100 debit plus its 6 tax debit gives a contra credit of 106.
    EXPECT_EQ(lines[1].credit, 106.0);
    EXPECT_EQ(lines[1].gltranrecno2, 0);
    EXPECT_EQ(entry.difference(), 0.0);
    // Once balanced, the proposed debit and credit are both 0.
    EXPECT_EQ(entry.newLine(rent).credit + entry.newLine(rent).debit, 0.0);
    EXPECT_EQ(Settings[slot::TempRecNo].toInt(), -501);
}

// Under "M" each line takes the next temporary number, -500, -501, -502, and no contra is added
// until close, which appends a single credit of 10+20+30 = 60 on bank.
TEST_F(GLLines, MultiJournalAppendsOneContraOnClose)
{
    GLEntryMethod = "M";
    QList<GLTranLine> lines;
    GLLineEntry entry(lines, 0, "Desc");
    for (double a : {10.0, 20.0, 30.0}) {
        GLTranLine l = entry.newLine(rent);
        l.debit = a;
        entry.add(l);
    }
    // close must come after the last add: before it the list holds only the three debits.
    entry.close();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(QList<int>({lines[0].gltranrecno2, lines[1].gltranrecno2, lines[2].gltranrecno2}),
              QList<int>({-500, -501, -502}));
    EXPECT_EQ(lines[3].glrecno, bank);
    EXPECT_EQ(lines[3].credit, 60.0);
    // Recalculating the four lines gives 60 debits against 60 credits, so a difference of 0.
    EXPECT_EQ(RecalcTransactionTotals(lines).difference, 0.0);
}

// 198 lines are already in place, so the first add makes 199 and returns true; the next add still
// leaves the list at MaxGLTranLines but returns false.
TEST_F(GLLines, TheListHoldsTwoHundredLines)
{
    QList<GLTranLine> lines;
    for (int i = 0; i < 198; ++i) lines << line(rent, 1, 0);
    GLLineEntry entry(lines, 0, "Desc");
    EXPECT_TRUE(entry.add(line(rent, 1, 0)));
    EXPECT_FALSE(entry.add(line(rent, 1, 0)));  // the 200th ends the adding
    EXPECT_EQ(lines.size(), MaxGLTranLines);
}

TEST_F(GLLines, GstWorkedOutAtTheTaxCodesRate)
{
    struct GstCase {
        const char* code;
        double debit, credit;
        std::optional<double> gst;
    };
    for (const GstCase& c : {GstCase{"TX", 100, 0, 6.00}, GstCase{"TX", 0, 33.33, 2.00}, GstCase{"TX", 0.08, 0, 0.00},
                             GstCase{"ZR", 100, 0, 0.00}, GstCase{"AJS", 100, 0, std::nullopt},
                             GstCase{"", 100, 0, std::nullopt}, GstCase{"NOPE", 100, 0, std::nullopt}}) {
        SCOPED_TRACE(c.code);
        const std::optional<double> worked = LineGstAtRate(c.code, c.debit, c.credit);
        // Presence is compared before the value, so an absent result is never dereferenced.
        ASSERT_EQ(worked.has_value(), c.gst.has_value());
        if (worked) {
            EXPECT_DOUBLE_EQ(*worked, *c.gst);
        }
    }
}

// An empty message means the code and amount are accepted. AJS is refused a 0 amount although its
// rate is 0 like AJ's, because it is an adjustment code; AJ with 0 and S with 6 pass as ordinary
// codes.
TEST_F(GLLines, TaxCodeAndAdjustmentTypeRules)
{
    struct TaxCase {
        const char* code;
        double gst;
        const char* message;
    };
    for (const TaxCase& c : {TaxCase{"ZR", 3, "GST amount must be 0.00 when tax rate is 0.00"},
                             TaxCase{"TX", 0, "GST amount must be greater than 0.00 when tax rate is more than 0.00"},
                             TaxCase{"AJS", 0, "GST amount must be greater than 0.00 for an adjustment tax code"},
                             TaxCase{"AJ", 0, ""},   // an ordinary code of rate 0
                             TaxCase{"S", 6, ""},    // an ordinary code of rate 6
                             TaxCase{"", 1, "Code cannot be blank"}, TaxCase{"N'%", 1, "Code is not valid"}}) {
        EXPECT_EQ(CheckLineTaxCode(c.code, c.gst), c.message) << c.code;
    }

    struct TypeCase {
        const char* code;
        GSTType type;
        double debit, credit, gst;
        const char* message;
    };
    // Debits on AJS allow only the output adjustment and credits on AJP only the input one. A tax
    // amount of 15 on a line of 10 is refused for AJS, while TX with Normal accepts it. Normal is
    // refused for adjustment codes and anything else for ordinary ones. Output kinds are refused
    // on AJP, and input kinds on AJS.
    const TypeCase cases[] = {
        {"AJS", GSTType::BadDebtRecovered, 10, 0, 1,
         "Only the \"Other Output Tax Adjustment\" type can be selected when debits are entered for AJS tax codes"},
        {"AJS", GSTType::OtherOutput, 10, 0, 1, ""},
        {"AJP", GSTType::BadDebtRelief, 0, 10, 1,
         "Only the \"Other Input Tax Adjustment\" type can be selected when credits are entered for AJP tax codes"},
        {"AJP", GSTType::OtherInput, 0, 10, 1, ""},
        {"AJS", GSTType::OtherOutput, 10, 0, 15, "The tax amount cannot be more than the transaction amount"},
        {"TX", GSTType::Normal, 10, 0, 15, ""},
        {"AJS", GSTType::Normal, 10, 0, 1,
         "You must select a transaction type other than \"Normal\" for adjustment tax codes"},
        {"AJ", GSTType::OtherOutput, 10, 0, 1,
         "You can only select a transaction type of normal for non-adjustment tax codes"},
        {"S", GSTType::Normal, 10, 0, 1, ""},
        {"P_A", GSTType::Normal, 10, 0, 1, ""},
        {"AJP", GSTType::OtherOutput, 10, 0, 1,
         "The \"Bad Debt Recovered (Debtor)\", \"Outstanding Purchase Invoices More Than 6 Months\" and \"Other "
         "Output Tax Adjustments\" selections are not applicable for the AJP tax code"},
        {"AJS", GSTType::RepayToCreditor, 0, 10, 1,
         "The \"Bad Debt Relief (Debtor)\", \"Repayment Of Outstanding Amount To Creditor\" and \"Other Input Tax "
         "Adjustments\" selections are not applicable for the AJS tax code"},
    };
    for (const TypeCase& c : cases) {
        EXPECT_EQ(CheckAdjustmentType(c.code, c.type, c.debit, c.credit, c.gst), c.message) << c.code;
    }
}

// change replaces the line's amounts and description but keeps farecno, fatrnrecno and
// gltranrecno2 from the old line; the new 120 debit against the 100 credit leaves a difference of
// 20.
TEST_F(GLLines, AChangedLineKeepsItsAssetLink)
{
    GLTranLine depn = line(rent, 100, 0);
    depn.gltranrecno2 = 77;
    depn.farecno = 5;
    depn.fatrnrecno = 9;
    QList<GLTranLine> lines{depn, line(bank, 0, 100)};
    GLLineEntry entry(lines, 0, "Desc");
    GLTranLine edited = line(rent, 120, 0);
    edited.desc = "More";
    entry.change(0, edited);
    EXPECT_EQ(lines[0].farecno, 5);
    EXPECT_EQ(lines[0].fatrnrecno, 9);
    EXPECT_EQ(lines[0].gltranrecno2, 77);
    EXPECT_EQ(entry.difference(), 20.0);
}

}  // namespace
