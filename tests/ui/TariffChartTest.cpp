// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TariffChart.h"

#include <array>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace kostolux {
namespace {

using Seven = std::array<int, ChartSegmentCount>;

// Chart height behind the pixel heights in the tables below. Changing it invalidates those
// literals: 90 seconds, for instance, gives 194 * 90 / 240 = 72.75, hence the expected 73.
constexpr int H = 194;

// Width 480 makes an hour 20 pixels wide, so positions can be checked by head. Offers and ISDN
// keep the struct's defaults, and tests that don't set them count on these being off: with
// cityPlus on, City's 150-second segments would turn into 90 seconds.
TChartInput Input(TTariffZone zone, TChartDayType dayType, TChartMode mode) {
    TChartInput in;
    in.zone = zone;
    in.dayType = dayType;
    in.mode = mode;
    in.width = 480;
    in.height = H;
    in.hour = 12;
    return in;
}

// ---------------------------------------------------------------------------------------
// Seconds per unit of each segment: periods, offers and rows.

struct SegmentCase final {
    // Doubles as the GoogleTest parameter name, so it must be unique within its table and consist
    // of letters, digits and underscores.
    const char* name;
    TTariffZone zone;
    TChartDayType dayType;
    // Expected to lift every segment to 240 seconds in the City and T-Online zones, but only on
    // weekends and holidays. It wins where cityPlus is set too.
    bool cityWeekend;
    // Expected to turn City's 150-second segments into 90 on all three day types. T-Online gets
    // the same at weekends but not on holidays, and the regional zones ignore it.
    bool cityPlus;
    // Matters only for tzRegion200 on a workday, where the two 20-second segments become 30.
    // Elsewhere the table expects unchanged values.
    bool isdn;
    // One value per segment from left to right; at 20 pixels an hour the segments start at 0, 2,
    // 5, 9, 12, 18 and 21 o'clock. Leaving a value out still compiles and fills the end with 0,
    // which SecondsHeight then reports.
    Seven seconds;
};

// GoogleTest finds this overload through the parameter's namespace, so it has to stay beside the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const SegmentCase& c, std::ostream* os) {
    *os << c.name;
}

class SegmentSecondsTest : public ::testing::TestWithParam<SegmentCase> {};

// Height of a "Sekunden/Einheit" bar on a 194-pixel chart, rounded to the nearest pixel.
int SecondsHeight(int seconds) {
    // The scale is fixed at 240 seconds for full height, not at the day's longest unit:
    // Regional_Workday peaks at 120 seconds and its bar still reaches only 97 pixels. A new unit
    // length in SegmentCases needs its own entry here.
    switch (seconds) {
    case 240:
        return 194;
    case 150:
        return 121; // 121.25
    case 120:
        return 97;
    case 90:
        return 73; // 72.75
    case 60:
        return 49; // 48.5
    case 30:
        return 24; // 24.25
    case 20:
        return 16; // 16.17
    }
    // ADD_FAILURE records the failure without leaving the function, so a value must still be
    // returned; -1 matches no height in the tables.
    ADD_FAILURE() << "no height for " << seconds;
    return -1;
}

// Checks one number three ways: as the raw unit length, as label text and as bar height. For
// segment 2 of City_Workday that means 150, "150" and 121 pixels.
TEST_P(SegmentSecondsTest, BarsShowTheUnitLengthOfEachPeriod) {
    const SegmentCase& c = GetParam();
    TChartInput in = Input(c.zone, c.dayType, TChartMode::SecondsPerUnit);
    in.cityWeekend = c.cityWeekend;
    in.cityPlus = c.cityPlus;
    in.isdn = c.isdn;
    const TTariffChart chart = ComputeTariffChart(in);
    // ASSERT ends the test here on a wrong count; with EXPECT the loop would go on to index past
    // the end of bars.
    ASSERT_EQ(chart.bars.size(), ChartSegmentCount);
    for (int k = 0; k < ChartSegmentCount; ++k) {
        // Adds the segment index to any failure inside the loop, which otherwise would name only
        // the case.
        SCOPED_TRACE(k);
        const TChartBar& bar = chart.bars[k];
        EXPECT_EQ(bar.seconds, c.seconds[k]);
        EXPECT_EQ(bar.label.text, std::to_string(c.seconds[k]));
        EXPECT_EQ(bar.Height(), SecondsHeight(c.seconds[k]));
        // Vertical positions grow downwards, so a bar standing on the chart's lower edge has its
        // bottom at the chart height.
        EXPECT_EQ(bar.bottom, H);
        EXPECT_EQ(bar.colour, TChartColour::Red);
        // Black on red holds for every case here because the lowest bar, 20 seconds, is 16 pixels
        // high and so keeps its label on the bar.
        EXPECT_EQ(bar.label.colour, TChartColour::Black);
        EXPECT_EQ(bar.label.background, TChartColour::Red);
    }
}

using enum TChartDayType;

// clang-format off
const SegmentCase SegmentCases[] = {
    {"City_Workday", tzCity, Werktag, false, false, false, {240, 240, 150, 90, 90, 150, 240}},
    {"City_Weekend", tzCity, Wochenende, false, false, false, {240, 240, 150, 150, 150, 150, 240}},
    {"City_Holiday", tzCity, Feiertag, false, false, false, {240, 240, 150, 150, 150, 150, 240}},
    {"City_CityWeekend_Weekend", tzCity, Wochenende, true, false, false, {240, 240, 240, 240, 240, 240, 240}},
    {"City_CityWeekend_Holiday", tzCity, Feiertag, true, false, false, {240, 240, 240, 240, 240, 240, 240}},
    {"City_CityWeekend_IgnoredOnWorkday", tzCity, Werktag, true, false, false, {240, 240, 150, 90, 90, 150, 240}},
    {"City_CityPlus_Workday", tzCity, Werktag, false, true, false, {240, 240, 90, 90, 90, 90, 240}},
    {"City_CityPlus_Weekend", tzCity, Wochenende, false, true, false, {240, 240, 90, 90, 90, 90, 240}},
    {"City_CityPlus_Holiday", tzCity, Feiertag, false, true, false, {240, 240, 90, 90, 90, 90, 240}},
    {"City_CityWeekendBeatsCityPlus", tzCity, Wochenende, true, true, false, {240, 240, 240, 240, 240, 240, 240}},
    {"City_CityPlusStillOnWorkdayWithCityWeekend", tzCity, Werktag, true, true, false, {240, 240, 90, 90, 90, 90, 240}},
    {"TOnline_Workday", tzTOnline, Werktag, false, false, false, {240, 240, 150, 90, 90, 150, 240}},
    {"TOnline_CityWeekend_Weekend", tzTOnline, Wochenende, true, false, false, {240, 240, 240, 240, 240, 240, 240}},
    {"TOnline_CityPlus_Weekend", tzTOnline, Wochenende, false, true, false, {240, 240, 90, 90, 90, 90, 240}},
    {"TOnline_NoCityPlusOnHoliday", tzTOnline, Feiertag, false, true, false, {240, 240, 150, 150, 150, 150, 240}},
    {"Regional_Workday", tzRegion50, Werktag, false, false, false, {60, 120, 60, 30, 30, 60, 60}},
    {"Regional_Weekend", tzRegion50, Wochenende, false, false, false, {60, 60, 60, 60, 60, 60, 60}},
    {"Regional_Holiday", tzRegion50, Feiertag, false, false, false, {60, 60, 60, 60, 60, 60, 60}},
    {"Regional_OffersDoNotApply", tzRegion50, Wochenende, true, true, false, {60, 60, 60, 60, 60, 60, 60}},
    {"Regional_CityPlusDoesNotApply", tzRegion50, Werktag, false, true, false, {60, 120, 60, 30, 30, 60, 60}},
    {"Deutschland_Workday", tzRegion200, Werktag, false, false, false, {60, 120, 60, 20, 20, 60, 60}},
    {"Deutschland_Isdn_RegionalDayValues", tzRegion200, Werktag, false, false, true, {60, 120, 60, 30, 30, 60, 60}},
    {"Deutschland_Weekend_Isdn", tzRegion200, Wochenende, false, false, true, {60, 60, 60, 60, 60, 60, 60}},
    {"Deutschland_Holiday_Isdn", tzRegion200, Feiertag, false, false, true, {60, 60, 60, 60, 60, 60, 60}},
    {"Regional_Isdn_Unchanged", tzRegion50, Werktag, false, false, true, {60, 120, 60, 30, 30, 60, 60}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Chart, SegmentSecondsTest, ::testing::ValuesIn(SegmentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Price modes: texts with the decimal comma, heights and colours.

struct PriceCase final {
    const char* name;
    TTariffZone zone;
    TChartMode mode;
    bool isdn;
    // Index into the chart's bars, counted from 0 at midnight; 3 is the segment starting at 9:00.
    int segment;
    const char* text;
    // Can't be worked out from the text alone: "0,08" goes with 28 pixels for
    // City_Minute_Vormittag but with 18 for TOnline_Minute_Mondschein. Both columns have to be
    // maintained.
    int height;
};

void PrintTo(const PriceCase& c, std::ostream* os) {
    *os << c.name;
}

class PriceModeTest : public ::testing::TestWithParam<PriceCase> {};

// Runs on workdays only, with no offers, so zone, mode and ISDN are what vary the price.
TEST_P(PriceModeTest, ValueTextAndHeight) {
    const PriceCase& c = GetParam();
    TChartInput in = Input(c.zone, Werktag, c.mode);
    in.isdn = c.isdn;
    const TTariffChart chart = ComputeTariffChart(in);
    // at() throws on a missing segment, which GoogleTest reports as a failure of this case instead
    // of reading beyond the bars.
    const TChartBar& bar = chart.bars.at(c.segment);
    EXPECT_EQ(bar.label.text, c.text);
    EXPECT_EQ(bar.Height(), c.height);
    // PriceCases holds just the two price modes, so everything that isn't per minute is per hour
    // here. A seconds case added to that table would wrongly be expected in navy.
    const TChartColour expected =
        c.mode == TChartMode::DmPerMinute ? TChartColour::Blue : TChartColour::Navy;
    EXPECT_EQ(bar.colour, expected);
    // Lower bars carry their label above themselves in other colours, so the 11-pixel Mondschein
    // cases of City skip this check; LabelPlacementTest covers them.
    if (bar.Height() >= ShortBarHeight) {
        EXPECT_EQ(bar.label.colour, TChartColour::White);
        EXPECT_EQ(bar.label.background, expected);
    }
}

using enum TChartMode;

// clang-format off
const PriceCase PriceCases[] = {
    {"City_Minute_Vormittag", tzCity, DmPerMinute, false, 3, "0,08", 28},
    {"City_Minute_Freizeit", tzCity, DmPerMinute, false, 2, "0,05", 17},   // 0,048
    {"City_Minute_Mondschein", tzCity, DmPerMinute, false, 0, "0,03", 11},
    {"City_Hour_Vormittag", tzCity, DmPerHour, false, 3, "4,80", 28},
    {"City_Hour_Mondschein", tzCity, DmPerHour, false, 6, "1,80", 11},
    {"Regional_Hour_Analog", tzRegion50, DmPerHour, false, 3, "13,20", 70},
    {"Regional_Hour_Isdn", tzRegion50, DmPerHour, true, 3, "10,80", 63},
    {"Regional_Hour_Nacht_Analog", tzRegion50, DmPerHour, false, 1, "3,30", 18},
    {"Regional_Minute_Nacht", tzRegion50, DmPerMinute, false, 1, "0,06", 21},
    {"Deutschland_Hour_Analog", tzRegion200, DmPerHour, false, 4, "19,80", 105},
    {"Deutschland_Hour_Isdn", tzRegion200, DmPerHour, true, 4, "10,80", 63},
    {"Deutschland_Minute_Isdn", tzRegion200, DmPerMinute, true, 3, "0,24", 84},
    {"TOnline_Minute_Vormittag", tzTOnline, DmPerMinute, false, 3, "0,13", 47},
    {"TOnline_Hour_Vormittag", tzTOnline, DmPerHour, false, 3, "7,80", 47},
    {"TOnline_Minute_Mondschein", tzTOnline, DmPerMinute, false, 0, "0,08", 18},
    {"TOnline_Hour_Freizeit", tzTOnline, DmPerHour, false, 5, "5,88", 28},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Chart, PriceModeTest, ::testing::ValuesIn(PriceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Service numbers: one bar over the full width.

struct ServiceCase final {
    const char* name;
    TTariffZone zone;
    TChartMode mode;
    const char* text;
    // Prices scale to 3.60 DM per minute at full height: 0.48 / 3.60 * 194 = 25.87, so 26. The
    // hourly mode gives the same height, as 28.80 an hour is 0.48 a minute. Seconds use the 240
    // scale, and "unbegrenzt" fills the chart.
    int height;
};

void PrintTo(const ServiceCase& c, std::ostream* os) {
    *os << c.name;
}

class ServiceBarTest : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(ServiceBarTest, OneFullWidthBar) {
    const ServiceCase& c = GetParam();
    // A service number costs the same on any day, so each case must give the identical bar for all
    // three day types.
    for (TChartDayType dayType : {Werktag, Wochenende, Feiertag}) {
        SCOPED_TRACE(static_cast<int>(dayType));
        TChartInput in = Input(c.zone, dayType, c.mode);
        in.cityPlus = true; // no offer touches a service number
        in.cityWeekend = true;
        const TTariffChart chart = ComputeTariffChart(in);
        // Guards the access to bars[0] below, and shows that a service zone is not split into the
        // seven day segments.
        ASSERT_EQ(chart.bars.size(), 1u);
        const TChartBar& bar = chart.bars[0];
        EXPECT_EQ(bar.left, 0);
        // The bar reaches the full chart width; no gap is taken off at the right edge.
        EXPECT_EQ(bar.right, 480);
        EXPECT_EQ(bar.Height(), c.height);
        EXPECT_EQ(bar.label.text, c.text);
        // The text starts at a fixed position, whatever its length: "2" and "0,12 (Zeit
        // unbegrenzt)" share the same x.
        EXPECT_EQ(bar.label.x, ServiceTextX);
    }
}

// clang-format off
const ServiceCase ServiceCases[] = {
    {"S01805_Seconds", tzService01805, SecondsPerUnit, "15", 12},   // 12.125
    {"S01805_Minute", tzService01805, DmPerMinute, "0,48", 26},     // 25.87
    {"S01805_Hour", tzService01805, DmPerHour, "28,80", 26},
    {"S01802_Seconds", tzService01802, SecondsPerUnit, "unbegrenzt", 194},
    {"S01802_Minute", tzService01802, DmPerMinute, "0,12 (Zeit unbegrenzt)", 6},  // 6.47
    {"S01802_Hour", tzService01802, DmPerHour, "0,12 (Zeit unbegrenzt)", 6},
    {"S01803_Seconds", tzService01803, SecondsPerUnit, "30", 24},
    {"S01901_Hour", tzService01901, DmPerHour, "72,00", 65},        // 64.67
    {"S01904_Minute", tzService01904, DmPerMinute, "0,80", 43},     // 43.11
    {"S01907_Hour", tzService01907, DmPerHour, "144,00", 129},      // 129.33
    {"S01908_Seconds", tzService01908, SecondsPerUnit, "2", 2},
    {"S01908_Minute", tzService01908, DmPerMinute, "3,60", 194},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Chart, ServiceBarTest, ::testing::ValuesIn(ServiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Text position, and the short-bar rule.

struct LabelCase final {
    const char* name;
    TChartInput input;
    // Index of the bar to inspect; 0 for the service zones, whose chart has a single bar.
    int bar;
    int height;
    // Top of the text. It equals the bar's top, 194 minus the height, and moves up another 14
    // pixels for a low bar: 12 pixels give 182, while 11 pixels give 194 - 11 - 14 = 169.
    int labelY;
    TChartColour colour;
    // The bar's own colour while the text lies on the bar, Face once it is lifted off. The text
    // colour changes along with it: a lifted label is black even in the price modes, where it
    // would be white on the bar.
    TChartColour background;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.name;
}

class LabelPlacementTest : public ::testing::TestWithParam<LabelCase> {};

// The cases with 11 and 12 pixels sit on either side of the limit, so moving it by one pixel makes
// one of them fail.
TEST_P(LabelPlacementTest, TextAtBarTopUnlessTheBarIsTooLow) {
    const LabelCase& c = GetParam();
    const TTariffChart chart = ComputeTariffChart(c.input);
    const TChartBar& bar = chart.bars.at(c.bar);
    EXPECT_EQ(bar.Height(), c.height);
    EXPECT_EQ(bar.label.y, c.labelY);
    EXPECT_EQ(bar.label.colour, c.colour);
    EXPECT_EQ(bar.label.background, c.background);
}

using enum TChartColour;

// clang-format off
const LabelCase LabelCases[] = {
    {"Service01802_Minute_Lifted", Input(tzService01802, Werktag, DmPerMinute), 0, 6, 194 - 6 - 14, Black, Face},
    {"Service01908_Seconds_Lifted", Input(tzService01908, Werktag, SecondsPerUnit), 0, 2, 194 - 2 - 14, Black, Face},
    {"Service01805_TwelvePixelsIsEnough", Input(tzService01805, Werktag, SecondsPerUnit), 0, 12, 194 - 12, Black, Red},
    {"City_Minute_Mondschein_Lifted", Input(tzCity, Werktag, DmPerMinute), 0, 11, 194 - 11 - 14, Black, Face},
    {"City_Minute_Vormittag_OnBar", Input(tzCity, Werktag, DmPerMinute), 3, 28, 194 - 28, White, Blue},
    {"City_Hour_Mondschein_Lifted", Input(tzCity, Werktag, DmPerHour), 6, 11, 194 - 11 - 14, Black, Face},
    {"City_Hour_Vormittag_OnBar", Input(tzCity, Werktag, DmPerHour), 3, 28, 194 - 28, White, Navy},
    {"City_Seconds_OnBar", Input(tzCity, Werktag, SecondsPerUnit), 3, 73, 194 - 73, Black, Red},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Chart, LabelPlacementTest, ::testing::ValuesIn(LabelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChartGeometry, SegmentsFollowTheScaleWithGapsAndEndAtTheRightEdge) {
    struct Case {
        int width;
        Seven left;
        // A bar stops 2 pixels before the next one starts, and that gap doesn't shrink with the
        // width. The last bar ends as if another started at 482 on the 480 scale: at width 240
        // that is 241 - 2 = 239.
        Seven right;
        // Middle of the segment, gap included, minus 12 pixels. Segment 1 at width 480 runs from
        // 40 to 100, so 70 - 12 = 58. Nothing clamps the result, so a narrow chart may give -2.
        Seven textX;
    };
    const Case cases[] = {
        {480,
         {0, 40, 100, 180, 240, 360, 420},
         {38, 98, 178, 238, 358, 418, 480},
         {8, 58, 128, 198, 288, 378, 439}},
        // 481 pixels: positions are rounded down, 482 still ends the last bar at the edge.
        {481,
         {0, 40, 100, 180, 240, 360, 420},
         {38, 98, 178, 238, 358, 418, 481},
         {8, 58, 128, 198, 288, 378, 439}},
        {240,
         {0, 20, 50, 90, 120, 180, 210},
         {18, 48, 88, 118, 178, 208, 239},
         {-2, 23, 58, 93, 138, 183, 213}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        TChartInput in = Input(tzCity, Werktag, SecondsPerUnit);
        in.width = c.width;
        const TTariffChart chart = ComputeTariffChart(in);
        ASSERT_EQ(chart.bars.size(), ChartSegmentCount);
        for (int k = 0; k < ChartSegmentCount; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(chart.bars[k].left, c.left[k]);
            EXPECT_EQ(chart.bars[k].right, c.right[k]);
            EXPECT_EQ(chart.bars[k].label.x, c.textX[k]);
        }
    }
}

// The same unit lengths on another chart height: 150 seconds was 121 pixels at 194 and is 63 at
// 100. The 62.5 also tells rounding halves up from rounding to even, which would give 62.
TEST(ChartGeometry, HeightsScaleWithTheChartHeight) {
    TChartInput in = Input(tzCity, Werktag, SecondsPerUnit);
    in.height = 100;
    const TTariffChart chart = ComputeTariffChart(in);
    const Seven expected = {100, 100, 63, 38, 38, 63, 100}; // 62.5 and 37.5 round up
    for (int k = 0; k < ChartSegmentCount; ++k) {
        EXPECT_EQ(chart.bars[k].Height(), expected[k]) << k;
        EXPECT_EQ(chart.bars[k].bottom, 100) << k;
    }
}

// The marker doesn't depend on the bars: 10:00 still lands on 10 * 20 = 200 pixels when none are
// drawn.
TEST(ChartMode, NoDisplayKindDrawsNoBarsButTheMarker) {
    TChartInput in = Input(tzCity, Werktag, TChartMode::None);
    in.hour = 10;
    in.minute = 0;
    const TTariffChart chart = ComputeTariffChart(in);
    EXPECT_TRUE(chart.bars.empty());
    EXPECT_EQ(chart.marker.x, 200);
    EXPECT_EQ(chart.marker.label.text, "10:00");

    // Service zones otherwise get one full-width bar, so the missing display kind has to be
    // honoured for them as well.
    in.zone = tzService01805;
    EXPECT_TRUE(ComputeTariffChart(in).bars.empty());
}

// ---------------------------------------------------------------------------------------
// Current-time marker.

struct MarkerCase final {
    int hour;
    int minute;
    int width;
    // Minutes since midnight times width over 1440, rounded down: 9:05 is 545 * 480 / 1440 =
    // 181.67, so 181.
    int x;
    // Before 21:00 the label starts one pixel right of the line. From then on it sits to the left,
    // 27 pixels before the line: 26 for the label and one as a gap, so 450 becomes 423.
    int labelX;
    // Hour and minute are both padded to two digits, as in "09:05".
    const char* text;
};

// Names the case in test listings (ctest -R).
std::ostream& operator<<(std::ostream& out, const MarkerCase& c) {
    return out << c.text << " in " << c.width;
}

class MarkerTest : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerTest, LineAtTheTimeWithItsLabelBesideIt) {
    const MarkerCase& c = GetParam();
    TChartInput in = Input(tzCity, Werktag, SecondsPerUnit);
    in.hour = c.hour;
    in.minute = c.minute;
    in.width = c.width;
    const TChartMarker m = ComputeTariffChart(in).marker;
    EXPECT_EQ(m.x, c.x);
    EXPECT_EQ(m.label.x, c.labelX);
    EXPECT_EQ(m.label.y, MarkerLabelY);
    EXPECT_EQ(m.label.text, c.text);
    EXPECT_EQ(m.label.colour, TChartColour::Black);
    EXPECT_EQ(m.label.background, TChartColour::Yellow);
}

// 20:59 and 21:00 pin the minute at which the label changes sides. The 481-pixel cases pin the
// rounding: 23:59 comes to 480.67 and must stay at 480, inside the chart.
INSTANTIATE_TEST_SUITE_P(Chart, MarkerTest,
                         ::testing::Values(MarkerCase{22, 30, 480, 450, 423, "22:30"},
                                           MarkerCase{9, 5, 480, 181, 182, "09:05"},
                                           MarkerCase{20, 59, 480, 419, 420, "20:59"},
                                           MarkerCase{21, 0, 480, 420, 393, "21:00"},
                                           MarkerCase{0, 0, 480, 0, 1, "00:00"},
                                           MarkerCase{22, 30, 481, 450, 423, "22:30"},
                                           MarkerCase{23, 59, 481, 480, 453, "23:59"}));

// With a width of 34 the label has to start at 450 - 1 - 34 = 415. A fixed offset of 27 would pass
// MarkerTest but fail here.
TEST(ChartMarker, LateLabelEndsLeftOfTheLineForAnyFontWidth) {
    TChartInput in = Input(tzCity, Werktag, SecondsPerUnit);
    in.hour = 22;
    in.minute = 30;
    in.markerLabelWidth = 34;
    const TChartMarker m = ComputeTariffChart(in).marker;
    EXPECT_EQ(m.label.x + in.markerLabelWidth, m.x - 1);
}

// ---------------------------------------------------------------------------------------
// Day type preselected when the dialog opens.

struct DayCase final {
    const char* name;
    TDate today;
    // The selection before the call, which comes back unchanged when today is neither a weekend
    // nor a known holiday.
    TChartDayType previous;
    TChartDayType expected;
};

void PrintTo(const DayCase& c, std::ostream* os) {
    *os << c.name;
}

class DayTypeTest : public ::testing::TestWithParam<DayCase> {};

// Contrary to the order in the test's name, the weekend wins: 25 December 1999 is a Saturday and
// gives Wochenende. An ordinary Wednesday doesn't reset the choice to Werktag. Past the holiday
// tables only the weekday counts, so 25 December 2001, a Tuesday, changes nothing.
TEST_P(DayTypeTest, HolidaysThenWeekendsElseUnchanged) {
    const DayCase& c = GetParam();
    EXPECT_EQ(DayTypeForToday(c.today, c.previous), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Chart, DayTypeTest, ::testing::Values(
    DayCase{"HolidayOnSaturday", {1999, 12, 25}, Werktag, Wochenende},
    DayCase{"HolidayOnSunday", {1999, 12, 26}, Feiertag, Wochenende},
    DayCase{"HolidayOnFriday", {1999, 12, 24}, Werktag, Feiertag},
    DayCase{"HolidayOnMonday", {2000, 4, 24}, Wochenende, Feiertag},
    DayCase{"OrdinarySaturday", {1999, 11, 13}, Feiertag, Wochenende},
    DayCase{"SundayAfterTheTables", {2001, 1, 7}, Werktag, Wochenende},
    DayCase{"WednesdayKeepsHoliday", {1999, 12, 22}, Feiertag, Feiertag},
    DayCase{"WednesdayKeepsWeekend", {1999, 12, 22}, Wochenende, Wochenende},
    DayCase{"SpecialDayIsNoHoliday", {1999, 12, 28}, Werktag, Werktag},
    DayCase{"HolidayAfterTheTablesIsNone", {2001, 12, 25}, Werktag, Werktag}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A rule set's day: a bar for each stretch with the same unit, scaled to the day's highest.
TEST(RuleSetChart, BarsFollowTheRuleSetsDay) {
    // The default charges 0.05 per 60 seconds around the two ranges. A range includes its last
    // minute, so 17:59 means the rate changes at 18:00, and 21:00..5:59 runs across midnight.
    const TRuleSetReading reading =
        ReadRuleSet("name=T\ncurrency_digits=3\ndefault=(0.05,60)\n"
                    "on (monday..friday) between (9:00..17:59) use (0.10,30)\n"
                    "on (saturday) between (21:00..5:59) use (0.02,120)\n");
    // Stops the test when the text is rejected, because ruleSet is dereferenced from here on.
    ASSERT_TRUE(reading.ruleSet);
    TChartInput in;
    in.width = 480;
    in.height = 194;
    in.mode = TChartMode::SecondsPerUnit;

    // 21 December 2026 is a Monday, so the weekday rule splits the day into default, 9:00 to
    // 18:00, and default again.
    const TTariffChart workday = ComputeRuleSetChart(*reading.ruleSet, {2026, 12, 21}, in);
    ASSERT_EQ(workday.bars.size(), 3u);
    EXPECT_EQ(workday.bars[0].left, 0);
    EXPECT_EQ(workday.bars[0].right, 180 - BarGap); // 9:00 of 480 pixels
    EXPECT_EQ(workday.bars[1].left, 180);
    EXPECT_EQ(workday.bars[1].right, 360 - BarGap); // 18:00
    EXPECT_EQ(workday.bars[2].right, 480);
    // Full height is the day's longest unit, here 60 seconds, so 30 seconds reach half. On the
    // tariff chart's fixed 240-second scale, 60 seconds would be only 49 pixels.
    EXPECT_EQ(workday.bars[0].Height(), 194);
    EXPECT_EQ(workday.bars[1].Height(), 97);
    EXPECT_EQ(workday.bars[1].label.text, "30");

    // Saturday: the night range belongs to the day, both ends of it.
    const TTariffChart saturday = ComputeRuleSetChart(*reading.ruleSet, {2026, 12, 26}, in);
    // The wrapped range yields two 120-second bars, from midnight to 6:00 and from 21:00 on, with
    // the default's 60 seconds between them.
    ASSERT_EQ(saturday.bars.size(), 3u);
    EXPECT_EQ(saturday.bars[0].seconds, 120);
    EXPECT_EQ(saturday.bars[0].right, 120 - BarGap); // 6:00
    EXPECT_EQ(saturday.bars[1].seconds, 60);
    EXPECT_EQ(saturday.bars[2].left, 420); // 21:00
    EXPECT_EQ(saturday.bars[2].seconds, 120);

    in.mode = TChartMode::DmPerMinute;
    const TTariffChart perMinute = ComputeRuleSetChart(*reading.ruleSet, {2026, 12, 21}, in);
    // Three decimals follow from currency_digits=3. The price is converted to a full minute: 0.10
    // per 30 seconds becomes 0.200.
    EXPECT_EQ(perMinute.bars[0].label.text, "0,050");
    EXPECT_EQ(perMinute.bars[1].label.text, "0,200");
    EXPECT_EQ(perMinute.bars[1].Height(), 194);
    // The scale follows the day's highest price in this mode: 0.05 / 0.20 * 194 = 48.5, rounded
    // up. The bar that was tallest by seconds is now the lowest.
    EXPECT_EQ(perMinute.bars[0].Height(), 49); // a quarter, rounded
    in.mode = TChartMode::DmPerHour;
    EXPECT_EQ(ComputeRuleSetChart(*reading.ruleSet, {2026, 12, 21}, in).bars[1].label.text,
              "12,000");
}

// Today counts if it already fits: Monday the 21st stays for Werktag, and Sunday the 27th stays
// for Wochenende instead of moving to the next Saturday. Saturday the 19th moves on to Monday.
TEST(RuleSetChart, DayTypesStandForTheNextSuchDay) {
    EXPECT_EQ(RuleSetChartDay({2026, 12, 19}, TChartDayType::Werktag), (TDate{2026, 12, 21}));
    EXPECT_EQ(RuleSetChartDay({2026, 12, 21}, TChartDayType::Werktag), (TDate{2026, 12, 21}));
    EXPECT_EQ(RuleSetChartDay({2026, 12, 21}, TChartDayType::Wochenende), (TDate{2026, 12, 26}));
    EXPECT_EQ(RuleSetChartDay({2026, 12, 27}, TChartDayType::Wochenende), (TDate{2026, 12, 27}));
    // Feiertag leads to 25 December even from 1 March; 1 May, which lies between them, is not
    // picked.
    EXPECT_EQ(RuleSetChartDay({2026, 3, 1}, TChartDayType::Feiertag), (TDate{2026, 12, 25}));
}

} // namespace
} // namespace kostolux
