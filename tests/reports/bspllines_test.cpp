// The lines of the profit and loss account from computed period columns.

#include "reports/bspllines.h"
#include "reports/bsplstatement.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "platform/db/query.h"
#include "platform/report/devices.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"

#include <QBuffer>
#include <QDir>

#include <tuple>
#include <vector>
#include "services/companydata.h"
#include "tests/support/companyfixture.h"

#include <gtest/gtest.h>

namespace {

// Fixture with two income accounts, a cost of goods account and a bank account. SALES has 1000 in
// March 2024 and 800 in December 2023, COGS has 1500 in March, and SVC has nothing, so it gives a
// zero income line.
class PlLines : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        if (scalar("select count(*) from pragma_table_info('glac') where name='bsplcol1'").toInt() == 0)
            sql("alter table glac add column bsplcol1 decimal(12,2) default 0.00; alter table glac add column bsplcol2 decimal(12,2) default 0.00");
        // BANK is a balance sheet account; its 200 posting never shows among the profit and loss
        // lines.
        account("SALES", "Sales", "PL", "IN", 1);
        account("SVC", "Service Income", "PL", "IN", 2);
        account("COGS", "Purchases", "PL", "CG", 1);
        account("BANK", "Bank", "BS", "CA", 1);
        post("SALES", "2024-03-10", 0, 1000);
        post("COGS", "2024-03-12", 1500, 0);
        post("SALES", "2023-12-01", 0, 800);
        post("BANK", "2024-03-10", 200, 0);
    }
    // finorder sorts accounts within a section: Sales (1) comes before Service Income (2) in the
    // output.
    void account(const char* code, const char* name, const char* type, const char* cat, int order)
    {
        sql("insert into glac (glcode, glname, gltype, fincategory, finorder, fadepnrecno) values (:c, :n, :t, :f, :o, 0)",
            {{"c", code}, {"n", name}, {"t", type}, {"f", cat}, {"o", order}});
    }
    void post(const char* code, const char* date, double debit, double credit)
    {
        sql("insert into gledger (glrecno, trandate, debit, credit) values ((select record from glac where glcode=:c), :d, :dr, :cr)",
            {{"c", code}, {"d", QDate::fromString(date, Qt::ISODate)}, {"dr", debit}, {"cr", credit}});
    }
    // "label|col4|col5" per line, amounts trimmed.
    QStringList plain(bool currentYearOnly = false)
    {
        // Only MonthEnded is set, so the other options keep their BsplOptions defaults. The period
        // columns are computed into glac before the lines are read from them.
        BsplOptions o;
        o.MonthEnded = QDate(2024, 3, 31);
        ComputePeriodColumns(o);
        QStringList out;
        // Each line becomes its label, the trimmed month and year-to-date amount columns, and "
        // (opt)" when the line is not required.
        for (const BsplLine& l : ProfitAndLossLines(StatementQueryRows(), o, currentYearOnly, true))
            out << l.col1 + "|" + l.cols[2].trimmed() + "|" + l.cols[3].trimmed() + (l.required ? "" : " (opt)");
        return out;
    }
};

}  // namespace

// Month figures come from March 2024 and year-to-date figures from April 2023 on: income is 1,000
// against 1,800 and cost is 1,500 in both. The gross result is therefore 1000 - 1500 = (500.00)
// for the month and 1800 - 1500 = 300.00 for the year. Income shows positive although it is posted
// as credits, and the zero Service Income line is still listed but optional.
TEST_F(PlLines, PlainLayoutSectionsAndGrossLoss)
{
    // Rules are 13 dashes, the width of an amount text with two decimals.
    const QString rule(13, '-');
    EXPECT_EQ(plain(), QStringList({
                           "INCOME||",
                           "   Sales|1,000.00|1,800.00 (opt)",
                           "   Service Income|0.00|0.00 (opt)",
                           "|" + rule + "|" + rule,
                           "|1,000.00|1,800.00",
                           "COST OF GOODS SOLD||",
                           "   Purchases|1,500.00|1,500.00 (opt)",
                           "|" + rule + "|" + rule,
                           "|1,500.00|1,500.00",
                           "|" + rule + "|" + rule,
                           "GROSS PROFIT/(LOSS)|(500.00)|300.00",
                           "||",
                       }));
}

TEST_F(PlLines, NetProfitLabelsWithAndWithoutOtherIncome)
{
    // Rent of 100 in March takes the gross (500.00) and 300.00 down to (600.00) and 200.00.
    account("RENT", "Rent", "PL", "SM", 1);
    post("RENT", "2024-03-01", 100, 0);
    QStringList lines = plain();
    EXPECT_EQ(lines.mid(lines.size() - 2),
              QStringList({"NET PROFIT/(LOSS) FOR THE MONTH/PERIOD|(600.00)|200.00", "|=============|============="}));
    // The currentYearOnly flag only shortens the label here; the line count and the figures stay
    // as in the first call.
    EXPECT_EQ(plain(true).at(lines.size() - 2), "NET PROFIT/(LOSS) FOR THE PERIOD|(600.00)|200.00");

    // Other income adds a NET TRADING line holding the figures from before it, and the net profit
    // adds the 50 on top: (550.00) and 250.00. The label is the same for both values of the flag.
    account("INT", "Interest Received", "PL", "OI", 1);
    post("INT", "2024-03-20", 0, 50);
    for (bool ytd : {false, true}) {
        lines = plain(ytd);
        EXPECT_TRUE(lines.contains("NET TRADING PROFIT/(LOSS)|(600.00)|200.00"));
        EXPECT_EQ(lines.mid(lines.size() - 2),
                  QStringList({"NET PROFIT/(LOSS) FOR THE MONTH/PERIOD|(550.00)|250.00", "|=============|============="}));
    }
}

TEST_F(PlLines, TwelveMonthLayoutAndTitles)
{
    BsplOptions o;
    o.MonthEnded = QDate(2024, 3, 31);
    o.TwelveMonth = true;
    ComputePeriodColumns(o);
    // In the twelve-month layout, cols[0] to cols[11] are April 2023 to March 2024 and cols[12] is
    // the total, all in whole units; rules are 24 characters wide.
    const QVector<BsplLine> lines = ProfitAndLossLines(StatementQueryRows(), o, false, false);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[1].col1, "   Sales");
    EXPECT_EQ(lines[1].cols[8].trimmed(), "800");    // December 2023, month 9
    EXPECT_EQ(lines[1].cols[11].trimmed(), "1,000");  // March 2024
    EXPECT_EQ(lines[1].cols[12].trimmed(), "1,800");
    EXPECT_EQ(lines[1].cols[0].trimmed(), "0");
    EXPECT_EQ(lines[3].cols[0], QString(24, '-'));
    EXPECT_EQ(lines[3].cols[12], QString(24, '-'));
    // No selling expenses: the statement stops at the gross profit, without
    // the accumulated profit that follows a net profit.
    EXPECT_EQ(lines.last().col1, "");
    EXPECT_EQ(lines[lines.size() - 2].col1, "GROSS PROFIT/(LOSS)");
    EXPECT_EQ(lines[lines.size() - 2].cols[11].trimmed(), "(500)");

    struct Case {
        bool twelve, cyly, ytd;
        int m;
        const char* title;
    };
    // Each case keeps MonthEnded at 31/03/2024 from above and sets TwelveMonth, Comparison and
    // Months, so no case inherits the previous one's layout. The ytd argument turns the plain
    // month title into the months-ended form.
    const Case cases[] = {
        {true, false, false, 6, "FOR 12 MONTHS FROM 1 APRIL 2023 TO 31 MARCH 2024"},
        {false, true, false, 3, "FOR 3 MONTHS COMPARED FROM 01/01/2024 TO 31/03/2024"},
        {false, false, false, 6, "FOR THE MONTH ENDED 31 MARCH 2024"},
        {false, false, true, 6, "FOR THE 12 MONTHS ENDED 31 MARCH 2024"},
    };
    for (const Case& c : cases) {
        o.TwelveMonth = c.twelve;
        o.Comparison = c.cyly;
        o.Months = c.m;
        EXPECT_EQ(ProfitAndLossTitle(o, c.ytd), c.title);
    }
}

// The accumulated line runs the month results forward from December's 800. January takes off the
// 100 rent to give 700, February adds nothing, and March's gross loss of 500 leaves 200. The line
// has no total column, and the closing double rule sits under March only.
TEST_F(PlLines, AccumulatedProfitInTwelveMonths)
{
    account("RENT", "Rent", "PL", "SM", 1);
    post("RENT", "2024-01-05", 100, 0);
    BsplOptions o;
    o.MonthEnded = QDate(2024, 3, 31);
    o.TwelveMonth = true;
    ComputePeriodColumns(o);
    const QVector<BsplLine> lines = ProfitAndLossLines(StatementQueryRows(), o, false, true);
    const BsplLine& acc = lines[lines.size() - 2];
    EXPECT_EQ(acc.col1, "ACCUMULATED PROFIT/(LOSS)");
    EXPECT_EQ(acc.cols[8].trimmed(), "800");    // December
    EXPECT_EQ(acc.cols[9].trimmed(), "700");    // January: less the rent
    EXPECT_EQ(acc.cols[11].trimmed(), "200");   // March: less the gross loss of March
    EXPECT_TRUE(acc.cols[12].isEmpty());
    EXPECT_EQ(lines.last().cols[11], "=============");
    EXPECT_TRUE(lines.last().cols[12].isEmpty());
}

namespace {

// Derives from PlLines for its account and post helpers, but its SetUp calls CompanyFixture::SetUp
// directly, so none of the accounts or postings of PlLines are in this chart.
class BsLines : public PlLines {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        if (scalar("select count(*) from pragma_table_info('glac') where name='bsplcol1'").toInt() == 0)
            sql("alter table glac add column bsplcol1 decimal(12,2) default 0.00; alter table glac add column bsplcol2 decimal(12,2) default 0.00");
        account("VAN", "Van", "BS", "FA", 1);
        account("VANDEP", "Van Depreciation", "BS", "AD", 1);
        // Linking VAN to VANDEP through fadepnrecno lets the chart check pass and sets the
        // depreciation beside the van's cost.
        sql("update glac set fadepnrecno=(select record from glac where glcode='VANDEP') where glcode='VAN'");
        account("BANK", "Bank", "BS", "CA", 1);
        account("CRED", "Creditors", "BS", "CL", 1);
        account("CAP", "Capital", "BS", "SF", 1);
        account("RE", "Retained", "RE", "SF", 2);
        account("SALES", "Sales", "PL", "IN", 1);
        account("EXP", "Expenses", "PL", "SM", 1);
        // Year to 31/03/2024 against the year to 31/03/2023.
        post("CAP", "2021-05-01", 0, 10000), post("BANK", "2021-05-01", 10000, 0);
        post("VAN", "2021-06-01", 6000, 0), post("BANK", "2021-06-01", 0, 6000);
        post("EXP", "2021-12-31", 1000, 0), post("VANDEP", "2021-12-31", 0, 1000);
        post("SALES", "2022-06-01", 0, 3000), post("BANK", "2022-06-01", 3000, 0);
        post("SALES", "2023-06-01", 0, 2000), post("BANK", "2023-06-01", 2000, 0);
        post("EXP", "2023-07-01", 500, 0), post("CRED", "2023-07-01", 0, 500);
        post("EXP", "2023-12-31", 1000, 0), post("VANDEP", "2023-12-31", 0, 1000);
    }
};

}  // namespace

// Worked from the postings: the van's 6,000 less 2,000 of depreciation leaves 4,000 (5,000 a year
// earlier). The bank holds 10000 - 6000 + 3000 + 2000 = 9,000 (7,000), and the creditors 500 (0).
// Retained profit is everything before each year: 3000 - 1000 = 2,000, against (1,000) a year
// earlier. This year's profit is 2000 - 500 - 1000 = 500, and last year's 3,000. Both sides come
// to 12,500 and 12,000.
TEST_F(BsLines, PlainBalanceSheetBalances)
{
    BsplOptions o;
    o.BalanceSheet = true;
    o.MonthEnded = QDate(2024, 3, 31);
    ASSERT_EQ(CheckBalanceSheetChart(), BsplCheck::Passed);
    const BsplCarry carry = ComputePeriodColumns(o);
    bool depreciation = false;
    QStringList out;
    // The fourth argument is the cumulate flag that TwelveMonthBalancesOrMovements varies.
    // depreciation is an out flag, set here because a fixed asset has a linked depreciation
    // account.
    for (const BsplLine& l : BalanceSheetLines(StatementQueryRows(), o, carry, true, false, true, depreciation)) {
        QStringList cols{l.col1};
        // The plain layout has four amount columns: cost, depreciation, net value this year and
        // net value a year earlier. Sections other than fixed assets use only the last two.
        for (size_t i = 0; i < 4; ++i) cols << l.cols[i].trimmed();
        out << cols.join('|') + (l.required ? "" : " (opt)");
    }
    const QString r(13, '-'), d(13, '=');
    EXPECT_EQ(out, QStringList({
                       "FIXED ASSETS||||",
                       "   Van|6,000.00|2,000.00|4,000.00|5,000.00 (opt)",
                       "|" + r + "|" + r + "|" + r + "|" + r,
                       "|6,000.00|2,000.00|4,000.00|5,000.00 (opt)",
                       "CURRENT ASSETS||||",
                       "   Bank|||9,000.00|7,000.00 (opt)",
                       "|||" + r + "|" + r,
                       "|||9,000.00|7,000.00 (opt)",
                       "|||" + r + "|" + r,
                       "LESS: CURRENT LIABILITIES||||",
                       "   Creditors|||500.00|0.00 (opt)",
                       "|||" + r + "|" + r,
                       "|||500.00|0.00 (opt)",
                       "|||" + r + "|" + r,
                       "NET CURRENT ASSETS / (LIABILITIES)|||8,500.00|7,000.00",
                       "|||" + r + "|" + r,
                       "|||12,500.00|12,000.00",
                       "|||" + d + "|" + d,
                       "REPRESENTED BY:-||||",
                       "   Capital|||10,000.00|10,000.00 (opt)",
                       "   Retained|||2,000.00|(1,000.00) (opt)",
                       "   Net Profit / (Loss) For The Period|||500.00|3,000.00",
                       "|||" + r + "|" + r,
                       "|||12,500.00|12,000.00 (opt)",
                       "|||" + d + "|" + d,
                   }));
    EXPECT_TRUE(depreciation);
    EXPECT_EQ(BalanceSheetTitle(o), "AS AT 31 MARCH 2024");
}

// Moving CRED's 500 credit to BANK leaves the bank at 8,500, so the net assets still come to 4,000
// + 8,500 = 12,500 without any liability line.
TEST_F(BsLines, WithoutLiabilitiesTheNetAssetsAreStillTotalled)
{
    // The expenses owed are paid from the bank instead: no liability section.
    sql("update gledger set glrecno=(select record from glac where glcode='BANK') where glrecno=(select record from glac where glcode='CRED')");
    sql("delete from glac where glcode='CRED'");
    const QString d(13, '=');
    for (bool twelve : {false, true}) {
        BsplOptions o;
        o.BalanceSheet = true;
        o.TwelveMonth = twelve;
        o.MonthEnded = QDate(2024, 3, 31);
        ASSERT_EQ(CheckBalanceSheetChart(), BsplCheck::Passed);
        const BsplCarry carry = ComputePeriodColumns(o);
        bool depreciation = false;
        const QVector<BsplLine> lines = BalanceSheetLines(StatementQueryRows(), o, carry, true, false, true, depreciation);
        // sf ends at the last REPRESENTED BY line; the net assets line sits two lines above it,
        // with the double rule between.
        qsizetype sf = -1;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].col1 == "REPRESENTED BY:-") sf = i;
        // At least three lines before the heading keep the sf - 2 and sf - 1 lookups inside the
        // vector.
        ASSERT_GE(sf, 3) << twelve;
        // The column of the statement date: col4 plain, coltotal in twelve months.
        const size_t at = twelve ? 12 : 2;
        const BsplLine& netAssets = lines[sf - 2];
        EXPECT_TRUE(netAssets.col1.isEmpty()) << twelve;
        EXPECT_TRUE(netAssets.required) << twelve;
        // Twelve months print whole units, so the same total loses its decimals there.
        EXPECT_EQ(netAssets.cols[at].trimmed(), twelve ? "12,500" : "12,500.00") << twelve;
        EXPECT_EQ(lines[sf - 1].cols[at], d) << twelve;
        EXPECT_EQ(lines.last().cols[at], d) << twelve;
        EXPECT_EQ(lines[lines.size() - 2].cols[at].trimmed(), netAssets.cols[at].trimmed()) << twelve;
    }
}

// Total assets equal liabilities plus equity whatever the sections hold:
// the net assets line and the final total agree in every amount column.
TEST_F(BsLines, TheSheetBalancesOnEveryChart)
{
    const struct {
        const char* name;
        std::vector<std::tuple<const char*, const char*, double, double>> rows;
    } cases[] = {
        {"as it stands", {}},
        {"the van sold, its depreciation standing", {{"VAN", "2023-08-01", 0, 6000}, {"BANK", "2023-08-01", 6000, 0}}},
        {"a section of zero lines only", {{"CRED", "2023-09-01", 500, 0}, {"BANK", "2023-09-01", 0, 500}}},
        {"a negative section", {{"EXP", "2023-09-01", 20000, 0}, {"BANK", "2023-09-01", 0, 20000}}},
    };
    // Each case posts its rows tagged CASE and deletes them at the end, so the cases do not stack.
    // The cases sell the van, pay off the creditors to leave a section of zero lines, and post a
    // 20,000 expense that turns the bank negative.
    for (const auto& c : cases) {
        for (const auto& [code, date, debit, credit] : c.rows) {
            sql("insert into gledger (glrecno, trandate, debit, credit, tranno) values ((select record from glac where "
                "glcode=:c), :d, :dr, :cr, 'CASE')",
                {{"c", code}, {"d", QDate::fromString(date, Qt::ISODate)}, {"dr", debit}, {"cr", credit}});
        }
        for (const bool twelve : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (twelve ? ", twelve months" : ", plain"));
            BsplOptions o;
            o.BalanceSheet = true;
            o.TwelveMonth = twelve;
            o.MonthEnded = QDate(2024, 3, 31);
            ASSERT_EQ(CheckBalanceSheetChart(), BsplCheck::Passed);
            const BsplCarry carry = ComputePeriodColumns(o);
            bool depreciation = false;
            const QVector<BsplLine> lines = BalanceSheetLines(StatementQueryRows(), o, carry, true, false, true, depreciation);
            qsizetype sf = -1;
            for (qsizetype i = 0; i < lines.size(); ++i)
                if (lines[i].col1 == "REPRESENTED BY:-") sf = i;
            ASSERT_GE(sf, 3);
            const BsplLine& netAssets = lines[sf - 2];
            const BsplLine& represented = lines[lines.size() - 2];
            // Plain sheets check their two net value columns, 2 and 3; twelve-month sheets check
            // the opening column, the twelve months and the total.
            for (size_t i = twelve ? 0 : 2; i <= (twelve ? 12u : 3u); ++i) {
                EXPECT_FALSE(netAssets.cols[i].trimmed().isEmpty()) << i;
                EXPECT_EQ(netAssets.cols[i].trimmed(), represented.cols[i].trimmed()) << i;
            }
        }
        sql("delete from gledger where tranno='CASE'");
    }
}

// In the twelve-month balance sheet, cols[0] holds the opening balance at 01/04/2023 and cols[1]
// to cols[12] hold April to March. Cumulated, June shows the bank's 9,000 balance after the 2,000
// of sales. As movements, June shows the 2,000 alone and March shows 0.
TEST_F(BsLines, TwelveMonthBalancesOrMovements)
{
    BsplOptions o;
    o.BalanceSheet = true;
    o.TwelveMonth = true;
    o.MonthEnded = QDate(2024, 3, 31);
    const BsplCarry carry = ComputePeriodColumns(o);
    for (bool cumulate : {true, false}) {
        bool depreciation = false;
        const QVector<BsplLine> lines = BalanceSheetLines(StatementQueryRows(), o, carry, cumulate, true, false, depreciation);
        const auto line = [&](const QString& label) {
            for (const BsplLine& l : lines)
                if (l.col1 == label) return l;
            return BsplLine{};
        };
        const BsplLine bank = line("   Bank");
        EXPECT_EQ(bank.cols[0].trimmed(), "7,000");                         // opening at 01/04/2023
        EXPECT_EQ(bank.cols[3].trimmed(), cumulate ? "9,000" : "2,000");    // June 2023, month 3
        EXPECT_EQ(bank.cols[12].trimmed(), cumulate ? "9,000" : "0");       // March 2024
        EXPECT_EQ(line("   Van Depreciation").cols[0].trimmed(), "(1,000)");  // follows its fixed asset
        // The profit line shows June's 2,000 of sales either way. By March the cumulated figure is
        // the year's 500, while March's own movement is 0.
        const BsplLine profit = line("NET PROFIT / (LOSS)");
        EXPECT_EQ(profit.cols[3].trimmed(), "2,000");
        EXPECT_EQ(profit.cols[12].trimmed(), cumulate ? "500" : "0");
        EXPECT_EQ(line("   Retained").cols[0].trimmed(), "2,000");
    }
    EXPECT_EQ(BalanceSheetTitle(o), "FOR 12 MONTHS FROM 1 APRIL 2023 TO 31 MARCH 2024");
}

// WriteWorkTable stores one row per line with record numbers from 1, so record 2 is the second
// line, Sales. ZeroLinesFilter then drops only the zero Service Income line.
TEST_F(PlLines, WorkTableZeroLinesAndDataTest)
{
    Settings[slot::ScratchName1] = QStringLiteral("nc0110.dat");
    Settings[slot::ScratchName1 + 2] = QStringLiteral("nc0112.dat");
    BsplOptions o;
    o.MonthEnded = QDate(2024, 3, 31);
    ComputePeriodColumns(o);
    const QVector<BsplLine> lines = ProfitAndLossLines(StatementQueryRows(), o, false, true);
    const QString work = WriteWorkTable(lines);
    EXPECT_EQ(scalar("select count(*) from " + work).toInt(), lines.size());
    EXPECT_EQ(scalar("select col1 from " + work + " where record=2").toString(), "   Sales");

    db::Result kept = cdata::select(ZeroLinesFilter(o));
    QStringList labels;
    for (int r = 0; r < kept.rows.size(); ++r) labels << kept.value(r, "col1").toString();
    EXPECT_EQ(kept.rows.size(), lines.size() - 1);
    EXPECT_FALSE(labels.contains("   Service Income"));
    EXPECT_EQ(labels.mid(0, 2), QStringList({"INCOME", "   Sales"}));
    EXPECT_TRUE(HasDataAfterProcessing(kept, o));

    // Only zero amounts: the rules and headings stay, and there is no data.
    BsplLine heading, zero, rule;
    heading.col1 = "INCOME";
    heading.required = rule.required = true;
    zero.col1 = "   Sales";
    zero.cols[2] = zero.cols[3] = BsplAmountText(0, false);
    rule.cols[2] = rule.cols[3] = BsplSingleRule(true);
    WriteWorkTable({heading, zero, rule});
    kept = cdata::select(ZeroLinesFilter(o));
    EXPECT_EQ(kept.rows.size(), 2);
    EXPECT_FALSE(HasDataAfterProcessing(kept, o));

    // Twelve months: every month column and the total are tested against "0".
    o.TwelveMonth = true;
    zero.cols.fill(BsplAmountText(0, true));
    // A single non-zero month, -5 in March, is enough to keep that line and to count as data,
    // while the all-zero line is dropped.
    BsplLine march = zero;
    march.cols[11] = BsplAmountText(-5, true);
    WriteWorkTable({heading, zero, march});
    kept = cdata::select(ZeroLinesFilter(o));
    EXPECT_EQ(kept.rows.size(), 2);
    EXPECT_TRUE(HasDataAfterProcessing(kept, o));
}

// RunStatement checks the chart, computes the columns and writes the work table in one call. The
// table has run.lines rows, and record lines - 1, the total above the closing double rule, holds
// 12,500.00 in col4.
TEST_F(BsLines, RunStatementChecksComputesAndWritesTheWorkTable)
{
    Settings[slot::ScratchName1] = QStringLiteral("nc0110.dat");
    Settings[slot::ScratchName1 + 1] = QStringLiteral("nc0111.dat");
    Settings[slot::ScratchName1 + 3] = QStringLiteral("nc0113.dat");
    BsplOptions o;
    o.BalanceSheet = true;
    o.MonthEnded = QDate(2024, 3, 31);
    o.Grouping = true;
    const BsplRun run = RunStatement(o, {});
    EXPECT_EQ(run.check, BsplCheck::Passed);
    EXPECT_EQ(run.title, "AS AT 31 MARCH 2024");
    EXPECT_TRUE(run.fixedAssetWithDepreciation);
    EXPECT_EQ(scalar("select count(*) from " + run.workTable).toInt(), run.lines);
    EXPECT_EQ(scalar("select col4 from " + run.workTable + " where col1='REPRESENTED BY:-'").toString(), "");
    EXPECT_EQ(scalar("select trim(col4) from " + run.workTable + " where record=" + QString::number(run.lines - 1)).toString(), "12,500.00");

    // A failed check stops the run before any column is written.
    sql("update glac set fadepnrecno=0 where glcode='VAN'");
    sql("update glac set bsplcol1=0");
    EXPECT_EQ(RunStatement(o, {}).check, BsplCheck::DepreciationUnlinked);
    EXPECT_EQ(scalar("select count(*) from glac where bsplcol1<>0").toInt(), 0);
}

// The work table from RunStatement feeds the pDbbspl pipeline of the plain or twelve-month
// template. Printing to a text device lets the test look for the section heading and an amount in
// that layout's own format: 12,500.00 plain, or whole-unit 7,000 for twelve months.
TEST_F(BsLines, TemplatesPrintTheWorkTable)
{
    Settings[slot::ScratchName1] = QStringLiteral("nc0110.dat");
    for (bool twelve : {false, true}) {
        BsplOptions o;
        o.BalanceSheet = true;
        o.TwelveMonth = twelve;
        o.MonthEnded = QDate(2024, 3, 31);
        const BsplRun run = RunStatement(o, {});
        db::Query rows(QStringLiteral("MyData"), "select * from " + run.workTable + " order by record");
        report::QueryPipeline pipeline(QStringLiteral("pDbbspl"), rows);
        // The control pipeline's query is opened only when it is not already active.
        if (!dtaQry3->qryRepctrl.active()) dtaQry3->qryRepctrl.open();
        report::QueryPipeline control(QStringLiteral("pDbrepctrl"), dtaQry3->qryRepctrl);
        report::Report r;
        r.pipelines().add(control);
        r.setTemplateFileName(QStringLiteral(LEDGRO_SOURCE_DIR "/templates/") + (twelve ? "repBspl2.rtm" : "repBspl.rtm"));
        r.loadTemplate();
        r.setPipeline(&pipeline);
        QBuffer text;
        text.open(QIODevice::WriteOnly);
        report::TextDevice device(text);
        r.printTo(device);
        const QString printed = QString::fromUtf8(text.data());
        EXPECT_TRUE(printed.contains("REPRESENTED BY:-")) << twelve;
        EXPECT_TRUE(printed.contains(twelve ? "7,000" : "12,500.00")) << twelve;
        // Only the plain layout is also printed to a PDF file in the current directory.
        if (!twelve) {
            // Kept beside the test program for a look at the page.
            report::PdfDevice pdf(QDir::current().filePath(QStringLiteral("balance-sheet.pdf")));
            r.printTo(pdf);
        }
    }
}
