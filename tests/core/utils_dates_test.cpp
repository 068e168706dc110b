// Date and period helpers, the "dd/mm/yyyy" texts and
// month arithmetic.

#include "core/utils.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <stdexcept>

namespace {

// Short builder for QDate so the expectation tables stay readable.
QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

TEST(MonthBoundaries, LastDayOfMonth)
{
    // Every day of February maps to the same month end. 2024 is a leap year and ends on the 29th,
    // while 2023 ends on the 28th.
    for (int day = 1; day <= 29; ++day) {
        EXPECT_EQ(LastDayOfMonth(d(2024, 2, day)), d(2024, 2, 29)) << day;
    }
    for (int day = 1; day <= 28; ++day) {
        EXPECT_EQ(LastDayOfMonth(d(2023, 2, day)), d(2023, 2, 28)) << day;
    }
    EXPECT_EQ(LastDayOfMonth(d(2023, 12, 31)), d(2023, 12, 31));
    EXPECT_EQ(LastDayOfMonth(d(2023, 12, 1)), d(2023, 12, 31));
    EXPECT_EQ(LastDayOfMonth(d(2024, 1, 31)), d(2024, 1, 31));
    EXPECT_EQ(LastDayOfMonth(d(2024, 4, 15)), d(2024, 4, 30));
    // Century years follow the Gregorian rule: 2000 is divisible by 400 and keeps 29 February,
    // while 2100 is not and ends on the 28th.
    EXPECT_EQ(LastDayOfMonth(d(2000, 2, 1)), d(2000, 2, 29));
    EXPECT_EQ(LastDayOfMonth(d(2100, 2, 1)), d(2100, 2, 28));
    // An invalid date passes through unchanged rather than producing some month end.
    EXPECT_EQ(LastDayOfMonth(QDate()), QDate());
    // The QDateTime overload drops the time of day, so 17:30 on 10 February becomes midnight on
    // the 29th.
    EXPECT_EQ(LastDayOfMonth(QDateTime(d(2024, 2, 10), QTime(17, 30))),
              QDateTime(d(2024, 2, 29), QTime(0, 0)));
}

TEST(MonthBoundaries, FirstDayOfMonth)
{
    EXPECT_EQ(FirstDayOfMonth(d(2024, 2, 29)), d(2024, 2, 1));
    EXPECT_EQ(FirstDayOfMonth(d(2024, 1, 1)), d(2024, 1, 1));
    EXPECT_EQ(FirstDayOfMonth(d(2023, 12, 31)), d(2023, 12, 1));
    EXPECT_EQ(FirstDayOfMonth(QDate()), QDate());
    // As with the month end, the date-time form resets the time to midnight, so 13:45:10 becomes
    // 00:00.
    const QDateTime first = FirstDayOfMonth(QDateTime(d(2024, 3, 15), QTime(13, 45, 10)));
    EXPECT_EQ(first.date(), d(2024, 3, 1));
    EXPECT_EQ(first.time(), QTime(0, 0));
}

TEST(DateParts, YearMonthDayAndDatePart)
{
    const QDate march5 = d(2023, 3, 5);
    EXPECT_EQ(YearOfDate(march5), 2023);
    EXPECT_EQ(MonthOfDate(march5), 3);
    EXPECT_EQ(DayOfDate(march5), 5);
    EXPECT_EQ(DatePart("year", march5), 2023);
    EXPECT_EQ(DatePart("month", march5), 3);
    // "all" packs the date as year*10000 + month*100 + day, so 5 March 2023 reads 20230305.
    EXPECT_EQ(DatePart("all", march5), 20230305);
    EXPECT_EQ(DatePart("day", march5), 5);
    EXPECT_EQ(DatePart("Year", march5), 5);  // case-sensitive: any other part is the day
    EXPECT_EQ(DatePart("", march5), 5);
    EXPECT_EQ(DatePart("all", d(2024, 12, 31)), 20241231);
}

TEST(DateParts, MonthSpan)
{
    // MonthSpan counts month numbers inclusively as month(end) - month(start) + 1. May to May
    // gives 1, and January to March gives 3.
    EXPECT_EQ(MonthSpan(d(2024, 5, 1), d(2024, 5, 31)), 1);
    EXPECT_EQ(MonthSpan(d(2024, 1, 31), d(2024, 3, 1)), 3);
    EXPECT_EQ(MonthSpan(d(2023, 11, 15), d(2024, 1, 15)), -9);  // years are not looked at
    // December to January gives 1 - 12 + 1 = -10, although the dates are one day apart.
    EXPECT_EQ(MonthSpan(d(2023, 12, 31), d(2024, 1, 1)), -10);
    // A two-year span still gives 12, since only the month numbers 1 and 12 enter the sum.
    EXPECT_EQ(MonthSpan(d(2023, 1, 1), d(2024, 12, 31)), 12);
}

TEST(SqlTexts, DateAndDateTime)
{
    // SQL texts put year, month and day in that order, with month and day padded to two digits.
    EXPECT_EQ(DateToSQLStr(d(2024, 1, 9)), "2024-01-09");
    EXPECT_EQ(DateToSQLStr(d(2023, 3, 5)), "2023-03-05");
    EXPECT_EQ(DateToSQLStr(d(1999, 12, 31)), "1999-12-31");
    EXPECT_EQ(DateToSQLStr(d(2024, 2, 29)), "2024-02-29");
    // The year is not padded: year 999 gives three digits, not 0999.
    EXPECT_EQ(DateToSQLStr(d(999, 1, 2)), "999-01-02");
    // Invalid dates and date-times become the empty string, not a placeholder text.
    EXPECT_EQ(DateToSQLStr(QDate()), "");
    // Times use the 24-hour clock with every field padded to two digits.
    EXPECT_EQ(DateTimeToSQLStr(QDateTime(d(2024, 1, 9), QTime(7, 5, 3))), "2024-01-09 07:05:03");
    EXPECT_EQ(DateTimeToSQLStr(QDateTime(d(2023, 12, 31), QTime(23, 59, 59))), "2023-12-31 23:59:59");
    EXPECT_EQ(DateTimeToSQLStr(QDateTime()), "");
}

TEST(DateTexts, IsDateText)
{
    // IsDateText checks only the shape: two-digit day and month, a four-digit year from 1980 to
    // 2999, slashes between them, and no signs or spaces. So 31/02 and 99/99 pass, because day and
    // month values are not validated, while 1/1/2020 fails for lack of padding.
    const std::pair<const char*, bool> cases[] = {
        {"01/01/1980", true}, {"31/12/2999", true}, {"1/1/2020", false}, {"01/01/1979", false},
        {"01/01/3000", false}, {"31/02/2020", true}, {"99/99/2020", true}, {"01-01-2020", false},
        {"01/01/20201", false}, {"", false}, {"          ", false}, {"0a/01/2020", false},
        {"01/01/2abc", false}, {"01/01/19800", false}, {"29/02/2024", true}, {"-1/01/2020", false},
        {"+1/01/2020", false}, {"01/01/+980", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(IsDateText(text), expected) << '"' << text << '"';
    }
}

TEST(DateTexts, MonthNames)
{
    // The language code is matched without regard to case, so "eng" and "ENG" give English. The
    // other codes tried here, including "bm", "malay" and the empty code, give the Malay name.
    EXPECT_EQ(GetMonthName(3, "eng"), "March");
    EXPECT_EQ(GetMonthName(3, "ENG"), "March");
    EXPECT_EQ(GetMonthName(3, "bm"), "Mac");
    EXPECT_EQ(GetMonthName(3, ""), "Mac");
    // Month numbers outside 1 to 12 give an empty string rather than throwing.
    EXPECT_EQ(GetMonthName(13, "eng"), "");
    EXPECT_EQ(GetMonthName(0, "eng"), "");
    EXPECT_EQ(GetMonthName(-1, "bm"), "");
    const char* english[12] = {"January", "February", "March", "April", "May", "June",
                               "July", "August", "September", "October", "November", "December"};
    const char* malay[12] = {"Januari", "Februari", "Mac", "April", "Mei", "Jun",
                             "Julai", "Ogos", "September", "Oktober", "November", "Disember"};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(GetMonthName(m, "eng"), english[m - 1]);
        EXPECT_EQ(GetMonthName(m, "malay"), malay[m - 1]);
    }
}

TEST(DateTexts, FormatTime12)
{
    // The hour before the colon is read as a number. Above 12 it loses 12 and gets pm, 12 itself
    // gets pm, and lower hours get am. Minutes are padded ("8:5" to "8:05am", "11:" to "11:00am"),
    // and leading zeros of the hour vanish ("00:15" to "0:15am"). Texts already carrying a word
    // such as AM or NOON are only lower-cased, and texts without a colon come back as given.
    const std::pair<const char*, const char*> cases[] = {
        {"12:30", "12:30pm"}, {"13:00", "1:00pm"}, {"10:30 AM", "10:30 am"}, {"7", "7"},
        {"14:05", "2:05pm"},  {"09:30", "9:30am"}, {"00:15", "0:15am"},      {"23:59", "11:59pm"},
        {"11:", "11:00am"},   {"8:5", "8:05am"},   {"2:30 PM", "2:30 pm"},   {"NOON", "noon"},
        {"", ""},             {" 9:15", "9:15am"},   {"   ", "   "},         {"+13:00", "1:00pm"},
        {"-1:00", "-1:00am"}, {"0012:00", "12:00pm"},
        // The hour is an Integer: its whole range converts, nothing beyond.
        {"2147483647:00", "2147483635:00pm"}, {"-2147483648:00", "-2147483648:00am"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(FormatTime12(text).toStdString(), std::string(expected)) << '"' << text << '"';
    }
    // An unreadable hour: the conversion error goes to the caller.
    EXPECT_THROW(FormatTime12("x:00"), std::invalid_argument);
    EXPECT_THROW(FormatTime12(":30"), std::invalid_argument);
    // A space inside the hour makes it unreadable, unlike the leading space of " 9:15", which is
    // trimmed.
    EXPECT_THROW(FormatTime12("1 2:30"), std::invalid_argument);
    EXPECT_THROW(FormatTime12("-:30"), std::invalid_argument);
    // One past the Integer range in either direction throws, as does a 40-digit hour.
    EXPECT_THROW(FormatTime12("2147483648:00"), std::invalid_argument);
    EXPECT_THROW(FormatTime12("-2147483649:00"), std::invalid_argument);
    EXPECT_THROW(FormatTime12(QString(40, QChar('9')) + ":00"), std::invalid_argument);
}

TEST(DateTexts, DateToStrWhateverTheLocale)
{
    // DateToStr and StrToDate must keep the dd/mm/yyyy form under any default locale. The default
    // is saved here and restored below so later tests see the original one.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(DateToStr(d(2024, 2, 29)), "29/02/2024");
    EXPECT_EQ(DateToStr(d(2024, 1, 9)), "09/01/2024");
    EXPECT_EQ(StrToDate("09/01/2024"), d(2024, 1, 9));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(DateToStr(d(2024, 1, 9)), "09/01/2024");
    EXPECT_EQ(StrToDate("09/01/2024"), d(2024, 1, 9));
    QLocale::setDefault(saved);
    // An invalid date formats as an empty string.
    EXPECT_EQ(DateToStr(QDate()), "");
}

TEST(DateTexts, StrToDate)
{
    // StrToDate accepts a one- or two-digit day and month and trims outer spaces. A year of one or
    // two digits is pivoted: 00 to 49 go into the 2000s and 50 to 99 into the 1900s, so "01/02/49"
    // is 2049 and "01/02/50" is 1950. Impossible dates, extra fields, signs and a trailing time
    // give an invalid QDate.
    const std::pair<const char*, QDate> cases[] = {
        {"01/02/2024", d(2024, 2, 1)},   {"1/2/2024", d(2024, 2, 1)},    {" 01/02/2024 ", d(2024, 2, 1)},
        {"01/02/49", d(2049, 2, 1)},     {"01/02/50", d(1950, 2, 1)},    {"31/12/99", d(1999, 12, 31)},
        {"01/01/00", d(2000, 1, 1)},     {"01/02/0", d(2000, 2, 1)},     {"29/02/2024", d(2024, 2, 29)},
        {"29/02/2023", QDate()},         {"31/04/2024", QDate()},        {"00/01/2024", QDate()},
        {"01/13/2024", QDate()},         {"", QDate()},                  {"   ", QDate()},
        {"abc", QDate()},                {"01-02-2024", QDate()},        {"01/02/2024 10:00", QDate()},
        {"001/02/2024", QDate()},        {"-1/02/2024", QDate()},        {"01/02/20245", QDate()},
        {"01//2024", QDate()},           {"01/02/2024/1", QDate()},      {"+1/02/2024", QDate()},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(StrToDate(text), expected) << '"' << text << '"';
    }
    // A text with only day and month takes the current year.
    EXPECT_EQ(StrToDate("15/06"), d(QDate::currentDate().year(), 6, 15));
    // A thousand-digit string gives an invalid date instead of overflowing.
    EXPECT_EQ(StrToDate(QString(1000, QChar('1'))), QDate());
    // A round trip through DateToStr returns the same date.
    EXPECT_EQ(StrToDate(DateToStr(d(1980, 1, 1))), d(1980, 1, 1));
}

TEST(MonthArithmetic, ClipsTheDay)
{
    // When the target month is shorter, the day is clipped to its last day. 31 January plus one
    // month is 29 February in 2024 and 28 February in 2023.
    EXPECT_EQ(IncMonth(d(2024, 1, 31), 1), d(2024, 2, 29));
    EXPECT_EQ(IncMonth(d(2023, 1, 31), 1), d(2023, 2, 28));
    // From 29 February 2024, twelve months lands on 28 February 2025, since 2025 has no 29th.
    EXPECT_EQ(IncMonth(d(2024, 2, 29), 12), d(2025, 2, 28));
    EXPECT_EQ(IncMonth(d(2023, 12, 31), 1), d(2024, 1, 31));
    EXPECT_EQ(IncMonth(d(2024, 3, 31), -1), d(2024, 2, 29));
    EXPECT_EQ(IncMonth(d(2024, 1, 15), -1), d(2023, 12, 15));
    EXPECT_EQ(IncMonth(d(2024, 11, 15), 3), d(2025, 2, 15));
    // Without a count, the step is one month.
    EXPECT_EQ(IncMonth(d(2024, 5, 31)), d(2024, 6, 30));
    EXPECT_EQ(IncMonth(d(2024, 5, 31), 0), d(2024, 5, 31));
    // An invalid date stays invalid.
    EXPECT_EQ(IncMonth(QDate(), 1), QDate());
    // A warranty end date: today plus 12 months minus one day.
    EXPECT_EQ(IncMonth(d(2024, 2, 29), 12).addDays(-1), d(2025, 2, 27));
}

}  // namespace
