// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogViewerRules.h"

#include "LogFixture.h"
#include "TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace kostolux {
namespace {

// The tests care which shapes a column has and not in which order they are returned, so both sides
// are compared sorted.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// What the grid makes room for: each different look of a column once, digits as 0, the
// header left to the grid's header, trailing blanks dropped, the bytes turned into UTF-8.
TEST(LogViewerRules, ColumnShapesKeepEachLookOfAColumnOnce) {
    test::TTempFolder temp;
    std::string log = test::LogHeaderLine;
    const struct {
        int units;
        const char* amount;
        const char* name;
    } entries[] = {
        {3, "0,36", "Büro"}, {999, "119,88", ""}, {7, "1,11", "Büro"}, {1, "0,12", "B1"}};
    for (const auto& e : entries) {
        test::TFixtureEntry entry;
        entry.units = e.units;
        entry.amount = e.amount;
        entry.name = e.name;
        log += test::EntryText(entry) + "\r\n";
    }
    // The log holds Windows-1252.
    log.replace(log.find("B\xC3\xBCro"), 5, "B\xFCro");
    log.replace(log.find("B\xC3\xBCro"), 5, "B\xFCro");
    test::WriteBytes(temp.Path() / "K.LOG", log);
    const TLogLoadResult loaded = LoadLogDocument(temp.Path() / "K.LOG");
    ASSERT_TRUE(loaded.document);
    const auto shapes = ColumnShapes(*loaded.document);
    EXPECT_EQ(Sorted(shapes[lcDate]), (std::vector<std::string>{"00.00.0000"}));
    // 3, 7 and 1 all become "  0" with their leading blanks kept, and 999 becomes "000".
    EXPECT_EQ(Sorted(shapes[lcUnits]), (std::vector<std::string>{"  0", "000"}));
    EXPECT_EQ(Sorted(shapes[lcAmount]), (std::vector<std::string>{"  0,00", "000,00"}));
    // Büro occurs twice but is kept once, B1 turns into B0, and the empty name adds no shape.
    EXPECT_EQ(Sorted(shapes[lcName]), (std::vector<std::string>{"B0", "Büro"}));
    EXPECT_EQ(Sorted(shapes[lcTariff]), (std::vector<std::string>{"M"}));
}

TEST(LogViewerRules, ColumnShapesKeepTheLongestWhenTooManyDiffer) {
    test::TTempFolder temp;
    std::string log = test::LogHeaderLine;
    for (std::size_t i = 0; i < 2 * MaxColumnShapes; ++i) {
        test::TFixtureEntry entry;
        // Names of growing length and letters, no two alike.
        entry.name = std::string(1 + i % 19, static_cast<char>('a' + i % 26)) +
                     static_cast<char>('A' + i / 26 % 26);
        log += test::EntryText(entry) + "\r\n";
    }
    test::TFixtureEntry longest;
    // This name fills the whole 20 characters and comes last, after the limit has been passed. It
    // is kept only if longer shapes displace shorter ones instead of the first found staying.
    longest.name = "WWWWWWWWWWWWWWWWWWWW";
    log += test::EntryText(longest) + "\r\n";
    test::WriteBytes(temp.Path() / "K.LOG", log);
    const TLogLoadResult loaded = LoadLogDocument(temp.Path() / "K.LOG");
    ASSERT_TRUE(loaded.document);
    const auto names = ColumnShapes(*loaded.document)[lcName];
    EXPECT_LE(names.size(), MaxColumnShapes);
    EXPECT_NE(std::find(names.begin(), names.end(), longest.name), names.end());
}

TEST(LogViewerRules, CaptionNamesTheViewedFile) {
    EXPECT_EQ(LogViewerCaption("/opt/kostolux/PRIVAT.LOG"), "Logdatei anzeigen / PRIVAT.LOG");
}

TEST(LogViewerRules, ColumnWidthsScaleWithTheGridTruncating) {
    // At a grid width of 390 the design widths come out unchanged. Other widths scale each column
    // by itself and drop the fraction.
    EXPECT_EQ(ScaledColumnWidths(390), DesignColumnWidths);
    EXPECT_EQ(ScaledColumnWidths(400),
              (std::array<int, LogColumnCount>{22, 61, 48, 48, 48, 13, 11, 21, 32, 66}));
}

TEST(LogViewerRules, RowHeightFromTheOptionOrTheFont) {
    // Without a usable option the font decides, here 11 giving 16. Empty text, "x" and "0" all
    // fall back to that, while blanks around a number are ignored.
    EXPECT_EQ(GridRowHeight("", 11), 16);
    EXPECT_EQ(GridRowHeight("20", 11), 20);
    EXPECT_EQ(GridRowHeight(" 18 ", 11), 18);
    EXPECT_EQ(GridRowHeight("x", 11), 16);
    EXPECT_EQ(GridRowHeight("0", 11), 16);
}

TEST(LogViewerRules, UsedCityPlusUnitsShowAtMostTheAllowance) {
    EXPECT_EQ(AllowanceFields(120, 400, 30), (TAllowanceFields{"120", "400", "30", "120"}));
    // 410 used of 400 shows as 400; the allowance itself and the 30 or 120 passed third appear
    // unchanged.
    EXPECT_EQ(AllowanceFields(410, 400, 120), (TAllowanceFields{"400", "400", "120", "120"}));
}

TEST(LogViewerRules, GeometryKeysNameTheColumns) {
    // The key says Row, but the number is the index of the column, from 0 to 9.
    EXPECT_EQ(LogColumnWidthKey(0), "Log_Row0");
    EXPECT_EQ(LogColumnWidthKey(9), "Log_Row9");
}

} // namespace
} // namespace kostolux
