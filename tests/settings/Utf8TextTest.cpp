// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Utf8Text.h"

#include "core/Cp1252.h"

#include <gtest/gtest.h>

namespace kostolux {
namespace {

// These tests pin down how UTF-8 text is folded for comparison, cut by character count and
// converted to Windows-1252. Folding is checked by pairs: two spellings match when their folded
// forms are equal, and folding twice must give the same as folding once. A second test runs
// through the 256 byte values to tie the UTF-8 folding to the Windows-1252 lowering.
TEST(Utf8FoldCase, FoldsTheAlphabetsOfNamesPeopleGive) {
    const std::pair<const char*, const char*> same[] = {
        {"KONFIGURATION", "konfiguration"},
        {"ÄÖÜÀÞ", "äöüàþ"},
        {"ŠŒŽŸ", "šœžÿ"},
        {"ĀĂĄĆĹĽŁŃŇŊŐŔŚŞŢŤŨŪŮŰŲŴŶŹŻ", "āăąćĺľłńňŋőŕśşţťũūůűųŵŷźż"},
        {"ΑΒΓΔΩΆΈΉΊΌΎΏΪΫ", "αβγδωάέήίόύώϊϋ"},
        {"ΟΔΥΣΣΕΥΣ", "οδυσσευς"}, // final sigma
        {"ЗАГРУЗКИ ЁЖЩЪЯ ЀЂЏ", "загрузки ёжщъя ѐђџ"},
        {"ҐҒӁӐӨԀ", "ґғӂӑөԁ"},
        {"ＡＢＣ", "ａｂｃ"},
    };
    for (const auto& [upper, lower] : same) {
        EXPECT_EQ(Utf8FoldCase(upper), Utf8FoldCase(lower)) << upper;
        EXPECT_EQ(Utf8FoldCase(upper), Utf8FoldCase(Utf8FoldCase(upper))) << upper;
    }
    const std::pair<const char*, const char*> different[] = {
        {"×", "÷"}, {"@[", "`{"}, {"ß", "ss"}, {"東京", "京東"}, {"Ж", "ж "}, {"İ", "i"},
    };
    for (const auto& [a, b] : different)
        EXPECT_NE(Utf8FoldCase(a), Utf8FoldCase(b)) << a << " " << b;
    // Broken UTF-8 stays as it is.
    EXPECT_EQ(Utf8FoldCase("A\xff\xc3"), "a\xff\xc3");
}

// A name that fits Windows-1252 compares the same way in both encodings of the file.
TEST(Utf8FoldCase, AgreesWithWindows1252) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string cp1252(1, static_cast<char>(byte));
        // Byte 0xC4 (Ä), for instance, must give ä whether it is converted first and folded then,
        // or lowered to 0xE4 and converted after.
        EXPECT_EQ(Utf8FoldCase(Cp1252ToUtf8(cp1252)),
                  Cp1252ToUtf8(std::string(1, Cp1252ToLower(cp1252[0]))))
            << byte;
    }
}

TEST(Utf8Text, PrefixesAndExactConversion) {
    EXPECT_EQ(Utf8PrefixBytes("ЖЖЖ", 2), 4u);
    // The count is in characters and the result in bytes: "a" takes one and "東" three, which makes
    // 4.
    EXPECT_EQ(Utf8PrefixBytes("a東b", 2), 4u);
    EXPECT_EQ(Utf8PrefixBytes("ab", 5), 2u);
    EXPECT_EQ(Utf8PrefixBytes("\xff\xffx", 2), 2u);

    EXPECT_EQ(Utf8ToCp1252Exactly("Grüße €"), "Gr\xfc\xdf"
                                              "e \x80");
    EXPECT_EQ(Utf8ToCp1252Exactly("\u0081"), "\x81");
    EXPECT_FALSE(Utf8ToCp1252Exactly("Загрузки"));
    EXPECT_FALSE(Utf8ToCp1252Exactly("?\xff"));
}

} // namespace
} // namespace kostolux
