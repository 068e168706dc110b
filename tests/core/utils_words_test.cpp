// Amounts in words, English and Malay.

#include "core/utils.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Holds one amount with its expected English and Malay wording.
struct WordsCase {
    double amount;
    const char* english;
    const char* malay;
};

TEST(AmountInWords, SampleAmountsInBothLanguages)
{
    // Cents are read as "and Sen" plus words, and a zero whole part reads "Zero" or "Kosong".
    // Every text ends with "Only" or "Sahaja".
    const WordsCase cases[] = {
        {0, "Zero Only", "Kosong Sahaja"},
        {0.05, "Zero and Sen Five Only", "Kosong dan Sen Lima Sahaja"},
        {1.00, "One Only", "Satu Sahaja"},
        {11.11, "Eleven and Sen Eleven Only", "Sebelas dan Sen Sebelas Sahaja"},
        {1000001.99, "One Million One and Sen Ninety Nine Only",
         "Satu Juta Satu dan Sen Sembilan Puluh Sembilan Sahaja"},
        // The largest amount below 1,000,000,000 (no billions group).
        {999999999.99,
         "Nine Hundred Ninety Nine Million Nine Hundred Ninety Nine Thousand Nine Hundred Ninety Nine "
         "and Sen Ninety Nine Only",
         "Sembilan Ratus Sembilan Puluh Sembilan Juta Sembilan Ratus Sembilan Puluh Sembilan Ribu "
         "Sembilan Ratus Sembilan Puluh Sembilan dan Sen Sembilan Puluh Sembilan Sahaja"},
        // The largest amount a decimal(12,2) document field holds (1,000,000,000
        // and more get a billions group).
        {9999999999.99,
         "Nine Billion Nine Hundred Ninety Nine Million Nine Hundred Ninety Nine Thousand Nine Hundred "
         "Ninety Nine and Sen Ninety Nine Only",
         "Sembilan Bilion Sembilan Ratus Sembilan Puluh Sembilan Juta Sembilan Ratus Sembilan Puluh "
         "Sembilan Ribu Sembilan Ratus Sembilan Puluh Sembilan dan Sen Sembilan Puluh Sembilan Sahaja"},
    };
    for (const WordsCase& c : cases) {
        // "eng" selects English and "mal" gives Malay. toStdString lets gtest print both sides
        // when they differ.
        EXPECT_EQ(AmountInWords("eng", c.amount).toStdString(), std::string(c.english)) << c.amount;
        EXPECT_EQ(AmountInWords("mal", c.amount).toStdString(), std::string(c.malay)) << c.amount;
    }
}

TEST(AmountInWords, CommonAmounts)
{
    // Groups are named Thousand, Million and Billion, and an empty group is left out, so 1000005
    // reads "One Million Five". A negative amount starts with "Negative" even when its whole part
    // is zero.
    const std::pair<double, const char*> english[] = {
        {0, "Zero Only"},
        {100, "One Hundred Only"},
        {123.45, "One Hundred Twenty Three and Sen Forty Five Only"},
        {0.45, "Zero and Sen Forty Five Only"},
        {12000.50, "Twelve Thousand and Sen Fifty Only"},
        {1000005, "One Million Five Only"},
        {2500000, "Two Million Five Hundred Thousand Only"},
        {-5, "Negative Five Only"},
        {-0.50, "Negative Zero and Sen Fifty Only"},
        {0.01, "Zero and Sen One Only"},
        {100.10, "One Hundred and Sen Ten Only"},
        {1000000, "One Million Only"},
        {1000000.5, "One Million and Sen Fifty Only"},
        {20.2, "Twenty and Sen Twenty Only"},
        {-1234.56, "Negative One Thousand Two Hundred Thirty Four and Sen Fifty Six Only"},
    };
    for (const auto& [amount, text] : english) {
        EXPECT_EQ(AmountInWords("eng", amount).toStdString(), std::string(text)) << amount;
    }
    EXPECT_EQ(AmountInWords("bm", 123.45), "Satu Ratus Dua Puluh Tiga dan Sen Empat Puluh Lima Sahaja");
    EXPECT_EQ(AmountInWords("bm", 1100), "Satu Ribu Satu Ratus Sahaja");
    // Empty language text also gives Malay.
    EXPECT_EQ(AmountInWords("", 0), "Kosong Sahaja");
    EXPECT_EQ(AmountInWords("bm", -0.5), "Negatif Kosong dan Sen Lima Puluh Sahaja");
    EXPECT_EQ(AmountInWords("bm", 100), "Satu Ratus Sahaja");
}

TEST(AmountInWords, LanguageTextIsComparedInLowerCase)
{
    EXPECT_EQ(AmountInWords("ENG", 1), "One Only");
    EXPECT_EQ(AmountInWords("Eng", 1), "One Only");
    // Only "eng", in any letter case, selects English. "english" and unknown text fall back to
    // Malay.
    EXPECT_EQ(AmountInWords("english", 1), "Satu Sahaja");
    EXPECT_EQ(AmountInWords("xyz", 1), "Satu Sahaja");
}

TEST(AmountInWords, MoreThanTwoDecimalsAndBillions)
{
    // More than two decimals: taken to cents first.
    EXPECT_EQ(AmountInWords("eng", 0.005), "Zero and Sen One Only");
    // Amounts are rounded to cents first. 1.999 becomes 2.00, so no Sen part is written, and 0.005
    // rounds up to one sen.
    EXPECT_EQ(AmountInWords("eng", 1.999), "Two Only");
    // 0.1 + 0.2 rounds to 30 sen rather than dropping to 29.
    EXPECT_EQ(AmountInWords("eng", 0.1 + 0.2), "Zero and Sen Thirty Only");
    EXPECT_EQ(AmountInWords("eng", 1000000000), "One Billion Only");
    // Amounts past a thousand billion count the billions in thousands, so 1234 billion reads "One
    // Thousand Two Hundred Thirty Four Billion".
    EXPECT_EQ(AmountInWords("eng", 1234000000000.0), "One Thousand Two Hundred Thirty Four Billion Only");
    // NaN gives empty text.
    EXPECT_EQ(AmountInWords("eng", std::numeric_limits<double>::quiet_NaN()), "");
}

TEST(NumberToWords, WholeNumbersUpTo999)
{
    // NumberToWords writes only whole numbers below 1000, with no "and" and no "Only". Zero gives
    // empty text, and 44.9999999 rounds to "Forty Five".
    const std::pair<double, const char*> english[] = {
        {7, "Seven"}, {15, "Fifteen"}, {40, "Forty"}, {45, "Forty Five"}, {100, "One Hundred"},
        {105, "One Hundred Five"}, {999, "Nine Hundred Ninety Nine"}, {0, ""}, {20, "Twenty"},
        {19, "Nineteen"}, {110, "One Hundred Ten"}, {44.9999999, "Forty Five"}, {10, "Ten"},
    };
    for (const auto& [n, text] : english) {
        EXPECT_EQ(NumberToWords("eng", n).toStdString(), std::string(text)) << n;
    }
    // Malay teens use "Belas", tens use "Puluh" and hundreds use "Ratus", so 112 reads "Satu Ratus
    // Dua Belas".
    EXPECT_EQ(NumberToWords("bm", 112), "Satu Ratus Dua Belas");
    EXPECT_EQ(NumberToWords("bm", 99), "Sembilan Puluh Sembilan");
    EXPECT_EQ(NumberToWords("bm", 0), "");
}

}  // namespace
