// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TariffChart.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kostolux {

namespace {

// Days whose class the engine knows for certain: an ordinary Monday, an ordinary Saturday
// and a holiday on a Friday that is no special day.
constexpr TDate RepresentativeWorkday{1999, 5, 3};
constexpr TDate RepresentativeWeekendDay{1999, 5, 8};
constexpr TDate RepresentativeHoliday{1999, 12, 24};

// Value scales: the dearest value of each mode nearly fills the chart.
constexpr double SecondsScale = 240.0;
constexpr double MinuteScaleCity = 13.0;
constexpr double MinuteScaleTOnline = 22.0;
constexpr double HourScaleAnalog = 10.8329;
constexpr double HourScaleIsdn = 9.75;
constexpr double ServicePriceScale = 2.0;
// On a chart 194 high this gives a bar of 6, which is below ShortBarHeight, so its text stands
// above it.
constexpr int UnlimitedHeightDivisor = 30;

// Regional and Deutschland get the discount after the first ten minutes of an hour.
constexpr double FullPriceSecondsPerHour = 600.0;
// The remaining fifty minutes: together with the full-price seconds this must make 3600.
constexpr double DiscountSecondsPerHour = 3000.0;

constexpr double UnitPrice = UnitPriceMilli / 1000.0;
constexpr double TOnlineMinutePrice = TOnlineMinutePriceMilli / 1000.0;

// Werktag leaves the switch by break, so that a value outside the enumeration also ends at the
// workday instead of running off the end of the function.
const TDate& RepresentativeDay(TChartDayType dayType) {
    switch (dayType) {
    case TChartDayType::Wochenende:
        return RepresentativeWeekendDay;
    case TChartDayType::Feiertag:
        return RepresentativeHoliday;
    case TChartDayType::Werktag:
        break;
    }
    return RepresentativeWorkday;
}

struct TModeColours final {
    TChartColour bar;
    TChartColour text;
};

TModeColours ColoursOf(TChartMode mode) {
    switch (mode) {
    case TChartMode::DmPerMinute:
        return {TChartColour::Blue, TChartColour::White};
    case TChartMode::DmPerHour:
        return {TChartColour::Navy, TChartColour::White};
    case TChartMode::SecondsPerUnit:
    case TChartMode::None:
        break;
    }
    return {TChartColour::Red, TChartColour::Black};
}

// Halves round away from zero: 48.5 becomes 49.
int RoundedHeight(double height) {
    return static_cast<int>(std::lround(height));
}

// A bar standing on the bottom edge, its text at the height of its top unless it is too low.
TChartBar MakeBar(int left, int right, int height, int chartHeight, int textX, std::string text,
                  TModeColours colours) {
    TChartBar bar;
    bar.left = left;
    bar.right = right;
    bar.bottom = chartHeight;
    bar.top = chartHeight - height;
    bar.colour = colours.bar;
    bar.label = {textX, bar.top, std::move(text), colours.text, colours.bar};
    // Text moved above the bar no longer lies on the bar's colour, so it turns black on the
    // dialog's background. With a height of 6 on a chart of 194 the top is 188 and the text starts
    // at 174.
    if (height < ShortBarHeight) {
        bar.label.y = bar.top - ShortBarLift;
        bar.label.colour = TChartColour::Black;
        bar.label.background = TChartColour::Face;
    }
    return bar;
}

TChartBar ServiceBar(const TChartInput& in, TModeColours colours) {
    // The table begins at tzService01802, so the distance from it is the index. The caller must
    // have checked IsServiceZone, or this reads outside the table.
    const int s = ServiceUnitSeconds[in.zone - tzService01802];
    // 01802x is charged one unit per call, however long it lasts.
    const bool unlimited = in.zone == tzService01802;
    const double h = in.height;
    int height = 0;
    std::string text;
    if (in.mode == TChartMode::SecondsPerUnit) {
        // Without a time limit the bar takes the full height; otherwise 240 seconds would fill it.
        // A unit of 60 seconds on a height of 194 gives 48.5, rounded to 49.
        height = unlimited ? in.height : RoundedHeight(h * s / SecondsScale);
        text = unlimited ? "unbegrenzt" : FormatChartSeconds(s);
    } else {
        // Here a shorter unit means a dearer call and a higher bar: 2 seconds would fill the
        // chart, 4 seconds half of it.
        height = unlimited ? RoundedHeight(h / UnlimitedHeightDivisor)
                           : RoundedHeight(ServicePriceScale / s * h);
        const double perPeriod =
            in.mode == TChartMode::DmPerMinute ? UnitPrice * 60 / s : UnitPrice * 3600 / s;
        text = unlimited ? FormatChartPrice(UnitPrice) + " (Zeit unbegrenzt)"
                         : FormatChartPrice(perPeriod);
    }
    // A service number costs the same all day, so one bar spans the whole width and needs no gap.
    TChartBar bar = MakeBar(0, in.width, height, in.height, ServiceTextX, std::move(text), colours);
    bar.seconds = s;
    return bar;
}

// The share of the chart's height for a unit of s seconds, which must not be 0. In the price modes
// the share falls as the unit gets longer: 26 seconds in the city zone give 13 / 26, half the
// height. In the seconds mode it rises with the unit.
double HeightFactor(const TChartInput& in, int s) {
    const bool regional = UsesDayPeriodLabels(in.zone);
    switch (in.mode) {
    case TChartMode::DmPerMinute:
        return (in.zone == tzTOnline ? MinuteScaleTOnline : MinuteScaleCity) / s;
    case TChartMode::DmPerHour:
        if (regional)
            return (in.isdn ? HourScaleIsdn : HourScaleAnalog) / s;
        // Without a discount an hour costs sixty times a minute, so the bars keep the proportions
        // of the minute mode and share its scales.
        return (in.zone == tzTOnline ? MinuteScaleTOnline : MinuteScaleCity) / s;
    case TChartMode::SecondsPerUnit:
    case TChartMode::None:
        break;
    }
    return s / SecondsScale;
}

std::string ValueText(const TChartInput& in, int s) {
    switch (in.mode) {
    case TChartMode::DmPerMinute: {
        // T-Online adds a charge by the minute to the units; the hour mode below adds it sixty
        // times.
        const double extra = in.zone == tzTOnline ? TOnlineMinutePrice : 0.0;
        return FormatChartPrice(UnitPrice * 60 / s + extra);
    }
    case TChartMode::DmPerHour: {
        if (UsesDayPeriodLabels(in.zone)) {
            const int discounted =
                in.isdn ? DiscountUnitPriceIsdnMilli : DiscountUnitPriceAnalogMilli;
            // The discount is held as a price per unit; dividing by the full price turns it into a
            // factor. For a unit of 60 seconds the hour is then 10 units at full price and 50 at
            // the discounted one.
            const double factor = static_cast<double>(discounted) / UnitPriceMilli;
            return FormatChartPrice(UnitPrice * FullPriceSecondsPerHour / s +
                                    factor * UnitPrice * DiscountSecondsPerHour / s);
        }
        const double extra = in.zone == tzTOnline ? 60 * TOnlineMinutePrice : 0.0;
        return FormatChartPrice(UnitPrice * 3600 / s + extra);
    }
    case TChartMode::SecondsPerUnit:
    case TChartMode::None:
        break;
    }
    return FormatChartSeconds(s);
}

int SegmentSeconds(const TChartInput& in, int segment) {
    const TPeriodDecision d = SegmentPeriod(in.zone, in.dayType, segment, in.cityWeekend, in.isdn);
    // CityPlus runs from 5:00 to 21:00 and never where CityWeekend made it Mondschein.
    // T-Online on a holiday gets no CityPlus units, just as the counter grants none.
    const bool cityPlusZone =
        in.zone == tzCity || (in.zone == tzTOnline && in.dayType != TChartDayType::Feiertag);
    // Segments 2 to 5 start at 5, 9, 12 and 18 o'clock, and segment 6 begins at 21:00. The test
    // comes before the table lookup because CityPlus replaces the unit found there.
    if (in.cityPlus && cityPlusZone && segment >= 2 && segment <= 5 && d.period != tpMondschein)
        return CityPlusUnitSeconds;
    return UnitSeconds[d.row][d.period];
}

TChartMarker Marker(const TChartInput& in) {
    constexpr int MinutesPerDay = 1440;
    TChartMarker marker;
    // Multiplying first keeps the integer division from losing the position: 12:30 on a width of
    // 480 is 750 * 480 / 1440 = 250.
    marker.x = (in.hour * 60 + in.minute) * in.width / MinutesPerDay;
    char text[16];
    std::snprintf(text, sizeof text, "%.2d:%.2d", in.hour, in.minute);
    // Late in the day the label would run off the right edge: put it left of the line.
    const int x = in.hour < 21 ? marker.x + 1 : marker.x - 1 - in.markerLabelWidth;
    // At 21:00 on a width of 480 the line is at 420, and a label 26 wide starts at 393, which
    // leaves one pixel between them.
    marker.label = {x, MarkerLabelY, text, TChartColour::Black, TChartColour::Yellow};
    return marker;
}

} // namespace

TPeriodDecision SegmentPeriod(TTariffZone zone, TChartDayType dayType, int segment,
                              bool cityWeekend, bool isdn) {
    // Guards the array access below; a segment out of range gets a default decision.
    if (segment < 0 || segment >= ChartSegmentCount)
        return {};
    // The start hour stands for the whole segment, so a tariff change inside a segment would not
    // show.
    return DecidePeriod(zone, RepresentativeDay(dayType), SegmentStartHours[segment], cityWeekend,
                        isdn);
}

std::string FormatChartPrice(double dm) {
    char buffer[32];
    // to_chars ignores the locale, so the separator is a point on every system and the loop below
    // can rely on it. It writes no terminating zero; the end comes from result.ptr.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, dm, std::chars_format::fixed, 2);
    std::string text(buffer, result.ptr);
    for (char& c : text) {
        if (c == '.')
            c = ',';
    }
    return text;
}

std::string FormatChartSeconds(int seconds) {
    char buffer[32];
    // The precision of 3 counts significant digits, not decimals: 240 stays "240", but 1000 would
    // become "1e+03". The cast is needed because only floating-point overloads take a precision.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(seconds),
                                      std::chars_format::general, 3);
    return std::string(buffer, result.ptr);
}

TChartDayType DayTypeForToday(const TDate& today, TChartDayType previous) {
    TChartDayType dayType = previous;
    if (IsHoliday(today))
        dayType = TChartDayType::Feiertag;
    // The weekend test runs last so that it overrides the holiday set above. Weekdays count from
    // Monday as 0, so 5 and 6 are the weekend.
    const TDateTime day = static_cast<double>(EncodeDate(today.year, today.month, today.day));
    // A holiday on a Saturday or Sunday shows the weekend tariff.
    if (DayOfWeek(day) >= 5)
        dayType = TChartDayType::Wochenende;
    return dayType;
}

TTariffChart ComputeTariffChart(const TChartInput& in) {
    TTariffChart chart;
    chart.width = in.width;
    chart.height = in.height;
    chart.marker = Marker(in);
    // Size and marker are already set, so a chart without bars still shows the time.
    if (in.mode == TChartMode::None || !IsValidZone(in.zone))
        return chart;

    const TModeColours colours = ColoursOf(in.mode);
    if (IsServiceZone(in.zone)) {
        chart.bars.push_back(ServiceBar(in, colours));
        return chart;
    }

    for (int k = 0; k < ChartSegmentCount; ++k) {
        const int s = SegmentSeconds(in, k);
        // On a width of 480 the first segment runs from 0 to 40, its bar to 38 and its text from
        // 20 - 12 = 8.
        const int x0 = ChartX(SegmentPositions[k], in.width);
        const int x1 = ChartX(SegmentPositions[k + 1], in.width);
        const int height = RoundedHeight(in.height * HeightFactor(in, s));
        TChartBar bar = MakeBar(x0, x1 - BarGap, height, in.height, x0 + (x1 - x0) / 2 - 12,
                                ValueText(in, s), colours);
        bar.seconds = s;
        chart.bars.push_back(std::move(bar));
    }
    return chart;
}

TDate RuleSetChartDay(const TDate& today, TChartDayType dayType) {
    if (dayType == TChartDayType::Feiertag)
        return TDate{today.year, 12, 25};
    std::int64_t day = EncodeDate(today.year, today.month, today.day);
    const auto wanted = [dayType](int weekday) {
        return dayType == TChartDayType::Wochenende ? weekday >= 5 : weekday < 5;
    };
    // Ends after five steps at most, from a Monday to the Saturday. Counting in day numbers
    // carries the search over the end of a month or year.
    while (!wanted(DayOfWeek(static_cast<TDateTime>(day))))
        ++day;
    return DecodeDate(static_cast<TDateTime>(day));
}

TTariffChart ComputeRuleSetChart(const TRuleSet& set, const TDate& day, const TChartInput& in) {
    constexpr int DayMinutes = 1440;
    TTariffChart chart;
    chart.width = in.width;
    chart.height = in.height;
    chart.marker = Marker(in);
    if (in.mode == TChartMode::None)
        return chart;
    struct TStretch {
        int from = 0;
        int to = 0;
        TRuleUnit unit;
    };
    std::vector<TStretch> stretches;
    const TDateTime midnight = static_cast<TDateTime>(EncodeDate(day.year, day.month, day.day));
    // Builds the stretches minute by minute: an equal unit extends the last one, a different price
    // or length opens the next. They adjoin without holes and cover the whole day, with the end
    // minute exclusive.
    for (int minute = 0; minute < DayMinutes; ++minute) {
        const TRuleUnit unit = RuleUnitAt(set, midnight + minute / 1440.0, 0);
        if (stretches.empty() || stretches.back().unit.price != unit.price ||
            stretches.back().unit.seconds != unit.seconds)
            stretches.push_back({minute, minute + 1, unit});
        else
            stretches.back().to = minute + 1;
    }
    // Seconds per unit, or the price a minute or an hour costs, in ten-thousandths.
    const auto value = [&in](const TRuleUnit& u) -> double {
        // A unit of 1200 for 90 seconds gives 800 a minute and 48000 an hour. The price modes need
        // a unit length other than 0.
        switch (in.mode) {
        case TChartMode::DmPerMinute:
            return static_cast<double>(u.price) * 60.0 / u.seconds;
        case TChartMode::DmPerHour:
            return static_cast<double>(u.price) * 3600.0 / u.seconds;
        case TChartMode::SecondsPerUnit:
        case TChartMode::None:
            break;
        }
        return u.seconds;
    };
    // The scale comes from the day itself, so the highest bar fills the chart. If every value is
    // 0, as on a day free of charge in a price mode, the heights stay 0 and nothing is divided by
    // 0.
    double highest = 0;
    for (const TStretch& s : stretches)
        highest = std::max(highest, value(s.unit));
    const TModeColours colours = ColoursOf(in.mode);
    for (const TStretch& s : stretches) {
        const int left = s.from * in.width / DayMinutes;
        // From 9:00 to 18:00 on a width of 480 the bar runs from 180 to 358. The one ending at
        // midnight has no gap, so that it reaches the right edge.
        const int right = s.to == DayMinutes ? in.width : s.to * in.width / DayMinutes - BarGap;
        const double v = value(s.unit);
        const int height = highest > 0 ? RoundedHeight(in.height * v / highest) : 0;
        const std::string text =
            in.mode == TChartMode::SecondsPerUnit
                ? FormatChartSeconds(s.unit.seconds)
                : FormatMoney(static_cast<TMoney>(std::llround(v)), set.currencyDigits);
        // A stretch of a few minutes can be narrower than the gap: 10:00 to 10:01 on a width of
        // 480 gives left 200 and right 198. Taking the larger makes the bar empty instead of
        // negative in width.
        TChartBar bar = MakeBar(left, std::max(left, right), height, in.height,
                                left + (right - left) / 2 - 12, text, colours);
        bar.seconds = s.unit.seconds;
        chart.bars.push_back(std::move(bar));
    }
    return chart;
}

} // namespace kostolux
