// Text tests and text shaping.

#include "core/utils.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* text;
    bool expected;
};

void checkAll(bool (*test)(const QString&), const char* name, std::initializer_list<TextCase> cases)
{
    for (const TextCase& c : cases) {
        EXPECT_EQ(test(QString::fromUtf8(c.text)), c.expected) << name << "(\"" << c.text << "\")";
    }
}

TEST(TextTests, CharacterClasses)
{
    checkAll(IsDigits, "IsDigits", {{"", false}, {"0123", true}, {"12a", false}, {"-1", false},
                                    {"1.0", false}, {" 1", false}});
}

TEST(TextTests, IsNumeric)
{
    checkAll(IsNumeric, "IsNumeric",
             {{"", false}, {"-", false}, {"-5", true}, {"5-", false}, {"1.2.3", true}, {"-.", true},
              {".", true}, {"12", true}, {"--5", false}, {"1e3", false}, {" 5", false}, {"+5", false}});
}

TEST(TextTests, IsDigitsThenLetters)
{
    checkAll(IsDigitsThenLetters, "IsDigitsThenLetters",
             {{"", false}, {"5", true}, {"6a", true}, {"12ab", true}, {"a1", false}, {"a5", false},
              {"1a2", false}, {"5a5", false}, {"12 a", false}, {"1-", false}});
}

TEST(TextTests, IsValidEmail)
{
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
    EXPECT_EQ(PadLeft("7", 3, "0"), "007");
    EXPECT_EQ(PadLeft("12345", 3, "0"), "12345");
    EXPECT_EQ(PadLeft("7", 3, "ab"), "abab7");  // the count does not depend on Pad's length
    EXPECT_EQ(PadZeros(5, 2), "05");
    EXPECT_EQ(PadZeros(123, 2), "123");
    EXPECT_EQ(PadZeros(0, 4), "0000");
    EXPECT_EQ(PadZeros(42, 0), "42");
    EXPECT_EQ(PadZeros(-5, 4), "00-5");
}

TEST(TextShaping, RepeatAndSpaces)
{
    EXPECT_EQ(RepeatStr("ab", 3), "ababab");
    EXPECT_EQ(RepeatStr("ab", 0), "");
    EXPECT_EQ(RepeatStr("ab", -2), "");
    EXPECT_EQ(MakeSpaces(3), "   ");
    EXPECT_EQ(MakeSpaces(0), "");
    EXPECT_EQ(SpaceOutChars("ABC", 1), "A B C");
    EXPECT_EQ(SpaceOutChars("ABC", 0), "ABC");
    EXPECT_EQ(SpaceOutChars(" AB", 2), "A  B");
    EXPECT_EQ(SpaceOutChars("", 2), "");
    EXPECT_EQ(StripCommas("1,234,567.00"), "1234567.00");
}

TEST(TextShaping, ProperCase)
{
    EXPECT_EQ(ProperCase("petty CASH gl account"), "Petty Cash GL Account");
    EXPECT_EQ(ProperCase("bcn bank"), "BCN Bank");
    EXPECT_EQ(ProperCase("the gl"), "The Gl");  // "Gl " needs the blank after it
    EXPECT_EQ(ProperCase(""), "");
    EXPECT_EQ(ProperCase("a  b"), "A  B");
    EXPECT_EQ(ProperCase("o'neil-smith"), "O'neil-smith");
    EXPECT_EQ(ProperCase("\xC3\xA9t\xC3\xA9"), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));  // ASCII only
}

TEST(TextShaping, TrimAndCase)
{
    EXPECT_EQ(TrimText(QString("\t\r\n x \x01")), "x");
    EXPECT_EQ(TrimText(QString::fromUtf8("\xC2\xA0x")), QString::fromUtf8("\xC2\xA0x"));
    EXPECT_EQ(AsciiUpper("abc-\xC3\xA9"), QString::fromUtf8("ABC-\xC3\xA9"));
    EXPECT_EQ(AsciiLower("ABC"), "abc");
}

}  // namespace
