// The format checker: clean texts, marked faults, coverage lists and the
// text it gives back to store.

#include "reports/formatchecker.h"
#include "reports/formatlanguage.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// Tests CheckFormat on report format texts against a small chart of accounts: the error count, the
// message, the text returned for storing, and whether it changed. The default format text for a
// fixed date and user serves as a clean baseline. Each test either edits that text or builds a
// short one with .M, which writes faults into the text, or .G, which leaves the text as given. It
// then reads back the lines CheckFormat adds or removes. PrintTo lets gtest print QStrings in
// failure output.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

const QVector<ChartAccount> kChart{
    {"01000", "BS", true},  {"01050", "BS", true},  {"01100", "BS", true},  {"01150", "BS", true},
    {"01200", "BS", true},  {"01250", "BS", true},  {"05000", "PL", true},  {"11900", "BS", true},
    {"CL", "CL", true},     {"DL", "DL", true},     {"INPTAX", "BS", true}, {"OUTTAX", "BS", true},
    {"90000", "BS", false},  // not meant for formats
};

QString defaultText()
{
    return DefaultFormatText(QDate(2024, 3, 31), QStringLiteral("Admin User"));
}

}  // namespace

TEST(FormatChecker, DefaultTextAndCoverage)
{
    // With an empty type list, the default text gives no errors and comes back unchanged.
    const FormatCheckResult clean = CheckFormat(defaultText(), QString(), kChart);
    EXPECT_EQ(clean.errors, 0);
    EXPECT_EQ(clean.message, "Check completed. 0 errors encountered.");
    EXPECT_EQ(clean.text, defaultText());
    EXPECT_FALSE(clean.changed);

    // An informat account the format does not name is listed with ".M".
    QVector<ChartAccount> chart = kChart;
    chart.append({"12000", "BS", true});
    chart.append({"13000", "PL", true});
    QString marked = defaultText();
    // Uncommenting .M turns marking on. With the types BS, DL and CL, only 12000 is reported
    // missing, because 13000 is PL.
    marked.replace("//.M", ".M");
    const FormatCheckResult m = CheckFormat(marked, QStringLiteral("BS, DL, CL"), chart);
    EXPECT_EQ(m.errors, 1);
    EXPECT_EQ(m.message, "Check completed. 1 error encountered.");
    const QString list = "//* The following GL code(s) based on GL types ARE MISSING from this file:-\r\n//* 12000\r\n";
    EXPECT_EQ(m.text, list + marked);
    // Checked again, the list is renewed, not doubled.
    EXPECT_EQ(CheckFormat(m.text, QStringLiteral("BS, DL, CL"), chart).text, m.text);
    // Codes of types the format does not cover should not be in it.
    QString withPl = marked;
    // Naming 13000, a PL code, in a BS/DL/CL format adds a second list and a second error.
    withPl.replace("01150 @desc >*T2", "01150 ^+ 13000 >*T2");
    const FormatCheckResult e = CheckFormat(withPl, QStringLiteral("BS, DL, CL"), chart);
    EXPECT_EQ(e.errors, 2);
    EXPECT_TRUE(e.text.startsWith(list + "//* The following GL code(s) based on GL types SHOULD NOT BE IN this file:-\r\n//* 13000\r\n"));
    // ".G" lists nothing.
    EXPECT_EQ(CheckFormat(".G\r\n" + marked, QStringLiteral("BS, DL, CL"), chart).errors, 0);
}

TEST(FormatChecker, FaultsWithoutMarkingKeepTheText)
{
    QString text = defaultText();
    // Two faults: column 1 given twice, and an account code not in the chart.
    text.replace("1:CYM", "1:CYM 1:CCM");
    text.replace("01000 @desc >*T1", "09999 @desc >*T1");
    const FormatCheckResult r = CheckFormat(text, QString(), kChart);
    EXPECT_EQ(r.errors, 2);
    // Without .M the faults are only counted; the text is returned untouched and the message
    // points to .M.
    EXPECT_EQ(r.message, "Check completed. 2 errors encountered. Insert/Enable .M to show errors within the format file");
    EXPECT_EQ(r.text, text);
    EXPECT_FALSE(r.changed);
    // Earlier lists go even without marking.
    EXPECT_EQ(CheckFormat("//* old list\r\n" + text, QString(), kChart).text, text);
}

TEST(FormatChecker, LineMessages)
{
    struct Case {
        bool contents;     // the line is in the contents section
        const char* line;
        const char* message;  // empty: the line passes
        const char* head = "";  // further header lines
    };
    const Case cases[] = {
        {false, "1:CYM 2:XYZ", " !(Column codes not valid)"},
        {false, "1:CYM 2:cpr", " !(Column codes not valid)"},
        {false, "1:CYM 2:CCM 1:CLM", " !(Column codes not valid)"},
        {false, "1:CYM 2:LCM 3:CCB 4:CYB 5:LYM 6:CPR", ""},
        {false, "1:CYM 2:CCB", " !(Column code CCB cannot be used with .D)", ".D"},
        {false, "Columns", " !(Report definition control not valid)"},
        {false, "@Contents", " !(Report definition control not valid)"},
        {false, "@REF01000", ""},
        {false, "@ref99999", " !(Reference code is not valid)"},
        {false, ".z", " !(Not .Z, .B, .M, .D, .G or .#)"},
        {false, ".#", ""},
        {false, ".DW9", ""},
        {false, ".DW16", " !(Digits not within 9 and 15)"},
        {false, ".DWx", " !(Digits not within 9 and 15)"},
        {false, ".RHAs At \\DAY2 \\MONTHWC \\YEAR", ""},
        {false, ".RH\\monthw", " !(Month/year codes not valid)"},
        {false, ".7Heading", " !(Columns not within 1 and 6)"},
        {false, ".rhTitle", " !(Columns not within 1 and 6)"},
        {true, ".X", " !(Not .P or .T)"},
        {true, ".p", ""},
        {true, ".Whatever", ""},
        {true, "@Header", " !(Glcode @Header is not valid"},
        {true, "01000 ^+ NOSUCH", " !(Glcode NOSUCH is not valid"},
        {true, "01000 ^* 01100", " !(Scope values are not +, - or ~)"},
        {true, "01000 ^+ 01050 ^~ 01100", ""},
        {true, "+OS ^+ 01000", " !(+OS, -OS, -CS or +CS cannot be used with .D)", ".D"},
        {true, "-cs ^+ 01000", ""},
        {true, "*Tx", " !(Digit after *T is not valid)"},
        {true, "01000 >*T1x", " !(Digit after *T is not valid)"},
        {true, "\"Text\" ^~ 01000", " !(GL code \"Text\" is not valid)"},
        {true, "\"Only a text\" >*T2", ""},
    };
    for (const Case& k : cases) {
        const QString line = QString::fromLatin1(k.line);
        QString text = QStringLiteral(".M\r\n") + k.head + "\r\n";
        // Each case puts the line in the header before @contents, or after a column row and
        // @contents when contents is set; a fault is expected back as "@error>", then the line,
        // then the message.
        text += k.contents ? "1:CYM\r\n@contents\r\n" + line : line + "\r\n@contents";
        const FormatCheckResult r = CheckFormat(text, QString(), kChart);
        const QStringList lines = r.text.split("\r\n");
        // An empty message means that no line of the result may carry a marker.
        if (*k.message)
            EXPECT_TRUE(lines.contains("@error>" + line + k.message)) << k.line << "\n" << r.text.toStdString();
        else
            EXPECT_FALSE(r.text.contains("@error>")) << k.line << "\n" << r.text.toStdString();
    }
}

TEST(FormatChecker, MarkersComeAndGo)
{
    const QString good = ".M\r\n1:CYM\r\n@contents\r\n01000 @desc >*T1\r\n*T1";
    QString bad = good;
    bad.replace("1:CYM", "1:CYZ");
    const FormatCheckResult r = CheckFormat(bad, QString(), kChart);
    EXPECT_EQ(r.errors, 2);  // the line, and the accounts the format misses
    EXPECT_TRUE(r.text.contains("\r\n@error>1:CYZ !(Column codes not valid)\r\n")) << r.text.toStdString();
    QString fixed = r.text;
    fixed.replace("1:CYZ", "1:CYM");
    // After the correction, both the marker line and its message are removed.
    const FormatCheckResult again = CheckFormat(fixed, QString(), kChart);
    EXPECT_FALSE(again.text.contains("@error>"));
    EXPECT_FALSE(again.text.contains("!("));
    // The missing-accounts list goes in front of .M, so only the part after .M is compared with
    // the clean text.
    EXPECT_TRUE(again.text.endsWith(good.mid(2)));
    // With ".G" the markers are not written.
    const FormatCheckResult g = CheckFormat(".G\r\n" + bad, QString(), kChart);
    // Under .G only the line fault counts; missing accounts are neither listed nor counted, and
    // the text comes back as given.
    EXPECT_EQ(g.errors, 1);
    EXPECT_EQ(g.text, ".G\r\n" + bad);
}
