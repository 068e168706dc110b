// Text tests, text shaping, array searches and VariantToText.

#include "core/utils.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

struct TextCase {
    const char* text;
    bool expected;
};

// Runs one predicate over every case. Each input is converted from UTF-8, so a multibyte sequence
// such as "\xC3\xA9" reaches the predicate as a single QChar. The failure message names the
// predicate and the input, so a failing row can be found in a long list.
void checkAll(bool (*test)(const QString&), const char* name, std::initializer_list<TextCase> cases)
{
    for (const TextCase& c : cases) {
        EXPECT_EQ(test(QString::fromUtf8(c.text)), c.expected) << name << "(\"" << c.text << "\")";
    }
}

TEST(TextTests, CharacterClasses)
{
    // Empty text fails, and so does the accented "é". Only ASCII letters and digits are accepted.
    checkAll(IsAlphaNumeric, "IsAlphaNumeric",
             {{"", false}, {"abc123", true}, {"ABC", true}, {"a b", false}, {"a-1", false},
              {"\xC3\xA9", false}});
    // Empty text fails here too, so each of these predicates needs at least one character.
    checkAll(IsLetters, "IsLetters", {{"", false}, {"abcXYZ", true}, {"abc1", false}, {" ", false}});
    // A sign, a decimal point or a blank makes the text fail, so only plain digits pass.
    checkAll(IsDigits, "IsDigits", {{"", false}, {"0123", true}, {"12a", false}, {"-1", false},
                                    {"1.0", false}, {" 1", false}});
}

TEST(TextTests, IsNumeric)
{
    // One leading minus is allowed, followed by digits and dots in any mix and count. So "-.", "."
    // and "1.2.3" pass. A minus on its own fails, as do a doubled or trailing minus, an exponent,
    // a plus sign and a leading blank.
    checkAll(IsNumeric, "IsNumeric",
             {{"", false}, {"-", false}, {"-5", true}, {"5-", false}, {"1.2.3", true}, {"-.", true},
              {".", true}, {"12", true}, {"--5", false}, {"1e3", false}, {" 5", false}, {"+5", false}});
}

TEST(TextTests, IsDigitsThenLetters)
{
    // The text needs at least one digit first and then only letters. "5" passes with no letters,
    // but a letter before the digits fails, and so does a digit, blank or symbol after them.
    checkAll(IsDigitsThenLetters, "IsDigitsThenLetters",
             {{"", false}, {"5", true}, {"6a", true}, {"12ab", true}, {"a1", false}, {"a5", false},
              {"1a2", false}, {"5a5", false}, {"12 a", false}, {"1-", false}});
}

TEST(TextTests, IsValidFileName)
{
    checkAll(IsValidFileName, "IsValidFileName",
             {{"report 1", true}, {"", false}, {"   ", false}, {".hidden", false}, {"name ", false},
              {" name", false}, {"name.", false}, {"a:b", false}, {"a/b", false}, {"a\\b", false},
              {"a*b", false}, {"a?b", false}, {"a\"b", false}, {"a<b", false}, {"a>b", false},
              {"a|b", false}, {"a\tb", false}, {"rep.rtm", true}, {"caf\xC3\xA9", true}});
}

TEST(TextTests, IsValidEmail)
{
    // An address may also sit in angle brackets after a display name, with blanks inside the
    // brackets. Brackets in reversed order fail.
    checkAll(IsValidEmail, "IsValidEmail",
             {
                 {"john@example.com", true},
                 {"john@example", false},              // no "." in the domain
                 {"john@1example.com", false},         // a label starting with a digit
                 {"john.@example.com", false},         // local part ending in "."
                 {"\"john smith\"@example.com", true}, // quoted local part holding a blank
                 {"john@example.com.", false},         // ends in "."
                 {"John Smith <john@example.com>", true},
                 {"John Smith <john@example>", false},
                 {"<  john@example.com  >", true},
                 {"", false},
                 {"   ", false},
                 {"@example.com", false},
                 {"john@", false},
                 {"john@@example.com", false},
                 {"john..smith@example.com", false},
                 {"john.smith@mail.example.com", true},
                 {"j-o_h+n!#$%&'*=?^`{|}~@example.com", true},
                 {"john@ex-ample.com", true},
                 {"john@ex--ample.com", true},
                 {"john@example-.com", false},
                 {"john@example.c0m", true},
                 {"jo hn@example.com", false},
                 {"john@exa mple.com", false},
                 {"\"jo\\\"hn\"@example.com", true},
                 {"\"jo\rhn\"@example.com", false},
                 {"\"john\".smith@example.com", true},
                 {"j\xC3\xB6rg@example.com", true},     // 8-bit characters are atoms
                 {"john@ex\xC3\xA4mple.com", false},    // but not domain letters
                 {"> john@example.com <", false},
             });
}

// --- Shaping ----------------------------------------------------------------------

TEST(TextShaping, Padding)
{
    // The fill is added on the left until the width is reached, so "7" at width 3 gets "00". Text
    // already that long or longer comes back unchanged.
    EXPECT_EQ(PadLeft("7", 3, "0"), "007");
    EXPECT_EQ(PadLeft("12345", 3, "0"), "12345");
    EXPECT_EQ(PadLeft("7", 3, "ab"), "abab7");  // the count does not depend on Pad's length
    EXPECT_EQ(PadRight("7", 3, " "), "7  ");
    EXPECT_EQ(PadRight("1234", 3, " "), "1234");
    EXPECT_EQ(PadZeros(5, 2), "05");
    EXPECT_EQ(PadZeros(123, 2), "123");
    EXPECT_EQ(PadZeros(0, 4), "0000");
    // A width of 0 leaves the number as it is.
    EXPECT_EQ(PadZeros(42, 0), "42");
    // The minus sign counts as one of the characters. "-5" is two long, so two zeros go in front
    // of the whole text, giving "00-5".
    EXPECT_EQ(PadZeros(-5, 4), "00-5");
}

TEST(TextShaping, RepeatAndSpaces)
{
    EXPECT_EQ(RepeatStr("ab", 3), "ababab");
    EXPECT_EQ(RepeatStr("ab", 0), "");
    // A negative count gives empty text, the same as zero.
    EXPECT_EQ(RepeatStr("ab", -2), "");
    EXPECT_EQ(MakeSpaces(3), "   ");
    EXPECT_EQ(MakeSpaces(0), "");
    // The given number of blanks goes between each pair of characters. No blank is added after the
    // last character.
    EXPECT_EQ(SpaceOutChars("ABC", 1), "A B C");
    EXPECT_EQ(SpaceOutChars("ABC", 0), "ABC");
    // The leading blank of " AB" is dropped before spacing, so the result is "A", two blanks, then
    // "B".
    EXPECT_EQ(SpaceOutChars(" AB", 2), "A  B");
    EXPECT_EQ(SpaceOutChars("", 2), "");
    // Every comma is removed, and the decimal point and cents stay.
    EXPECT_EQ(StripCommas("1,234,567.00"), "1234567.00");
}

TEST(TextShaping, RightStr)
{
    // RightStr takes the last n characters.
    EXPECT_EQ(RightStr("abcdef", 2), "ef");
    EXPECT_EQ(RightStr("abc", 3), "abc");
    // A count larger than the text returns the whole text. A count of zero or less returns empty
    // text.
    EXPECT_EQ(RightStr("abc", 10), "abc");
    EXPECT_EQ(RightStr("abc", 0), "");
    EXPECT_EQ(RightStr("abc", -1), "");
    // RightPart gives the same results as RightStr for these inputs.
    EXPECT_EQ(RightPart("abcdef", 2), "ef");
    EXPECT_EQ(RightPart("", 2), "");
}

TEST(TextShaping, ProperCase)
{
    // The first letter of each blank-separated word is raised and the rest lowered. Words such as
    // "gl" and "bcn", when followed by a blank or at the end, are written in capitals instead.
    EXPECT_EQ(ProperCase("petty CASH gl account"), "Petty Cash GL Account");
    EXPECT_EQ(ProperCase("bcn bank"), "BCN Bank");
    EXPECT_EQ(ProperCase("the gl"), "The Gl");  // "Gl " needs the blank after it
    EXPECT_EQ(ProperCase(""), "");
    // A doubled blank is kept, and the word after it is still capitalised.
    EXPECT_EQ(ProperCase("a  b"), "A  B");
    // An apostrophe or a hyphen does not start a new word.
    EXPECT_EQ(ProperCase("o'neil-smith"), "O'neil-smith");
    EXPECT_EQ(ProperCase("\xC3\xA9t\xC3\xA9"), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));  // ASCII only
}

TEST(TextShaping, CountAndCompare)
{
    // Every occurrence is counted, including one at the end. Empty text gives 0.
    EXPECT_EQ(CountChar("a_b_c_", '_'), 3);
    EXPECT_EQ(CountChar("", '_'), 0);
    EXPECT_TRUE(EqualsNoCase("Hello", "hELLO"));
    EXPECT_FALSE(EqualsNoCase("Hello", "Hello "));
    // Only ASCII letters are folded, so "é" and "É" compare as different.
    EXPECT_FALSE(EqualsNoCase(QString::fromUtf8("\xC3\xA9"), QString::fromUtf8("\xC3\x89")));
    // Control characters such as \x01 are stripped from both ends, along with tab, CR, LF and
    // blanks.
    EXPECT_EQ(TrimText(QString("\t\r\n x \x01")), "x");
    // A non-breaking space is not trimmed.
    EXPECT_EQ(TrimText(QString::fromUtf8("\xC2\xA0x")), QString::fromUtf8("\xC2\xA0x"));
    // Only ASCII letters change case, so the "é" stays as it is.
    EXPECT_EQ(AsciiUpper("abc-\xC3\xA9"), QString::fromUtf8("ABC-\xC3\xA9"));
    EXPECT_EQ(AsciiLower("ABC"), "abc");
}

TEST(TextShaping, VariantToText)
{
    // Booleans become the single letters "T" and "F".
    EXPECT_EQ(VariantToText(QVariant(true)), "T");
    EXPECT_EQ(VariantToText(QVariant(false)), "F");
    // Dates come out as dd/MM/yyyy. A date-time keeps only its date part, so the 13:05 time is
    // dropped.
    EXPECT_EQ(VariantToText(QVariant(QDate(2024, 2, 29))), "29/02/2024");
    EXPECT_EQ(VariantToText(QVariant(QDateTime(QDate(2024, 1, 9), QTime(13, 5)))), "09/01/2024");
    EXPECT_EQ(VariantToText(QVariant()), "");
    EXPECT_EQ(VariantToText(QVariant(42)), "42");
    EXPECT_EQ(VariantToText(QVariant(static_cast<short>(-7))), "-7");
    EXPECT_EQ(VariantToText(QVariant(1234.5)), "1234.5");
    // 0.1 + 0.2 prints as "0.3", so a double is not written with all of its binary digits.
    EXPECT_EQ(VariantToText(QVariant(0.1 + 0.2)), "0.3");
    EXPECT_EQ(VariantToText(QVariant(1.5f)), "1.5");
    EXPECT_EQ(VariantToText(QVariant(QString("text"))), "text");
    // INTEGER columns come from the database as qlonglong.
    EXPECT_EQ(VariantToText(QVariant(qlonglong(5))), "5");
    EXPECT_EQ(VariantToText(QVariant(qlonglong(-9000000000LL))), "-9000000000");
    // The largest unsigned 64-bit value prints exactly, so it does not pass through a double.
    EXPECT_EQ(VariantToText(QVariant(qulonglong(18446744073709551615ULL))), "18446744073709551615");
    EXPECT_EQ(VariantToText(QVariant(5u)), "5");
    EXPECT_EQ(VariantToText(QVariant::fromValue(static_cast<unsigned char>(200))), "200");
    EXPECT_EQ(VariantToText(QVariant::fromValue(static_cast<long>(-3))), "-3");
    // A time on its own gives empty text, and so does an invalid date.
    EXPECT_EQ(VariantToText(QVariant(QTime(13, 5))), "");
    EXPECT_EQ(VariantToText(QVariant(QDate())), "");
}

// --- Arrays -----------------------------------------------------------------------

TEST(Arrays, Fill)
{
    // Each fill overwrites every element and leaves the size unchanged. This holds for std::array,
    // std::vector, QStringList and a built-in array alike.
    std::array<int, 3> ints{1, 2, 3};
    FillInts(ints, 7);
    EXPECT_EQ(ints, (std::array<int, 3>{7, 7, 7}));
    std::vector<double> floats(4, 1.0);
    FillFloats(floats, 0.5);
    EXPECT_EQ(floats, std::vector<double>(4, 0.5));
    QStringList strs{"a", "b"};
    FillStrs(strs, "x");
    EXPECT_EQ(strs, QStringList({"x", "x"}));
    QString arr[2];
    FillStrArray(arr, "y");
    EXPECT_EQ(arr[0], "y");
    EXPECT_EQ(arr[1], "y");
}

TEST(Arrays, Find)
{
    const QStringList ab{"a", "B"};
    // FindStrPos returns a 1-based position and 0 when there is no match. With true, "b" matches
    // "B" at position 2; with false it is not found.
    EXPECT_EQ(FindStrPos("b", ab, true), 2);
    EXPECT_EQ(FindStrPos("b", ab, false), 0);
    EXPECT_EQ(FindStrPos("a", {"a", "B"}, false), 1);
    // FindStrIndex returns a 0-based index and -1 when there is no match, including on an empty
    // list.
    EXPECT_EQ(FindStrIndex("zz", ab, true), -1);
    EXPECT_EQ(FindStrIndex("B", ab, false), 1);
    EXPECT_EQ(FindStrIndex("x", QStringList(), true), -1);
    // When a value appears twice, the first index is returned: 3 sits at 1 and 2, and 1 comes
    // back.
    EXPECT_EQ(FindIntIndex(3, {1, 3, 3}), 1);
    EXPECT_EQ(FindIntIndex(4, {1, 3, 3}), -1);
    const QList<int> ints{5, 6};
    EXPECT_EQ(FindIntIndex(6, ints), 1);
    // The list comes first here, and the last match wins: "x" at 0 and 2 gives 2. The match is
    // case-sensitive, so "X" is not found in {"x","y"}.
    EXPECT_EQ(FindLastStrIndex({"x", "y", "x"}, "x"), 2);
    EXPECT_EQ(FindLastStrIndex(QStringList{"x", "y", "X"}, "X"), 2);
    EXPECT_EQ(FindLastStrIndex(QStringList{"x", "y"}, "X"), -1);
}

}  // namespace
