// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tariff overview's bar chart as plain data: which bars, how high, in which colour and
// with which value text. The dialog only draws what is computed here.

#include "core/DateTime.h"
#include "core/RuleSet.h"
#include "core/Tariff.h"

#include <array>
#include <string>
#include <vector>

namespace kostolux {

// Item indexes of "Tarif".
enum class TChartDayType : int { Werktag = 0, Wochenende = 1, Feiertag = 2 };

// Item indexes of "Darstellung"; None when no item is selected.
enum class TChartMode : int { None = -1, SecondsPerUnit = 0, DmPerMinute = 1, DmPerHour = 2 };

// Face is the dialog's own background (the button-face colour).
enum class TChartColour { Black, White, Red, Blue, Navy, Yellow, Face };

// Segment boundaries on a scale of 480 per day: 0:00, 2:00, 5:00, 9:00, 12:00, 18:00, 21:00
// and 482 for the end, so that the last bar reaches the right edge despite its gap.
inline constexpr int ChartScale = 480;
inline constexpr int ChartSegmentCount = 7;
inline constexpr std::array<int, ChartSegmentCount + 1> SegmentPositions = {0,   40,  100, 180,
                                                                            240, 360, 420, 482};
inline constexpr std::array<int, ChartSegmentCount> SegmentStartHours = {0, 2, 5, 9, 12, 18, 21};
inline constexpr int BarGap = 2;
// A bar lower than this cannot hold its text; the text moves up by ShortBarLift.
inline constexpr int ShortBarHeight = 12;
inline constexpr int ShortBarLift = 14;
inline constexpr int ServiceTextX = 228;
inline constexpr int MarkerLabelY = 35;
// Width of "hh:mm" in the classic dialog font; the dialog passes its own font's width.
inline constexpr int DefaultMarkerLabelWidth = 26;

// Pixel x of a scale position on a chart of the given width, rounded down.
constexpr int ChartX(int position, int width) {
    return position * width / ChartScale;
}

// The sizes the dialog gives its paint box and bevel for a client width.
constexpr int PaintBoxWidth(int dialogWidth, int paintBoxLeft) {
    return dialogWidth - 2 * paintBoxLeft - 4;
}
constexpr int BevelWidth(int dialogWidth, int bevelLeft) {
    return dialogWidth - 2 * bevelLeft - 5;
}

struct TChartInput final {
    TTariffZone zone = tzCity;
    TChartDayType dayType = TChartDayType::Werktag;
    TChartMode mode = TChartMode::SecondsPerUnit;
    bool isdn = false;
    bool cityWeekend = false;
    bool cityPlus = false;
    int width = 480;
    int height = 194;
    int hour = 0; // the current time, for the marker
    int minute = 0;
    int markerLabelWidth = DefaultMarkerLabelWidth;
};

// Text drawn with its top-left corner at (x, y) on a filled background.
struct TChartText final {
    int x = 0;
    int y = 0;
    std::string text;
    TChartColour colour = TChartColour::Black;
    TChartColour background = TChartColour::Face;
    friend bool operator==(const TChartText&, const TChartText&) = default;
};

// right and bottom are exclusive; bottom is the chart's height.
struct TChartBar final {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    TChartColour colour = TChartColour::Red;
    int seconds = 0; // the unit length the bar stands for
    TChartText label;
    int Height() const { return bottom - top; }
};

struct TChartMarker final {
    int x = 0; // a vertical line over the whole height
    TChartText label;
};

struct TTariffChart final {
    int width = 0;
    int height = 0;
    std::vector<TChartBar> bars; // one per segment, one for a service number, none for None
    TChartMarker marker;
};

TTariffChart ComputeTariffChart(const TChartInput& input);

// A rule set's day: one bar for each stretch of the day in which a connection begun then gets
// the same unit, as high as its value against the day's highest, labelled in the file's
// currency. The marker as for the built-in zones; zone, line and offers of input are unused.
TTariffChart ComputeRuleSetChart(const TRuleSet& set, const TDate& day, const TChartInput& input);
// The day a day type stands for in a rule set's chart: today or the next day of the type
// (Monday to Friday, Saturday or Sunday), and for holidays the 25th of December.
TDate RuleSetChartDay(const TDate& today, TChartDayType dayType);

// Period and table row of a segment for a day type, as the tariff engine decides them.
TPeriodDecision SegmentPeriod(TTariffZone zone, TChartDayType dayType, int segment,
                              bool cityWeekend, bool isdn);

// "%1.2f" with the decimal comma.
std::string FormatChartPrice(double dm);
// "%1.3g".
std::string FormatChartSeconds(int seconds);

// The day type preselected when the dialog opens: holidays, then Saturdays and Sundays;
// other days keep the previous choice.
TChartDayType DayTypeForToday(const TDate& today, TChartDayType previous);

// Regional and Deutschland know only "Freizeit", "Nacht" and "Tag".
constexpr bool UsesDayPeriodLabels(int zone) {
    return zone == tzRegion50 || zone == tzRegion200;
}

} // namespace kostolux
