// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ControlSettings.h"

#include "FakeControls.h"

#include <gtest/gtest.h>

namespace kostolux {
namespace {

using test::TFakeControls;

// Checks that the counter settings are read straight from the window's controls. A test fills
// TFakeControls, builds TControlCounterSettings on the same object and compares the getters with
// what was put in. Controls changed after the settings were built must show too, so their state
// cannot be copied once at construction.
TEST(ControlSettingsTest, ZoneIsTheCheckedItem) {
    TFakeControls controls;
    TControlCounterSettings settings(controls);
    // The loop does not uncheck the item of the round before, so it relies on one checked zone
    // item clearing the others. That is also why unchecking a single item afterwards leaves none,
    // with tzCity as the answer.
    for (int zone = 0; zone < TariffZoneCount; ++zone) {
        controls.SetChecked(ZoneItems[zone], true);
        EXPECT_EQ(settings.CheckedZone(), zone);
    }
    controls.SetChecked(TCtl::MnuTOnline, false);
    EXPECT_EQ(settings.CheckedZone(), tzCity) << "none checked";
}

TEST(ControlSettingsTest, SignalsPairEachKindWithItsFile) {
    TFakeControls controls;
    const std::pair<TCtl, TCtl> rows[] = {{TCtl::CbxSound1, TCtl::EdtSound},
                                          {TCtl::CbxSound2, TCtl::EdtSound2},
                                          {TCtl::CbxSound3, TCtl::EdtSound3},
                                          {TCtl::CbxSound4, TCtl::EdtSound4},
                                          {TCtl::CbxSound5, TCtl::EdtSound5}};
    // Signals count from 1, rows from 0. The kinds come out as 1, 2, 0, 1, 2, and the file names
    // all differ, so a mixed-up file control shows at once.
    for (int n = 1; n <= 5; ++n) {
        controls.SetItemIndex(rows[n - 1].first, n % 3);
        controls.SetText(rows[n - 1].second, "signal" + std::to_string(n) + ".wav");
    }
    TControlCounterSettings settings(controls);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(settings.Signal(n).kind, n % 3) << n;
        EXPECT_EQ(settings.Signal(n).file, "signal" + std::to_string(n) + ".wav") << n;
    }
    // 0 and 6 lie just outside 1 to 5 and must give an empty signal.
    EXPECT_EQ(settings.Signal(0).kind, skNone);
    EXPECT_EQ(settings.Signal(6).file, "");
}

TEST(ControlSettingsTest, OptionsComeFromTheirControls) {
    TFakeControls controls;
    TControlCounterSettings settings(controls);
    EXPECT_FALSE(settings.Isdn());
    controls.SetChecked(TCtl::RadISDN, true);
    controls.SetChecked(TCtl::RadTitleLong, true);
    controls.SetChecked(TCtl::ChkWindowDisplay, true);
    controls.SetChecked(TCtl::ChkAutomatik, true);
    controls.SetChecked(TCtl::ChkBeenden, true);
    controls.SetChecked(TCtl::MnuBuendelung, true);
    controls.SetChecked(TCtl::MnuCityWeekend, true);
    controls.SetText(TCtl::EdtCPEinheiten, "400");
    controls.SetText(TCtl::EdtSoundTime, "05,00");
    controls.SetText(TCtl::EdtSoundDM, "01:00:00");
    // This one goes the other way: the setter has to reach the menu item, which is checked below
    // on the control itself.
    settings.SetCityPlus(true);
    EXPECT_TRUE(settings.Isdn());
    EXPECT_TRUE(settings.TitleFormatLong());
    EXPECT_TRUE(settings.TitleBarDisplay());
    EXPECT_TRUE(settings.Monitoring());
    EXPECT_TRUE(settings.CloseAfterEnd());
    EXPECT_TRUE(settings.Bundling());
    EXPECT_TRUE(settings.CityWeekend());
    EXPECT_TRUE(controls.Checked(TCtl::MnuCityPlus));
    EXPECT_TRUE(settings.CityPlus());
    // Nothing above sets this text; 15 is there from the start.
    EXPECT_EQ(settings.WarnTimeText(), "15");
    EXPECT_EQ(settings.CityPlusAllowanceText(), "400");
    EXPECT_EQ(settings.AmountThresholdText(), "05,00");
    EXPECT_EQ(settings.OnlineTimeThresholdText(), "01:00:00");
}

} // namespace
} // namespace kostolux
