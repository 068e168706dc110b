// The lines of the profit and loss account from computed period columns.

#include "reports/bspllines.h"
#include "tests/support/companyfixture.h"

#include <gtest/gtest.h>

namespace {

class PlLines : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        if (scalar("select count(*) from pragma_table_info('glac') where name='bsplcol1'").toInt() == 0)
            sql("alter table glac add column bsplcol1 decimal(12,2) default 0.00; alter table glac add column bsplcol2 decimal(12,2) default 0.00");
        account("SALES", "Sales", "PL", "IN", 1);
        account("SVC", "Service Income", "PL", "IN", 2);
        account("COGS", "Purchases", "PL", "CG", 1);
        account("BANK", "Bank", "BS", "CA", 1);
        post("SALES", "2024-03-10", 0, 1000);
        post("COGS", "2024-03-12", 1500, 0);
        post("SALES", "2023-12-01", 0, 800);
        post("BANK", "2024-03-10", 200, 0);
    }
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
        BsplOptions o;
        o.MonthEnded = QDate(2024, 3, 31);
        ComputePeriodColumns(o);
        QStringList out;
        for (const BsplLine& l : ProfitAndLossLines(StatementQueryRows(), o, currentYearOnly, true))
            out << l.col1 + "|" + l.cols[2].trimmed() + "|" + l.cols[3].trimmed() + (l.required ? "" : " (opt)");
        return out;
    }
};

}  // namespace

TEST_F(PlLines, PlainLayoutSectionsAndGrossLoss)
{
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
    account("RENT", "Rent", "PL", "SM", 1);
    post("RENT", "2024-03-01", 100, 0);
    QStringList lines = plain();
    EXPECT_EQ(lines.mid(lines.size() - 2),
              QStringList({"NET PROFIT/(LOSS) FOR THE MONTH/PERIOD|(600.00)|200.00", "|=============|============="}));
    EXPECT_EQ(plain(true).at(lines.size() - 2), "NET PROFIT/(LOSS) FOR THE PERIOD|(600.00)|200.00");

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
