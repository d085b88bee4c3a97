// SPDX-License-Identifier: GPL-3.0-or-later
// Where boxes go beside the 200 x 49 display: every place on the screen, a box that does not
// fit below, one that fits on no side, a second screen, a panel at the top.
#include "settings/widgets/BoxPlacement.h"

#include <gtest/gtest.h>
#include <ostream>

namespace kostolux {
namespace {

struct TPlacementCase {
    const char* what;
    QRect display;
    QSize box;
    QRect available;
    QPoint expected;
    bool fitsBeside; // false: the box is too large for every side of the display
};

void PrintTo(const TPlacementCase& c, std::ostream* os) {
    *os << c.what;
}

const QRect Screen(0, 0, 1024, 768);

class BoxPlacement : public ::testing::TestWithParam<TPlacementCase> {};

TEST_P(BoxPlacement, LeavesTheDisplayUncoveredOnTheScreen) {
    const TPlacementCase& c = GetParam();
    const QPoint at = PlaceClearOf(c.display, c.box, c.available);
    EXPECT_EQ(at, c.expected);
    const QRect box(at, c.box);
    if (c.fitsBeside) {
        EXPECT_FALSE(box.intersects(c.display)) << box.x() << "," << box.y();
        EXPECT_TRUE(c.available.contains(box)) << box.x() << "," << box.y();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxPlacement,
    ::testing::Values(
        // Below, its left edge held at the screen's.
        TPlacementCase{"top_left", {0, 0, 200, 49}, {300, 120}, Screen, {0, 53}, true},
        // No room below: above, its right edge held at the screen's.
        TPlacementCase{"bottom_right", {824, 719, 200, 49}, {300, 120}, Screen, {724, 595}, true},
        TPlacementCase{"middle", {412, 360, 200, 49}, {300, 120}, Screen, {362, 413}, true},
        // The room below is a pixel short of the box, above there is enough.
        TPlacementCase{"taller_than_the_room_below",
                       {400, 500, 200, 49},
                       {300, 216},
                       Screen,
                       {350, 280},
                       true},
        TPlacementCase{
            "exactly_the_room_below", {400, 500, 200, 49}, {300, 215}, Screen, {350, 553}, true},
        // Too tall for above and below: to the right, held at the screen's bottom edge.
        TPlacementCase{"taller_than_above_and_below",
                       {400, 300, 200, 49},
                       {300, 450},
                       Screen,
                       {604, 100},
                       true},
        // Too wide for the right as well: to the left.
        TPlacementCase{
            "display_at_the_right_edge", {800, 300, 200, 49}, {300, 450}, Screen, {496, 100}, true},
        // Fits on no side: the middle of the screen.
        TPlacementCase{
            "larger_than_every_side", {400, 300, 200, 49}, {900, 700}, Screen, {62, 34}, false},
        TPlacementCase{"second_screen",
                       {1100, 10, 200, 49},
                       {300, 120},
                       QRect(1024, 0, 1280, 1024),
                       {1050, 63},
                       true},
        // A panel takes the top 24 pixels; the display stands just below it.
        TPlacementCase{"below_a_panel",
                       {500, 24, 200, 49},
                       {300, 120},
                       QRect(0, 24, 1024, 744),
                       {450, 77},
                       true},
        // The display partly off the screen: the box stays on it.
        TPlacementCase{"display_partly_off_the_screen",
                       {-100, 300, 200, 49},
                       {300, 120},
                       Screen,
                       {0, 353},
                       true}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
} // namespace kostolux
