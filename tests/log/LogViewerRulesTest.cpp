// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogViewerRules.h"

#include <gtest/gtest.h>

namespace kostolux {
namespace {

TEST(LogViewerRules, CaptionNamesTheViewedFile) {
    EXPECT_EQ(LogViewerCaption("/opt/kostolux/PRIVAT.LOG"), "Logdatei anzeigen / PRIVAT.LOG");
}

TEST(LogViewerRules, ColumnWidthsScaleWithTheGridTruncating) {
    EXPECT_EQ(ScaledColumnWidths(390), DesignColumnWidths);
    EXPECT_EQ(ScaledColumnWidths(400),
              (std::array<int, LogColumnCount>{22, 61, 48, 48, 48, 13, 11, 21, 32, 66}));
}

TEST(LogViewerRules, RowHeightFromTheOptionOrTheFont) {
    EXPECT_EQ(GridRowHeight("", 11), 16);
    EXPECT_EQ(GridRowHeight("20", 11), 20);
    EXPECT_EQ(GridRowHeight(" 18 ", 11), 18);
    EXPECT_EQ(GridRowHeight("x", 11), 16);
    EXPECT_EQ(GridRowHeight("0", 11), 16);
}

TEST(LogViewerRules, UsedCityPlusUnitsShowAtMostTheAllowance) {
    EXPECT_EQ(AllowanceFields(120, 400, 30), (TAllowanceFields{"120", "400", "30", "120"}));
    EXPECT_EQ(AllowanceFields(410, 400, 120), (TAllowanceFields{"400", "400", "120", "120"}));
}

TEST(LogViewerRules, GeometryKeysNameTheColumns) {
    EXPECT_EQ(LogColumnWidthKey(0), "Log_Row0");
    EXPECT_EQ(LogColumnWidthKey(9), "Log_Row9");
}

} // namespace
} // namespace kostolux
