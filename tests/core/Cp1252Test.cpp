// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Cp1252.h"

#include <gtest/gtest.h>
#include <string>

namespace kostolux {
namespace {

struct TCharCase {
    const char* utf8;
    const char* cp1252;
};

// Pairs that must map onto each other in both directions.
const TCharCase Pairs[] = {
    {"Gr\u00fc\u00dfe", "Gr\xfc\xdf"
                        "e"},
    {"\u00e4\u00f6\u00fc\u00c4\u00d6\u00dc\u00df", "\xe4\xf6\xfc\xc4\xd6\xdc\xdf"},
    {"5 \u20ac", "5 \x80"},
    {"\u201eDM\u201c", "\x84"
                       "DM\x93"},
    {"\u201a\u2018\u2019\u201d", "\x82\x91\x92\x94"},
    {"\u2013\u2014\u2026\u2022", "\x96\x97\x85\x95"},
    {"\u0160\u0161\u017d\u017e\u0152\u0153\u0178", "\x8a\x9a\x8e\x9e\x8c\x9c\x9f"},
    {"\u0192\u02c6\u2030\u2039\u203a\u02dc\u2122\u2020\u2021",
     "\x83\x88\x89\x8b\x9b\x98\x99\x86\x87"},
    {"\u00a0\u00a9\u00b0\u00ff", "\xa0\xa9\xb0\xff"},
    {"plain ASCII ~", "plain ASCII ~"},
};

TEST(Cp1252Test, KnownCharactersMapBothWays) {
    for (const TCharCase& c : Pairs) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.utf8;
    }
}

TEST(Cp1252Test, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
    // The undefined bytes become C1 controls, not '?'.
    EXPECT_EQ(Cp1252ToUtf8("\x81\x8d\x8f\x90\x9d"), "\u0081\u008d\u008f\u0090\u009d");
}

struct TReplaceCase {
    std::string utf8;
    std::string cp1252;
};

void PrintTo(const TReplaceCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.utf8);
}

class Cp1252ReplaceTest : public testing::TestWithParam<TReplaceCase> {};

TEST_P(Cp1252ReplaceTest, GivesQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1252(GetParam().utf8), GetParam().cp1252);
}

INSTANTIATE_TEST_SUITE_P(
    NotInCodePage, Cp1252ReplaceTest,
    testing::Values(TReplaceCase{"a\u2260b", "a?b"},     // not equal sign
                    TReplaceCase{"\u0100", "?"},         // Latin Extended-A
                    TReplaceCase{"x\U0001F600y", "x?y"}, // four bytes, one character
                    TReplaceCase{"\u0080\u009f", "??"},  // C1 controls that are letters here
                    TReplaceCase{"\u20ac\u00e4\u4e2d", "\x80\xe4?"},
                    TReplaceCase{std::string("a\0b", 3), std::string("a\0b", 3)}));

INSTANTIATE_TEST_SUITE_P(
    InvalidUtf8, Cp1252ReplaceTest,
    testing::Values(TReplaceCase{"\x80", "?"},      // lone continuation
                    TReplaceCase{"\xbf\xbf", "??"}, // two of them
                    TReplaceCase{"ab\xc3", "ab?"},  // cut at the end
                    TReplaceCase{"\xc3"
                                 "A",
                                 "?A"}, // continuation missing
                    TReplaceCase{"\xe2\x82"
                                 "X",
                                 "?X"},                       // three-byte form cut short
                    TReplaceCase{"\xc0\xaf", "??"},           // overlong "/"
                    TReplaceCase{"\xe0\x80\xaf", "???"},      // overlong, three bytes
                    TReplaceCase{"\xed\xa0\x80", "???"},      // surrogate
                    TReplaceCase{"\xf4\x90\x80\x80", "????"}, // beyond U+10FFFF
                    TReplaceCase{"\xf0\x9f\x98", "?"},        // four-byte form cut short
                    TReplaceCase{"\xfe\xff", "??"},           // never valid
                    TReplaceCase{"\xc3\xa4\xff\xc3\xb6", "\xe4?\xf6"}));

TEST(Cp1252Test, LowerCaseFoldsLettersOnly) {
    EXPECT_TRUE(Cp1252EqualsNoCase("Konfiguration", "KONFIGURATION"));
    EXPECT_TRUE(Cp1252EqualsNoCase("\xc4\xd6\xdc\xc0\xde", "\xe4\xf6\xfc\xe0\xfe")); // ÄÖÜÀÞ
    EXPECT_TRUE(Cp1252EqualsNoCase("\x8a\x8c\x8e\x9f", "\x9a\x9c\x9e\xff"));         // ŠŒŽŸ
    EXPECT_FALSE(Cp1252EqualsNoCase("\xd7", "\xf7")); // × and ÷ are no letters
    EXPECT_FALSE(Cp1252EqualsNoCase("@[", "`{"));     // neighbours of the ASCII letters
    EXPECT_FALSE(Cp1252EqualsNoCase("abc", "abcd"));
    EXPECT_EQ(Cp1252ToLower('\xdf'), '\xdf'); // ß has no capital here
    EXPECT_EQ(Cp1252ToLower('\xc4'), '\xe4');
    EXPECT_EQ(Cp1252ToLower('\xe4'), '\xe4');
}

} // namespace
} // namespace kostolux
