// Tax codes and GST submission periods.

#include "masters/gstperiods.h"
#include "masters/taxcodes.h"
#include "tests/masters/accounts_support.h"

#include <stdexcept>

class TaxCodeTest : public AccountsFixture {};

TEST(TaxCodeRules, Gst03MapAndRate)
{
    for (const char* ok : {"", "6b", "15", "5", "12ab"}) EXPECT_EQ(CheckGst03MapText(ok), QString()) << ok;
    // Each of these is refused: a letter first, a hyphen, a digit after the letters, or a leading
    // space.
    for (const char* bad : {"b6", "6-b", "6b1", " 6"})
        EXPECT_EQ(CheckGst03MapText(bad), "Field can only contain numbers followed by letters or contain numbers only")
            << bad;
    // Any negative rate is refused, however small; zero and blank are accepted below.
    for (const char* bad : {"-0.5", "-1", "-0.01"}) EXPECT_EQ(CheckTaxRateText(bad), "Rate cannot be negative") << bad;
    for (const char* ok : {"0", "6", "0.5", ""}) EXPECT_EQ(CheckTaxRateText(ok), QString()) << ok;
}

// The row count is taken first so the refused save below can be shown to add no tax code.
TEST_F(TaxCodeTest, SaveNeedsAValidGlCodeAndClearsClaimableForSupplies)
{
    // The GST-03 map text may be blank, digits only, or digits followed by one or more letters, as
    // "12ab" shows.
    const int before = count("taxcode");
    TaxCodeData d;
    d.code = "MYTAX";
    d.desc = "Mine";
    d.rate = 6;
    d.glcode = "NOSUCH";
    EXPECT_EQ(CheckTaxGlCode(d.glcode), "Code is not valid");
    EXPECT_EQ(CheckTaxGlCode(""), "Code cannot be blank");
    // An unknown GL code makes the save throw instead of returning a record number, and no row is
    // written.
    EXPECT_THROW(SaveTaxCode(d), std::runtime_error);
    EXPECT_EQ(count("taxcode"), before);

    const int gl = account("OUTTAX");
    d.glcode = "OUTTAX";
    // With type "SS" the claimable flag is set here but comes back false from the table, so the
    // save clears it for this type.
    d.type = "SS";
    d.claimable = true;
    const int r = SaveTaxCode(d);
    // The save stores the GL account's record number in glrecno, not its code text; gl is that
    // record, from account().
    EXPECT_EQ(scalar("select glrecno from taxcode where record=:r", {{"r", r}}).toInt(), gl);
    EXPECT_FALSE(scalar("select claimable from taxcode where record=:r", {{"r", r}}).toBool());
    EXPECT_EQ(logRows("Add Tax Codes"), 1);
    // Record 0 stands for a new code, so an existing "MYTAX" is a duplicate; passing the code's
    // own record r leaves it out, so an edit may keep its code.
    EXPECT_EQ(CheckTaxCodeText("MYTAX", 0), "Duplicate code found");
    EXPECT_EQ(CheckTaxCodeText("MYTAX", r), QString());

    // A negative rate stops the save itself, not only the text check.
    d.rate = -0.5;
    EXPECT_THROW(SaveTaxCode(d), std::runtime_error);
}

// The save stores the rate it is given: a flat-rate code saved before the
// preferences' flat rate changed keeps its rate when it is saved again.
TEST_F(TaxCodeTest, AFlatRateCodeKeepsTheRateItIsGiven)
{
    // The GL account the tax code points to must exist before the save.
    account("G1");
    sql("update prefer set flatgstrate=2");
    TaxCodeData d;
    d.code = "FLAT";
    d.glcode = "G1";
    d.isflatrate = true;
    d.rate = 2;
    const int r = SaveTaxCode(d);
    // The preference's flat rate rises to 3, but d.rate is still 2 and the stored rate stays 2, so
    // the save does not take its rate from flatgstrate.
    sql("update prefer set flatgstrate=3");
    d.desc = "Renamed";
    SaveTaxCode(d);
    EXPECT_DOUBLE_EQ(scalar("select rate from taxcode where record=:r", {{"r", r}}).toDouble(), 2.0);
    EXPECT_EQ(scalar("select \"desc\" from taxcode where record=:r", {{"r", r}}).toString(), "Renamed");
}

TEST(GstPeriodRules, PeriodsFromDates)
{
    // Each case gives a date, a period length in months, and whether that date is the period's end
    // instead of a date inside its start.
    const struct {
        QDate date;
        int months;
        bool fromEnd;
        QDate from, to;
    } cases[] = {
        {QDate(2016, 2, 20), 1, false, QDate(2016, 2, 1), QDate(2016, 2, 29)},
        {QDate(2015, 3, 10), 3, false, QDate(2015, 4, 1), QDate(2015, 6, 30)},
        {QDate(2016, 1, 15), 3, false, QDate(2016, 1, 1), QDate(2016, 3, 31)},
        {QDate(2016, 3, 31), 3, true, QDate(2016, 1, 1), QDate(2016, 3, 31)},
        {QDate(2015, 5, 2), 3, true, QDate(2015, 4, 1), QDate(2015, 6, 30)},
    };
    for (const auto& c : cases) {
        // Both functions return a GstPeriodDates with from and to; fromEnd picks which one the
        // case checks.
        const GstPeriodDates p = c.fromEnd ? GstPeriodFromEnd(c.date, c.months) : GstPeriodFromStart(c.date, c.months);
        // The case's date goes into the failure message to tell the cases apart.
        EXPECT_EQ(p.from, c.from) << c.date.toString().toStdString();
        EXPECT_EQ(p.to, c.to) << c.date.toString().toStdString();
    }
    // A quarterly period for 15 May 2015 runs from 1 April to 30 June.
    const GstPeriodDates d = DefaultGstPeriod(QDate(2015, 5, 15), 3);
    EXPECT_EQ(d.from, QDate(2015, 4, 1));
    EXPECT_EQ(d.to, QDate(2015, 6, 30));
    // The default submission date is 15 days after the period's end, so 30 June gives 15 July.
    EXPECT_EQ(DefaultGstSubmissionDate(d.to), QDate(2015, 7, 15));
    // A January 2015 date with 3-month periods still gives a period starting 1 April 2015, as the
    // test expects.
    EXPECT_EQ(DefaultGstPeriod(QDate(2015, 1, 10), 3).from, QDate(2015, 4, 1));
    EXPECT_EQ(CheckGstPeriodLength(QDate(2016, 1, 1), QDate(2016, 3, 31), 1), "The tax periods cannot exceed 1 month");
    // A one-month span under a three-month setting is refused too, with the three-month wording.
    EXPECT_EQ(CheckGstPeriodLength(QDate(2016, 1, 1), QDate(2016, 1, 31), 3), "The tax periods cannot exceed 3 months");
    // A submission date one day before the period's "TO" date is refused.
    EXPECT_EQ(CheckGstSubmissionDate(QDate(2016, 3, 30), QDate(2016, 3, 31)),
              "Submission date must be later than or equal to the tax period's \"TO\" date");
}

class GstPeriodTest : public AccountsFixture {
protected:
    GstSubmission period(const QDate& from, const QDate& to)
    {
        GstSubmission s;
        s.taxdate1 = from;
        s.taxdate2 = to;
        // The submission date is set 15 days after the period's end, the same offset
        // DefaultGstSubmissionDate gives.
        s.subdate = to.addDays(15);
        return s;
    }
};

TEST_F(GstPeriodTest, SameStartAndOverlapRefused)
{
    // The fixture's data sets 3-month returns, so the saves below pass 3 as the period length.
    EXPECT_EQ(GstReturnMonths(), 3);
    GstSubmission first = period(QDate(2016, 1, 1), QDate(2016, 3, 31));
    const int r = SaveGstSubmission(first, 3);
    EXPECT_GT(r, 0);
    // Record 0 means a new period, so an existing start date is a duplicate; the period's own
    // record r is left out of the check.
    EXPECT_EQ(CheckGstStartDate(QDate(2016, 1, 1), 0), "Duplicate date found");
    EXPECT_EQ(CheckGstStartDate(QDate(2016, 1, 1), r), QString());
    GstSubmission same = period(QDate(2016, 1, 1), QDate(2016, 3, 31));
    EXPECT_THROW(SaveGstSubmission(same, 3), std::runtime_error);
    // February to April overlaps the stored January to March period, so the overlap check gives a
    // message and the save throws.
    GstSubmission overlapping = period(QDate(2016, 2, 1), QDate(2016, 4, 30));
    EXPECT_FALSE(CheckGstOverlap(overlapping.taxdate1, overlapping.taxdate2, 0).isEmpty());
    EXPECT_THROW(SaveGstSubmission(overlapping, 3), std::runtime_error);
    // April to June starts the day after the first period ends, so it is accepted and gets a later
    // record number.
    GstSubmission next = period(QDate(2016, 4, 1), QDate(2016, 6, 30));
    EXPECT_GT(SaveGstSubmission(next, 3), r);
    EXPECT_EQ(count("gstsub"), 2);
    // Changing a period may keep its own dates.
    first.subtranno = "REF1";
    // Saving the first period again returns the same record r, so the row is updated; its own
    // dates do not count as a duplicate or an overlap.
    EXPECT_EQ(SaveGstSubmission(first, 3), r);
    EXPECT_EQ(scalar("select subtranno from gstsub where record=:r", {{"r", r}}).toString(), "REF1");
}

TEST_F(GstPeriodTest, StoredPeriodOfTheOldLengthRefusedAfterTheLengthChanges)
{
    GstSubmission s = period(QDate(2016, 1, 1), QDate(2016, 3, 31));
    SaveGstSubmission(s, 3);
    // The return length changes to 1 month, so the stored 3-month period no longer fits and saving
    // it again throws the length message.
    sql("update prefer set gstretnmonth=1");
    try {
        SaveGstSubmission(s, GstReturnMonths());
        FAIL() << "saved";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The tax periods cannot exceed 1 month");
    }
    // A 6-month setting refuses the 3-month period as well, so the length must match the setting
    // and not merely stay within it.
    sql("update prefer set gstretnmonth=6");
    EXPECT_THROW(SaveGstSubmission(s, GstReturnMonths()), std::runtime_error);
}

TEST_F(GstPeriodTest, ClaimCarriedForwardOnlyForClaims)
{
    GstSubmission s = period(QDate(2016, 1, 1), QDate(2016, 3, 31));
    // claimcf is set here, but the stored value comes back false for this period.
    s.claimcf = true;
    const int r = SaveGstSubmission(s, 3);
    EXPECT_FALSE(scalar("select claimcf from gstsub where record=:r", {{"r", r}}).toBool());
    // Deleting the only period leaves the table empty.
    DeleteGstSubmission(r);
    EXPECT_EQ(count("gstsub"), 0);
}
