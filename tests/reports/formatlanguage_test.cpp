// Financial statements built from formats: the language's lines, columns,
// totals, titles, zero suppression and page breaks over a small ledger whose
// statement date lies in period 15 (the third month of the next fiscal year).

#include "core/dtaqry.h"
#include "core/globals.h"
#include "platform/db/query.h"
#include "reports/statementrun.h"
#include "reports/formatlanguage.h"
#include "services/reportcontrol.h"
#include "tests/support/companyfixture.h"
#include "tests/support/recordingsink.h"

#include <gtest/gtest.h>

// googletest uses these PrintTo overloads when it prints the values of a failed expectation, so a
// QString shows as its quoted text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
// Prints a row list one quoted string per line inside braces, so a failed comparison of statement
// rows can be read row by row.
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << "{\n";
    for (const QString& s : l) *os << "  \"" << s.toStdString() << "\"\n";
    *os << "}";
}

namespace {

// Fixture ledger: the fiscal year 2023 starts in January and statements are dated 31 March 2024.
// Each test stores format texts in glformat, builds them, and reads the produced rows back from
// finstmt by the format's record.
class FormatStatement : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // An update on an empty prefer table changes nothing, so a row is inserted first when none
        // exists; the gstrate value only fills that row.
        if (scalar("select count(*) from prefer").toInt() == 0) sql("insert into prefer (gstrate) values (6)");
        // With the fiscal year starting in month 1 of 2023, March 2024 is month 12 + 3 = 15, the
        // period whose closing stock and \FSCM value the tests expect.
        sql("update prefer set fiscalmonth1=1, currentyear=2023");
        // 01250 and 11900 bound the range used by "^~" lines; between them, in code order, only
        // Sales (05000) has postings.
        const char* accounts[][2] = {{"01000", "Cash"},          {"01050", "Petty Cash"}, {"01100", "Debtors"},
                                     {"01150", "Deposits"},      {"01200", "Loan"},       {"01250", "Range Start"},
                                     {"05000", "Sales"},         {"11900", "Range End"},  {"CL", "Creditors"},
                                     {"DL", "Debtors Control"}, {"INPTAX", "Input Tax"}, {"OUTTAX", "Output Tax"}};
        // Every account is a BS account. post() finds accounts by code, so they must exist before
        // any posting.
        for (const auto& a : accounts) sql("insert into glac (glcode, glname, gltype) values (:c, :n, 'BS')", {{"c", a[0]}, {"n", a[1]}});
        post("01000", "2023-12-31", 100, 0);  // last fiscal year: outside "CYM"
        // Cash to date at 31 March 2024 is 1,000 + 200 = 1,200, the amount every 01000 row below
        // expects.
        post("01000", "2024-01-01", 1000, 0);
        post("01000", "2024-03-31", 200, 0);
        post("01000", "2024-04-01", 999, 0);  // after the statement date
        // Balances at the statement date: Debtors 300, Deposits 50, Loan −400, Sales −1,500, Input
        // Tax 60, Output Tax −90. Worked range example: "01250 ^~ 11900 ^+ INPTAX" is −1,500 + 60
        // = −1,440.
        post("01100", "2024-02-10", 300, 0);
        post("01150", "2024-03-01", 50, 0);
        post("01200", "2024-02-01", 0, 400);
        post("05000", "2024-02-15", 0, 1500);
        post("INPTAX", "2024-02-15", 60, 0);
        post("OUTTAX", "2024-03-15", 0, 90);
        // Clearing stokbal leaves the single row inserted next as the only stock figures the build
        // can read.
        sql("delete from stokbal");
        // Opening stock 700 and period-15 closing stock 250, so "+OS ^+ 01000 ^- -CS" gives 700 +
        // 1,200 − 250 = 1,650 and "-os" gives −700.
        sql("insert into stokbal (copenstk, cclosestk15) values (700, 250)");
    }
    // The ledger row's account comes from a subquery on glcode; an unknown code leaves glrecno
    // null.
    void post(const char* code, const char* date, double debit, double credit)
    {
        sql("insert into gledger (glrecno, trandate, debit, credit) values ((select record from glac where glcode=:c), :d, :dr, :cr)",
            {{"c", code}, {"d", date}, {"dr", debit}, {"cr", credit}});
    }
    // Names come from a running counter so each format's name differs. The new record is read back
    // as the highest record, which relies on records growing with each insert.
    int format(const QString& text)
    {
        sql("insert into glformat (formname, formcontent) values (:n, :t)", {{"n", QString::number(++formats_)}, {"t", text}});
        return scalar("select max(record) from glformat").toInt();
    }
    // The statement date is passed as both dates of the build.
    StatementBuild build(int rec, QDate date = QDate(2024, 3, 31)) { return BuildFinancialStatement(rec, date, date); }
    // Each row as its description and its first Columns column texts joined
    // by "|", empty columns at the end left off.
    QStringList rows(int rec, int Columns = 6, bool headings = false)
    {
        QStringList out;
        const db::Result r = sql("select * from finstmt where glformrecno=:r order by record", {{"r", rec}});
        for (int i = headings ? 0 : 3; i < r.rows.size(); ++i) {
            QStringList parts{r.value(i, "linedesc").toString()};
            // Reads col1 to colN by name; columns past Columns are never looked at.
            for (int c = 1; c <= Columns; ++c) parts << r.value(i, QStringLiteral("col%1").arg(c)).toString();
            while (parts.size() > 1 && parts.last().isEmpty()) parts.removeLast();
            out << parts.join(QLatin1Char('|'));
        }
        return out;
    }
    // Header text, the "@contents" marker and the statement lines are joined with CRLF, the line
    // end the stored formats use.
    QString contents(const QString& head, const QStringList& lines) { return head + "\r\n@contents\r\n" + lines.join("\r\n"); }
    // Incremented before each use, so the first format is named "1".
    int formats_ = 0;
};

}  // namespace

TEST_F(FormatStatement, DefaultFormatBuildsTheOneColumnBalanceSheet)
{
    const QString text = DefaultFormatText(QDate(2024, 3, 31), QStringLiteral("Admin User"));
    // 38 line ends mean the default text has 39 lines.
    EXPECT_EQ(text.count("\r\n"), 38);
    const int rec = format(text);
    const StatementBuild b = build(rec);
    EXPECT_EQ(b.title1, "Balance Sheet");
    EXPECT_EQ(b.title2, "As At 31 MARCH 2024");
    EXPECT_EQ(b.columns, 1);
    EXPECT_EQ(b.lastHeadingColumn, 1);
    // The three heading rows carry "Year", "To-Date" and "RM" in column 1 with blank descriptions.
    EXPECT_EQ(rows(rec, 1, true).mid(0, 3), QStringList({"|Year", "|To-Date", "|RM"}));
    EXPECT_EQ(scalar("select cols from finstmt where glformrecno=:r order by record limit 1", {{"r", rec}}).toInt(), 1);
    // Petty cash has no postings: with ".Z" its row goes. Totals and lines
    // marked "@-" show their amounts negated under ".B".
    const QStringList expected{
        "CURRENT ASSETS", "", "Cash|1,200.00 ", "Debtors|300.00 ", "|------------", " |1,500.00 ", "",
        "Deposits|50.00 ", "|------------", "   |50.00 ", "|------------", " |1,550.00 ", "|============", "",
        "Loan|400.00 ", "Profit/(Loss) For The Period|1,530.00 ", "|------------", "  |1,930.00 ", "|============",
    };
    EXPECT_EQ(rows(rec, 1), expected);
    // A page-break mark is stored on a row whose description is a single space.
    EXPECT_EQ(scalar("select eject from finstmt where glformrecno=:r and linedesc=' ' order by record limit 1", {{"r", rec}}).toString(), ".T");
    EXPECT_EQ(scalar("select cols from finstmt where linedesc='CURRENT ASSETS'").toInt(), 8);
    // "@-" negates the texts only: the stored amount keeps its sign.
    EXPECT_DOUBLE_EQ(scalar("select amt1 from finstmt where linedesc='Loan'").toDouble(), -400.0);
}

// Each case stores a format with the header "1:CYM", the case's line and then "*T1", which prints
// total 1. Worked: "01000 ^- 01100" is 1,200 − 300 = 900, and since it has no ">*T1" the total
// stays 0.00. A line the language rejects leaves no row at all, only the total's.
TEST_F(FormatStatement, StatementLines)
{
    struct Case {
        const char* line;
        // Lists the line's row (none when rejected), then the row of total 1.
        QStringList rows;  // the line's row (none when rejected), then total 1
    };
    const Case cases[] = {
        {"01000 @desc >*T1", {"Cash|1,200.00", " |1,200.00"}},
        {"01200 @desc >*T1 @-", {"Loan|400.00", " |-400.00"}},
        {"01250 ^~ 11900 ^+ INPTAX >*T1", {"01250 ^~ 11900 ^+ INPTAX >*T1|-1,440.00", " |-1,440.00"}},
        {"01000 ^- 01100 \"Net\"", {"Net|900.00", " |0.00"}},
        // The opening stock counts once: as a term, not again as the first amount.
        {"+OS ^+ 01000 ^- -CS", {"+OS ^+ 01000 ^- -CS|1,650.00", " |0.00"}},
        {"-os \"Less opening\"", {"Less opening|-700.00", " |0.00"}},
        {"01000", {"01000|1,200.00", " |0.00"}},
        {"01000 ^~ 01100 ^~ 01150 >*T1", {" |0.00"}},
        {"01000 ^* 01100 >*T1", {" |0.00"}},
        {"01000 ^+ NOSUCH >*T1", {" |0.00"}},
        {"*Tx >*T1", {" |0.00"}},
        {"01000 >*Tx", {" |0.00"}},
        {"01000 >*T100", {" |0.00"}},
    };
    for (const Case& k : cases) {
        // A fresh format per case keeps each case's rows apart, since rows() filters by format
        // record.
        const int rec = format(contents("1:CYM", {k.line, "*T1"}));
        build(rec);
        EXPECT_EQ(rows(rec, 1), k.rows) << k.line;
    }
    // A total copied into another: the description is left blank.
    const int rec = format(contents("1:CYM", {"01000 >*T2", "*T2 >*T1", "*T1"}));
    build(rec);
    const QStringList r = rows(rec, 1);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0], "01000 >*T2|1,200.00");
    // The description of the copied total is compared after trimming, so any spaces in it do not
    // matter.
    EXPECT_EQ(r[1].section('|', 0, 0).trimmed(), "");
    EXPECT_EQ(r[1].section('|', 1), "1,200.00");
    // Total 1 received 1,200.00 only through *T2, because 01000 adds to *T2 and not directly to
    // *T1.
    EXPECT_EQ(r[2], " |1,200.00");
}

TEST_F(FormatStatement, ColumnsAndReference)
{
    struct Case {
        const char* head;
        QStringList rows;
    };
    const Case cases[] = {
        // Column 2 is column 1 as a percentage of the reference (sales, -1,500.00).
        {"1:CYM 2:CPR\r\n@REF05000", {"Cash|1,200.00|-80.00", "Cash and deposits|1,250.00|-83.33|0.00|0.00|0.00|0.00"}},
        {"1:CYM 2:CPR\r\n@REF01050", {"Cash|1,200.00|0.00", "Cash and deposits|1,250.00|0.00|0.00|0.00|0.00|0.00"}},
        {"1:CPR\r\n@REF05000\r\n@REF01000", {"Cash|-1,500.00", "Cash and deposits|-1,500.00|0.00|0.00|0.00|0.00|0.00"}},
        {"1:CYM 2:CCM 3:CLM", {"Cash||||1,200.00|200.00|0.00", "Cash and deposits||||1,250.00|250.00|0.00"}},
        {"1:CYM 2:CCM 3:CLM 4:LCM", {"Cash|||1,200.00|200.00|0.00|0.00", "Cash and deposits|||1,250.00|250.00|0.00|0.00"}},
        // An invalid code ends the definitions: only column 1 is defined.
        {"1:CYM 2:cym 3:CCM", {"Cash|1,200.00", "Cash and deposits|1,250.00|0.00|0.00|0.00|0.00|0.00"}},
    };
    for (const Case& k : cases) {
        // Another format is built first and its finstmt rows are captured, so the test can show
        // that building rec leaves rows of other formats untouched.
        const int other = format(contents("1:CYM 2:CCM 3:CLM", {"01150 @d"}));
        build(other);
        const db::Result before = sql("select * from finstmt where glformrecno=:r order by record", {{"r", other}});
        const int rec = format(contents(k.head, {"01000 @d", "01000 ^+ 01150 \"Cash and deposits\""}));
        build(rec);
        EXPECT_EQ(rows(rec), k.rows) << k.head;
        const db::Result after = sql("select * from finstmt where glformrecno=:r order by record", {{"r", other}});
        // Compares whole rows, values and order included.
        EXPECT_EQ(after.rows, before.rows) << k.head;
    }
}

TEST_F(FormatStatement, ZeroRowsGoButAboveAnUnderlineAndAtTheEnd)
{
    // Petty Cash is zero. It appears first, directly above the underline line "v", and last, so
    // each position of a zero row is covered.
    const QStringList lines{"01050 @d", "01000 @d", "01050 @d", "v", "01050 @d"};
    struct Case {
        const char* head;
        QStringList rows;
    };
    const Case cases[] = {
        {".z\r\n1:CYM", {"Cash|1,200.00", "Petty Cash|0.00", "|------------", "Petty Cash|0.00"}},
        {".B\r\n.Z\r\n1:CYM", {"Cash|1,200.00 ", "Petty Cash|0.00 ", "|------------", "Petty Cash|0.00 "}},
        // Three columns end in columns 4 to 6: the underline's first column is empty.
        {".Z\r\n1:CYM 2:CCM 3:CLM",
         {"Cash||||1,200.00|200.00|0.00", "Petty Cash||||0.00|0.00|0.00", "||||------------|------------|------------",
          "Petty Cash||||0.00|0.00|0.00"}},
        {"1:CYM", {"Petty Cash|0.00", "Cash|1,200.00", "Petty Cash|0.00", "|------------", "Petty Cash|0.00"}},
    };
    for (const Case& k : cases) {
        const int rec = format(contents(k.head, lines));
        build(rec);
        QStringList r = rows(rec);
        // For the one-column heads only the description and column 1 are compared; the head with
        // CCM keeps all six columns.
        for (QString& s : r)
            if (QString(k.head).contains("CCM") == false) s = s.section('|', 0, 1);
        EXPECT_EQ(r, k.rows) << k.head;
    }
}

TEST_F(FormatStatement, BuildReportsItsStepsAndAGaugePerLine)
{
    struct Case {
        const char* head;
        QStringList seen;
    };
    // Four lines: the header's, "@contents" and two statement lines.
    const QStringList parsed{"Parsing...", "0/4", "1/4", "2/4", "3/4", "4/4", "Updating..."};
    const Case cases[] = {
        {".Z", QStringList{"Preparing Data..."} + parsed + QStringList{"Removing zeroes..."}},
        {"1:CYM", QStringList{"Preparing Data..."} + parsed},
    };
    for (const Case& k : cases) {
        const int rec = format(contents(k.head, {"01000 @d", "01050 @d"}));
        // Collects every step and gauge text the build reports, in order.
        testsupport::RecordingSink sink;
        QString templateName;
        ASSERT_TRUE(BuildFormatReport(2008535, rec, QDate(2024, 3, 31), QDate(2024, 3, 31), dtaQry->qryFinstmt,
                                      templateName, sink)
                        .ok);
        // Closing the query lets the next case's build open it afresh.
        dtaQry->qryFinstmt.close();
        EXPECT_EQ(sink.seen, k.seen) << k.head;
    }
}

TEST_F(FormatStatement, PageBreaksRepeatTheHeadings)
{
    // Four heading lines for column 1, plus breaks ".T" before any statement row, ".P" after Cash
    // and ".t" after Debtors.
    const int rec = format(contents("1:CYM\r\n.1Year\r\n.1RM\r\n.1Extra\r\n.1Fourth", {".T", "01000 @d", ".P", "01100 @d", ".t"}));
    build(rec);
    const db::Result r = sql("select linedesc, col1, eject, subgroup from finstmt where glformrecno=:r order by record", {{"r", rec}});
    QStringList got;
    for (int i = 0; i < r.rows.size(); ++i)
        got << QStringList{r.value(i, "linedesc").toString(), r.value(i, "col1").toString(), r.value(i, "eject").toString(),
                           r.value(i, "subgroup").toString()}
                   .join('|');
    // A fourth heading line of a column is not kept; a break before any
    // statement row gets a row of its own.
    const QStringList expected{"|Year||1", "|RM||1",       "|Extra||1", "||.T|1",   "Cash|1,200.00|.P|1",
                               "|Year||2", "|RM||2",       "|Extra||2", "Debtors|300.00|.t|2"};
    EXPECT_EQ(got, expected);
}

TEST_F(FormatStatement, TitleMacros)
{
    // Checks each title's macro expansion against two dates, and which titles a format's ".RH"
    // lines keep.
    struct Case {
        const char* title;
        const char* result;  // nullptr: the title is invalid
    };
    const Case cases[] = {
        {"As At \\DAY \\MONTHWC \\YEAR", "As At 31 DECEMBER 2023"},
        {"\\MONTHW", "December"},
        {"\\MONTHF \\FSCM", "12 12"},
        {"\\MONTHF/\\FSCM", nullptr},
        {"\\DAY2 \\MONTHW2 \\YEAR2 \\FSCM2 \\MONTHWC2 \\MONTHF2", "7 February 2024 14 FEBRUARY 2"},
        {"No macros", "No macros"},
        {"\\monthw", nullptr},
        {"\\YEAR,", nullptr},
        {"\\DAYS", nullptr},
    };
    for (const Case& k : cases) {
        QString t = QString::fromLatin1(k.title);
        // 1 and 2023 match the fiscal first month and current year the fixture stores in prefer.
        const bool ok = ReplaceTitleMacros(t, QDate(2023, 12, 31), QDate(2024, 2, 7), 1, 2023);
        EXPECT_EQ(ok, k.result != nullptr) << k.title;
        // A rejected title is left exactly as it was given.
        EXPECT_EQ(t, k.result ? QString::fromLatin1(k.result) : QString::fromLatin1(k.title)) << k.title;
    }
    // The first valid title is title 1, each later valid one replaces title 2.
    const int rec = format(contents(".RHOne\r\n.RH\\bad\r\n.rhTwo\r\n.RHThree \\FSCM", {"01000"}));
    const StatementBuild b = build(rec);
    EXPECT_EQ(b.title1, "One");
    EXPECT_EQ(b.title2, "Three 15");
    const StatementBuild none = build(format(contents(".RH\\monthw", {"01000"})));
    EXPECT_EQ(none.title1, "??");
    EXPECT_EQ(none.title2, "??");
}

TEST_F(FormatStatement, StockAndBucketsBeforeTheFiscalYearAreZero)
{
    // Nonzero values are set in two stored fields of Cash, yet none of them shows for a date
    // before the fiscal year.
    sql("update glac set glast0=5, glb1=7 where glcode='01000'");
    const int rec = format(contents("1:CYM 2:LCM 3:CCB", {"+OS", "-CS", "01000 @d"}));
    build(rec, QDate(2022, 12, 31));
    // Three columns fill col4 to col6, and every amount, stock included, is 0.00 at 31 December
    // 2022.
    EXPECT_EQ(rows(rec), QStringList({"+OS||||0.00|0.00|0.00", "-CS||||0.00|0.00|0.00", "Cash||||0.00|0.00|0.00"}));
}

TEST_F(FormatStatement, ReportRunPutsTheTitlesOnTheReportAndPicksTheTemplate)
{
    struct Case {
        const char* head;
        int headingColumn;
        const char* templateName;
        const char* col2;  // of the Cash row as the report reads it
    };
    const Case cases[] = {
        {"1:CYM\r\n.1Year\r\n.RHBalance Sheet\r\n.RHAs At \\DAY \\MONTHWC \\YEAR", 1, "repfinst.rtm", "1,200.00"},
        {"1:CYM 2:CCM\r\n.1Year\r\n.2Month\r\n.#", 2, "repfinst.rtm", "200.00"},
        {"1:CYM 2:CCM 3:CLM", 2, "repfins2.rtm", ""},
    };
    for (const Case& k : cases) {
        const int rec = format(contents(k.head, {"01000 @d"}));
        db::Query& q = dtaQry->qryFinstmt;
        // The build changes the query's SQL, so the configured text is kept and restored after
        // each case for the next one.
        const QString configured = q.sqlText();
        QString templateName;
        ASSERT_TRUE(BuildFormatReport(2008535, rec, QDate(2024, 3, 31), QDate(2024, 3, 31), q, templateName).ok) << k.head;
        EXPECT_EQ(templateName, k.templateName) << k.head;
        EXPECT_EQ(CurrentReportHeadings().reportname, "printformat");
        // int1 is the heading column: 1 and 2 for the first two heads, and 2 again for the
        // three-column head without headings.
        EXPECT_EQ(CurrentReportHeadings().int1, k.headingColumn) << k.head;
        // bool1 is set only when the format has a ".#" line.
        EXPECT_EQ(CurrentReportHeadings().bool1, QString(k.head).contains(".#")) << k.head;
        // The last row is the single statement line, after the heading rows.
        q.last();
        EXPECT_EQ(q.fieldByName("linedesc").asString(), "Cash");
        EXPECT_EQ(q.fieldByName("col2").asString(), k.col2) << k.head;
        q.close();
        q.setSqlText(configured);
    }
    // The title directives come before the column line here and still give str1 and str2.
    const int rec = format(contents(".RHBalance Sheet\r\n.RHAs At \\DAY \\MONTHWC \\YEAR\r\n1:CYM", {"01000"}));
    QString templateName;
    BuildFormatReport(2008535, rec, QDate(2024, 3, 31), QDate(2024, 3, 31), dtaQry->qryFinstmt, templateName);
    EXPECT_EQ(CurrentReportHeadings().str1, "Balance Sheet");
    EXPECT_EQ(CurrentReportHeadings().str2, "As At 31 MARCH 2024");
    dtaQry->qryFinstmt.close();
    // The listing shows the format's own row.
    ASSERT_TRUE(BuildFormatReport(2008530, rec, {}, {}, dtaQry->qryFormat, templateName).ok);
    EXPECT_EQ(dtaQry->qryFormat.fieldByName("record").asInteger(), rec);
    EXPECT_TRUE(templateName.isEmpty());
    dtaQry->qryFormat.close();
    // A record with no format row makes the listing fail.
    EXPECT_FALSE(BuildFormatReport(2008530, 9999, {}, {}, dtaQry->qryFormat, templateName).ok);
}
