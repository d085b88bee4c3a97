// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FrmTarif.h"

#include "ui/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace kostolux {
namespace {

// These are compared pixel for pixel with the drawn chart. Red, Blue and Navy are the bar colours
// expected for seconds per unit, DM per minute and DM per hour; Yellow is the ground of the
// marker's label.
const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Navy(0, 0, 128);
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Yellow(255, 255, 0);

// An ordinary workday: a dialog that has not been shown before opens on day type 0 with it.
constexpr TDate Wednesday{1999, 12, 22};

// The wall clock the dialog reads for today and for the marker.
class TFixedClock final : public IClock {
public:
    explicit TFixedClock(TDateTime now) : now_(now) {}
    TDateTime Now() const override { return now_; }
    std::int64_t MonotonicMs() const override { return 0; }
    // Has no effect on a dialog already on the screen until the dialog reads the clock again, so
    // the tests call it before Open().
    void SetWallClock(TDateTime now) { now_ = now; }

private:
    TDateTime now_;
};

TDateTime At(const TDate& date, int hour, int minute) {
    return EncodeDateTime(date, {hour, minute, 0, 0});
}

class TariffOverviewTest : public ::testing::Test {
protected:
    // The four lambdas capture the fixture and read its fields at call time. A test can therefore
    // change menuZone or isdnLine after construction and still have the dialog pick the new value
    // up on the next Open().
    void SetUp() override {
        frm = std::make_unique<TFrmTarif>(clock, TTariffOverviewSources{
                                                     [this] { return menuZone; },
                                                     [this] { return menuCityWeekend; },
                                                     [this] { return menuCityPlus; },
                                                     [this] { return isdnLine; },
                                                 });
    }

    // Showing a window that is already visible does nothing in Qt. Hiding it first makes each call
    // a real opening, at which the dialog takes over the menu options and today's day type again.
    void Open() {
        frm->hide();
        frm->show();
    }

    // A missing or wrongly typed child is recorded as a failure with its name, but EXPECT does not
    // stop the test and null is still returned. Callers that must go on after that check the
    // pointer themselves.
    template <typename T> T* Find(const char* name) const {
        T* child = frm->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    TRadioGroup* Group(const char* name) const { return Find<TRadioGroup>(name); }
    QComboBox* Zone() const { return Find<QComboBox>("ChkZone"); }
    QCheckBox* CityPlus() const { return Find<QCheckBox>("ChkCityPlus"); }
    QCheckBox* CityWeekend() const { return Find<QCheckBox>("ChkCityWeekend"); }
    QWidget* PBox() const { return Find<QWidget>("PBox"); }

    // The enum values double as item indexes, so the order of the items in the dialog has to match
    // the order of the enums. Call it after Open(), which would otherwise replace the zone with
    // the one from the menu.
    void Select(TTariffZone zone, TChartDayType dayType, TChartMode mode) {
        Zone()->setCurrentIndex(zone);
        Group("RadTarif")->SetItemIndex(static_cast<int>(dayType));
        frm->SetItemIndex(static_cast<int>(mode));
    }

    // Renders the widget directly, so nothing has to be on a real screen. The tests use chart
    // coordinates as image coordinates, which holds as long as one widget unit is one pixel.
    QImage Chart() const { return PBox()->grab().toImage(); }
    // The dialog's own background, expected wherever neither a bar nor the marker is drawn.
    QColor Face() const { return PBox()->palette().color(QPalette::Window); }

    // Texts of the visible period labels, left to right.
    std::vector<std::string> PeriodLabels() const {
        // The result depends on where the labels stand and not on the order of the names below:
        // hidden ones are dropped, the rest are sorted by position and then read. A label with the
        // right text in the wrong place therefore fails the comparison.
        std::vector<QLabel*> shown;
        for (const char* name :
             {"LblMond", "LblNacht", "LblFrei", "LblVor", "LblNach", "LblFrei2", "LblMond2",
              "LblFreizeit1", "LblTag1", "LblTag2", "LblFreizeit2"}) {
            // isHidden() asks about the label itself, whereas isVisible() would also be false
            // whenever the dialog is not shown.
            QLabel* label = Find<QLabel>(name);
            if (label && !label->isHidden())
                shown.push_back(label);
        }
        // Sorting by the centre rather than the left edge keeps the order independent of how wide
        // the labels are.
        std::ranges::sort(shown, {}, [](QLabel* l) { return l->geometry().center().x(); });
        std::vector<std::string> texts;
        for (QLabel* label : shown)
            texts.push_back(label->text().toStdString());
        return texts;
    }

    // Late in the evening, so that the marker stands near the right edge of the chart and its
    // label goes to the left of the line.
    TFixedClock clock{At(Wednesday, 22, 30)};
    TTariffZone menuZone = tzCity;
    bool menuCityWeekend = false;
    bool menuCityPlus = false;
    bool isdnLine = false;
    // Declared last and so destroyed first: the dialog refers to the clock, and its lambdas to the
    // menu fields above, which must outlive it.
    std::unique_ptr<TFrmTarif> frm;
};

// Pixels of `colour` counted upwards from the bottom of column x.
int RunFromBottom(const QImage& image, int x, const QColor& colour) {
    int run = 0;
    for (int y = image.height() - 1; y >= 0 && image.pixelColor(x, y) == colour; --y)
        ++run;
    return run;
}

// One pixel of exactly this colour is enough, which suits text whose edges may be smoothed. The
// region is first clipped to the image, since label boxes may reach over its edge; one that lies
// wholly outside becomes empty and gives false.
bool RegionHas(const QImage& image, QRect region, const QColor& colour) {
    region = region.intersected(image.rect());
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

TEST_F(TariffOverviewTest, DialogHasItsControls) {
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Tarifübersicht"));
    EXPECT_EQ(frm->size(), QSize(527, 376));
    // An ASSERT, because the item texts below are looked up by index and mean nothing if the list
    // has another length.
    ASSERT_EQ(Zone()->count(), 11);
    EXPECT_EQ(Zone()->itemText(tzCity), QStringLiteral("City"));
    EXPECT_EQ(Zone()->itemText(tzService01901), QStringLiteral("01901x/2x/3x/5x"));
    EXPECT_EQ(Zone()->itemText(tzTOnline), QStringLiteral("01910x (T-Online)"));
    EXPECT_EQ(Group("RadTarif")->Item(2)->text(), QStringLiteral("Feiertagstarif"));
    EXPECT_EQ(Group("RadDarstellung")->Item(0)->text(), QStringLiteral("Sekunden/Einheit"));
    EXPECT_EQ(Group("RadDarstellung")->Item(2)->text(), QStringLiteral("DM/Stunde"));
    EXPECT_EQ(Group("RadAnschluss")->title(), QStringLiteral("Anschlußart"));
    EXPECT_EQ(Group("RadAnschluss")->Item(1)->text(), QStringLiteral("ISDN"));
    EXPECT_EQ(CityWeekend()->text(), QStringLiteral("CityWeekend-Tarif"));
    EXPECT_EQ(CityPlus()->text(), QStringLiteral("CityPlus-Tarif"));
    EXPECT_TRUE(Find<QPushButton>("BtnOK")->isDefault());

    // The paint box fills its bevel, both following the dialog's width.
    const QRect box = PBox()->geometry();
    const QRect bevel = Find<QFrame>("Bevel1")->geometry();
    // The right margin is four more than the left: 527 - left - width = left + 4. For the bevel
    // below the difference is five.
    EXPECT_EQ(box.width(), 527 - 2 * box.left() - 4);
    EXPECT_EQ(bevel.width(), 527 - 2 * bevel.left() - 5);
    EXPECT_EQ(box.height(), 194);
    EXPECT_TRUE(bevel.contains(box));

    const std::vector<std::pair<const char*, const char*>> hours = {
        {"LblStd00", "00:00"}, {"LblStd02", "02:00"}, {"LblStd05", "05:00"}, {"LblStd09", "09:00"},
        {"LblStd12", "12:00"}, {"LblStd18", "18:00"}, {"LblStd21", "21:00"}, {"LblStd24", "24:00"}};
    // Starts below zero so that the first hour label may stand at x = 0. From there each label
    // must lie strictly to the right of the one before.
    int previousX = -1;
    for (const auto& [name, text] : hours) {
        QLabel* label = Find<QLabel>(name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromLatin1(text));
        EXPECT_GT(label->x(), previousX) << name;
        // QRect::bottom() is the last row inside the box, so this accepts a label that begins on
        // that row or lower.
        EXPECT_GE(label->y(), box.bottom()) << name;
        previousX = label->x();
    }
}

// The first seven fields set up the clock, the menu, the line and the display kind; the last three
// say what the dialog must show after opening.
struct ShowCase final {
    const char* name;
    TDate today;
    TTariffZone menuZone;
    bool cityWeekend;
    bool cityPlus;
    bool isdn;
    // Index of the display kind: 0 seconds per unit, 1 DM per minute, 2 DM per hour, -1 none
    // chosen.
    int darstArt;
    // 0 workday, 1 weekend, 2 holiday. The weekend wins over a holiday: 25 December 1999 is a
    // Saturday and gives 1, while 24 December, a Friday, gives 2.
    int expectedTarif;
    // Differs from the menu's cityPlus where the display kind is not 0: the option is then neither
    // taken over nor enabled.
    bool expectedCityPlus;
    bool cityPlusEnabled;
};

// GoogleTest finds this by its name and argument type. Without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.name;
}

class FormShowTest : public TariffOverviewTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(FormShowTest, TakesOverMenuOptionsAndToday) {
    const ShowCase& c = GetParam();
    clock.SetWallClock(At(c.today, 10, 0));
    menuZone = c.menuZone;
    menuCityWeekend = c.cityWeekend;
    menuCityPlus = c.cityPlus;
    isdnLine = c.isdn;
    // Set before opening, because whether the CityPlus option is taken over depends on the display
    // kind at that moment.
    frm->SetItemIndex(c.darstArt);
    Open();

    EXPECT_EQ(Zone()->currentIndex(), c.menuZone);
    EXPECT_EQ(Group("RadTarif")->ItemIndex(), c.expectedTarif);
    EXPECT_EQ(CityWeekend()->isChecked(), c.cityWeekend);
    EXPECT_EQ(CityPlus()->isChecked(), c.expectedCityPlus);
    EXPECT_EQ(CityPlus()->isEnabled(), c.cityPlusEnabled);
    EXPECT_EQ(Group("RadAnschluss")->ItemIndex(), c.isdn ? 1 : 0);
    // Opening must leave the display kind alone, also when none is chosen.
    EXPECT_EQ(frm->ItemIndex(), c.darstArt);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Overview, FormShowTest, ::testing::Values(
    ShowCase{"Wednesday_Regional_Isdn", Wednesday, tzRegion50, true, true, true, 0, 0, true, true},
    ShowCase{"HolidayOnSaturday_Weekend", {1999, 12, 25}, tzCity, false, true, false, 0, 1, true, true},
    ShowCase{"HolidayOnFriday_Holiday", {1999, 12, 24}, tzTOnline, true, false, false, 0, 2, false, true},
    ShowCase{"PerMinute_CityPlusNotTakenOver", Wednesday, tzCity, false, true, false, 1, 0, false, false},
    ShowCase{"PerHour_CityPlusNotTakenOver", {1999, 11, 13}, tzService01805, false, true, true, 2, 1, false, false},
    ShowCase{"NoDisplayKind_CityPlusNotTakenOver", Wednesday, tzCity, false, true, false, -1, 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(TariffOverviewTest, AnOrdinaryDayKeepsThePreviousDayType) {
    clock.SetWallClock(At({1999, 12, 25}, 10, 0)); // Saturday
    Open();
    ASSERT_EQ(Group("RadTarif")->ItemIndex(), 1);
    // Neither the 1 that Saturday gave nor the 0 of a fresh dialog, so the last check can tell
    // keeping the choice from resetting it.
    Group("RadTarif")->SetItemIndex(2);
    clock.SetWallClock(At(Wednesday, 10, 0));
    Open();
    EXPECT_EQ(Group("RadTarif")->ItemIndex(), 2);
}

TEST_F(TariffOverviewTest, CityPlusOnlyWithSecondsPerUnit) {
    menuCityPlus = true;
    Open();
    ASSERT_TRUE(CityPlus()->isChecked());
    // Index 3 is the fourth segment, the morning from 09:00 to 12:00.
    EXPECT_EQ(frm->CurrentChart().bars.at(3).seconds, 90);

    // Leaving seconds per unit both clears and disables the box.
    frm->SetItemIndex(1);
    EXPECT_FALSE(CityPlus()->isChecked());
    EXPECT_FALSE(CityPlus()->isEnabled());

    // Going back enables the box again but does not restore the tick, although it was set before
    // and the menu option is still on.
    frm->SetItemIndex(0);
    EXPECT_TRUE(CityPlus()->isEnabled());
    EXPECT_FALSE(CityPlus()->isChecked());

    frm->SetItemIndex(2);
    EXPECT_FALSE(CityPlus()->isEnabled());
}

TEST_F(TariffOverviewTest, DisplayKindIndexForTheSettings) {
    // Visits the three kinds and "none" in mixed order and returns to 1 after -1, so that a value
    // left over from the step before would show.
    for (int index : {2, 0, 1, -1, 1}) {
        frm->SetItemIndex(index);
        EXPECT_EQ(frm->ItemIndex(), index);
    }
    EXPECT_EQ(frm->CurrentChart().bars.size(), ChartSegmentCount);
    frm->SetItemIndex(-1);
    // Without a display kind there is nothing to scale the bars by: the chart is empty, and
    // CityPlus is disabled as for the two price displays.
    EXPECT_TRUE(frm->CurrentChart().bars.empty());
    EXPECT_FALSE(CityPlus()->isEnabled());
    // Clicking an item after "none" selects it again.
    Group("RadDarstellung")->Item(2)->click();
    EXPECT_EQ(frm->ItemIndex(), 2);
    // The settings store maps hand-edited values first; anything beyond is held to the range.
    frm->SetItemIndex(7);
    // The valid range is -1 to 2: 7 becomes 2, and -5 below becomes -1.
    EXPECT_EQ(frm->ItemIndex(), 2);
    frm->SetItemIndex(-5);
    EXPECT_EQ(frm->ItemIndex(), -1);
}

TEST_F(TariffOverviewTest, ChartFollowsTheControls) {
    Open();
    Select(tzRegion200, TChartDayType::Werktag, TChartMode::DmPerHour);
    Group("RadAnschluss")->Item(1)->click();
    // The input is gathered from the controls, the paint box and the clock: zone, mode and line
    // type come from the clicks above, the size from the box, and 22:30 from the fixture's clock.
    const TChartInput in = frm->CurrentChartInput();
    EXPECT_EQ(in.zone, tzRegion200);
    EXPECT_EQ(in.mode, TChartMode::DmPerHour);
    EXPECT_TRUE(in.isdn);
    EXPECT_EQ(in.width, PBox()->width());
    EXPECT_EQ(in.height, 194);
    EXPECT_EQ(in.hour, 22);
    EXPECT_EQ(in.minute, 30);
    // At 0,12 DM a unit this is 90 units an hour, one every 40 seconds. The text uses a decimal
    // comma.
    EXPECT_EQ(frm->CurrentChart().bars.at(3).label.text, "10,80");

    // Open() took over the menu's false, so this click ticks the box.
    CityWeekend()->click();
    Select(tzCity, TChartDayType::Wochenende, TChartMode::SecondsPerUnit);
    for (const TChartBar& bar : frm->CurrentChart().bars)
        EXPECT_EQ(bar.seconds, 240);
}

struct LabelCase final {
    TTariffZone zone;
    std::vector<std::string> texts;
};

// Names the case in test listings (ctest -R).
std::ostream& operator<<(std::ostream& out, const LabelCase& c) {
    // The cast prints the zone as a number, whatever the enum's underlying type.
    return out << "zone " << static_cast<int>(c.zone);
}

class PeriodLabelTest : public TariffOverviewTest,
                        public ::testing::WithParamInterface<LabelCase> {};

// The zone is changed after opening, so the labels have to follow the combo box itself and not
// just the opening of the dialog.
TEST_P(PeriodLabelTest, RegionalAndDeutschlandShowTheirOwnPeriods) {
    Open();
    Zone()->setCurrentIndex(GetParam().zone);
    EXPECT_EQ(PeriodLabels(), GetParam().texts);
}

// Expected for City and equally for the online and service zones in the cases below. The seven
// texts belong to the stretches between the eight hour marks from 00:00 to 24:00.
const std::vector<std::string> CityPeriods = {"Mondschein", "Nacht",    "Freizeit",  "Vormittag",
                                              "Nachmittag", "Freizeit", "Mondschein"};
// Regional zones have no "Mondschein", and both halves of the day are called "Tag"; "Nacht" keeps
// its place from 02:00 to 05:00.
const std::vector<std::string> DayPeriods = {"Freizeit", "Nacht",    "Freizeit", "Tag",
                                             "Tag",      "Freizeit", "Freizeit"};

INSTANTIATE_TEST_SUITE_P(Overview, PeriodLabelTest,
                         ::testing::Values(LabelCase{tzRegion50, DayPeriods},
                                           LabelCase{tzRegion200, DayPeriods},
                                           LabelCase{tzCity, CityPeriods},
                                           LabelCase{tzTOnline, CityPeriods},
                                           LabelCase{tzService01805, CityPeriods}));

// The dialog already opens on City, so without the step over a regional zone the check would pass
// with labels that never change.
TEST_F(TariffOverviewTest, LabelsSwitchBackWhenLeavingRegional) {
    Open();
    Zone()->setCurrentIndex(tzRegion50);
    Zone()->setCurrentIndex(tzCity);
    EXPECT_EQ(PeriodLabels(), CityPeriods);
}

// ---------------------------------------------------------------------------------------
// The rendered image.

struct ImageCase final {
    const char* name;
    TTariffZone zone;
    TChartDayType dayType;
    TChartMode mode;
    QColor bar;
    QColor text;
    // Expected bar heights in pixel rows, left to right, in a chart 194 high. The 73 of the City
    // workday agrees with a 90-second unit on a scale where 240 seconds fill the chart: 194 * 90 /
    // 240 = 72.75.
    std::array<int, ChartSegmentCount> heights;
};

void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.name;
}

class ChartImageTest : public TariffOverviewTest,
                       public ::testing::WithParamInterface<ImageCase> {};

TEST_P(ChartImageTest, BarsHaveTheirHeightColourAndText) {
    const ImageCase& c = GetParam();
    Open();
    Select(c.zone, c.dayType, c.mode);
    const QImage image = Chart();
    // Taken with the same controls as the image, so its coordinates tell where in the image to
    // look.
    const TTariffChart chart = frm->CurrentChart();
    ASSERT_EQ(chart.bars.size(), ChartSegmentCount);
    for (int k = 0; k < ChartSegmentCount; ++k) {
        // Adds the segment's number to failure messages, which the checks in the loop would
        // otherwise not show.
        SCOPED_TRACE(k);
        const TChartBar& bar = chart.bars[k];
        // Clear of the value text and of the marker's label at 22:30.
        const int x = bar.right - 1;
        // Compares with the case's number and not with the chart's own height, so that an error in
        // the calculation cannot confirm itself.
        EXPECT_EQ(RunFromBottom(image, x, c.bar), c.heights[k]);
        // A bar that fills the chart has no pixel above it: the row would be 194 - 194 - 1 = -1.
        // For a height of 73 the pixel looked at is in row 120.
        if (c.heights[k] < image.height()) {
            EXPECT_EQ(image.pixelColor(x, image.height() - c.heights[k] - 1), Face());
        }
        // The gap after each bar.
        if (bar.right < image.width()) {
            // bar.right is the first column after the bar, which is why the bar itself was
            // measured at right - 1.
            EXPECT_EQ(image.pixelColor(bar.right, image.height() - 1), Face());
        } else {
            EXPECT_EQ(k, ChartSegmentCount - 1); // only the last bar reaches the edge
        }
        const QRect textBox(bar.label.x, bar.label.y, 20, 10);
        // Such a bar is too low for its text, which then stands above it on the dialog's colour
        // and is black whatever the case's text colour is.
        const bool lifted = c.heights[k] < ShortBarHeight;
        EXPECT_TRUE(RegionHas(image, textBox, lifted ? Black : c.text));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Overview, ChartImageTest, ::testing::Values(
    ImageCase{"CityWorkdaySeconds", tzCity, TChartDayType::Werktag, TChartMode::SecondsPerUnit, Red, Black, {194, 194, 121, 73, 73, 121, 194}},
    ImageCase{"CityWeekendSeconds", tzCity, TChartDayType::Wochenende, TChartMode::SecondsPerUnit, Red, Black, {194, 194, 121, 121, 121, 121, 194}},
    ImageCase{"CityWorkdayMinute", tzCity, TChartDayType::Werktag, TChartMode::DmPerMinute, Blue, White, {11, 11, 17, 28, 28, 17, 11}},
    ImageCase{"RegionalWorkdayHour", tzRegion50, TChartDayType::Werktag, TChartMode::DmPerHour, Navy, White, {35, 18, 35, 70, 70, 35, 35}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(TariffOverviewTest, ShortBarCarriesItsTextAboveOnTheDialogColour) {
    Open();
    Select(tzService01802, TChartDayType::Werktag, TChartMode::DmPerMinute);
    const QImage image = Chart();
    // One bar over the whole width, a thirtieth of the height.
    EXPECT_EQ(RunFromBottom(image, 1, Blue), 6);
    // The same height in the last column as near the first: no gap divides the bar. The chart's
    // 194 rows divided by 30 give 6.47, drawn as 6.
    EXPECT_EQ(RunFromBottom(image, image.width() - 1, Blue), 6);
    const TChartText label = frm->CurrentChart().bars.at(0).label;
    EXPECT_EQ(label.text, "0,12 (Zeit unbegrenzt)");
    const QRect textBox(label.x, label.y, 60, 12);
    // Black on the dialog's colour, with no blue and no white, shows that the text box does not
    // touch the bar and that the white used inside blue bars is not used here.
    EXPECT_TRUE(RegionHas(image, textBox, Black));
    EXPECT_TRUE(RegionHas(image, textBox, Face()));
    EXPECT_FALSE(RegionHas(image, textBox, Blue));
    EXPECT_FALSE(RegionHas(image, textBox, White));
}

TEST_F(TariffOverviewTest, UnlimitedServiceFillsTheChartWithSeconds) {
    Open();
    Select(tzService01802, TChartDayType::Werktag, TChartMode::SecondsPerUnit);
    const QImage image = Chart();
    // An unlimited unit has no length to scale, so the bar takes the full height. Column 1 is far
    // from the marker at 22:30.
    EXPECT_EQ(RunFromBottom(image, 1, Red), 194);
    EXPECT_EQ(frm->CurrentChart().bars.at(0).label.text, "unbegrenzt");
    EXPECT_TRUE(RegionHas(image, QRect(ServiceTextX, 0, 40, 12), Black));
}

TEST_F(TariffOverviewTest, MarkerAtHalfPastTenWithItsLabelOnTheLeft) {
    Open();
    Select(tzCity, TChartDayType::Werktag, TChartMode::SecondsPerUnit);
    const QImage image = Chart();
    // Minutes since midnight scaled to the width, rounded down. In a chart 480 wide, 1350 * 480 /
    // 1440 would give column 450.
    const int x = (22 * 60 + 30) * image.width() / 1440;
    ASSERT_EQ(frm->CurrentChart().marker.x, x);
    for (int y = 0; y < image.height(); ++y)
        ASSERT_EQ(image.pixelColor(x, y), Black) << y;
    // Black on yellow just left of the line, the red bar right of it untouched.
    const QRect left(x - 40, MarkerLabelY, 39, 10);
    const QRect right(x + 1, MarkerLabelY, 39, 10);
    EXPECT_TRUE(RegionHas(image, left, Yellow));
    EXPECT_TRUE(RegionHas(image, left, Black));
    EXPECT_FALSE(RegionHas(image, right, Yellow));
    // At this hour the bar is as high as the chart, so the pixel beside the line is red even near
    // the top.
    EXPECT_EQ(image.pixelColor(x + 1, MarkerLabelY + 2), Red);
}

TEST_F(TariffOverviewTest, MarkerLabelStandsRightOfTheLineBeforeNine) {
    clock.SetWallClock(At(Wednesday, 9, 5));
    Open();
    const QImage image = Chart();
    // 545 minutes after midnight; a chart 480 wide would have the line in column 181.
    const int x = (9 * 60 + 5) * image.width() / 1440;
    EXPECT_EQ(image.pixelColor(x, 0), Black);
    EXPECT_EQ(image.pixelColor(x, image.height() - 1), Black);
    // The two regions mirror those of the test for 22:30: the label is now expected to the right
    // of the line and nothing yellow to the left.
    EXPECT_TRUE(RegionHas(image, QRect(x + 1, MarkerLabelY, 39, 10), Yellow));
    EXPECT_FALSE(RegionHas(image, QRect(x - 40, MarkerLabelY, 39, 10), Yellow));
    EXPECT_EQ(frm->CurrentChart().marker.label.text, "09:05");
}

TEST_F(TariffOverviewTest, OkAndEscapeClose) {
    Open();
    Find<QPushButton>("BtnOK")->click();
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(frm->result(), QDialog::Accepted);
    Open();
    // QDialog calls reject() for the Escape key, so this takes the same way without a key event.
    frm->reject();
    EXPECT_FALSE(frm->isVisible());
}

TEST_F(TariffOverviewTest, OffersTheRuleSetsBehindTheZonesAndDrawsTheirDay) {
    clock.SetWallClock(At({2026, 12, 21}, 10, 0)); // a Monday
    // Captured by reference below, so clearing it later in the test changes what the dialog is
    // told at its next opening.
    std::vector<std::string> files = {"Test.rst"};
    int loads = 0;
    frm->SetRuleSetSources([&files] { return files; },
                           [&loads](const std::string& file) -> std::shared_ptr<const TRuleSet> {
                               // Counts how often a rule set is really read, for the check further
                               // down.
                               ++loads;
                               EXPECT_EQ(file, "Test.rst");
                               TRuleSetReading r = ReadRuleSet(
                                   "name=T\ndefault=(0.05,60)\n"
                                   "on (monday..friday) between (9:00..17:59) use (0.1,30)\n");
                               return std::make_shared<const TRuleSet>(*r.ruleSet);
                           });
    Open();
    // Rule sets follow the fixed zones, so the first one has the index TariffZoneCount.
    ASSERT_EQ(Zone()->count(), TariffZoneCount + 1);
    EXPECT_EQ(Zone()->itemText(TariffZoneCount), QStringLiteral("Regelsatz Test"));
    // The value lies beyond the named zones. Select() uses it merely as an index of the combo box.
    Select(static_cast<TTariffZone>(TariffZoneCount), TChartDayType::Werktag,
           TChartMode::SecondsPerUnit);
    const TTariffChart chart = frm->CurrentChart();
    // The rule for weekdays from 9:00 to 17:59 splits the day in three: the default before it, 30
    // seconds in the middle, the default after it.
    ASSERT_EQ(chart.bars.size(), 3u);
    EXPECT_EQ(chart.bars[1].seconds, 30);
    // The named periods belong to the fixed zones and do not fit the borders of a rule set, so
    // they are hidden.
    EXPECT_TRUE(PeriodLabels().empty());
    // Opening, selecting and asking for the chart make do with a single load.
    EXPECT_EQ(loads, 1);
    // Saturday: the default all day.
    Group("RadTarif")->SetItemIndex(static_cast<int>(TChartDayType::Wochenende));
    EXPECT_EQ(frm->CurrentChart().bars.size(), 1u);

    files.clear(); // gone when the overview next opens
    Open();
    // Opening rebuilds the list: the entry that was selected is gone, and a fixed zone with its
    // period labels has taken its place.
    EXPECT_EQ(Zone()->count(), TariffZoneCount);
    EXPECT_FALSE(PeriodLabels().empty());
}

} // namespace
} // namespace kostolux
