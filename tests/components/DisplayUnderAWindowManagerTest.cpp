// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's display under a real window manager (openbox), driven with real pointer
// and key events (xdotool): it keeps its place through the dialogs that change its style, saves
// the place the user sees, and Ctrl+Space opens its menu whatever has the focus in it.
#include "ComponentRig.h"
#include "OpenboxFixture.h"

#include <gtest/gtest.h>

namespace kostolux::test {
namespace {

bool Has(const std::vector<std::string>& items, const std::string& wanted) {
    return std::find(items.begin(), items.end(), wanted) != items.end();
}

// Away from the design place and from the corner, where a lost place would show.
constexpr int PlaceX = 500;
constexpr int PlaceY = 300;
constexpr const char* PlaceIni = "[Fenster]\r\nXPos=500\r\nYPos=300\r\n";

class DisplayUnderAWindowManager : public TOpenboxScreen {
protected:
    void StartProgram(const std::string& ini) {
        WriteBytes(program_.File("kostolux.INI"), ini);
        ASSERT_TRUE(program_.Start(screen_.DisplayName()));
        ASSERT_NE(program_.WaitForDisplay(*x_).value_or(NoWindow), NoWindow) << program_.Output();
        // Managed and framed: the window manager lists it and has told its frame.
        ASSERT_TRUE(WaitFor([&] {
            const TWindow display = Display();
            const auto stacking = x_->Stacking();
            return display != NoWindow &&
                   std::find(stacking.begin(), stacking.end(), display) != stacking.end() &&
                   x_->Items(display, "_NET_FRAME_EXTENTS").size() == 4;
        }));
    }

    // The display is created anew when its style changes: always the current one.
    TWindow Display() const { return program_.DisplayWindow(*x_).value_or(NoWindow); }
    std::optional<TRect> DisplayPlace() const {
        const TWindow display = Display();
        if (display == NoWindow || !x_->Viewable(display))
            return std::nullopt;
        return x_->Geometry(display);
    }

    // The program's popup menu on the screen, if one is open: a window of its own that the
    // window manager leaves alone, and no hint.
    TWindow OpenMenu() const {
        for (const TWindow w : x_->TopLevels())
            if (x_->Instance(w) == "kostolux" && x_->Viewable(w) && x_->OverrideRedirect(w) &&
                !Has(x_->AtomNames(w, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_TOOLTIP"))
                return w;
        return NoWindow;
    }

    // A click on a point of the display's panel, and the window manager has made it the
    // active window. (The display's own press, as at the start of a drag.)
    void Activate() {
        const auto at = DisplayPlace();
        ASSERT_TRUE(at);
        ASSERT_TRUE(Xdo(
            {"mousemove", std::to_string(at->x + 120), std::to_string(at->y + 40), "click", "1"}));
        ASSERT_TRUE(WaitFor([&] {
            const auto active = x_->Items(x_->Root(), "_NET_ACTIVE_WINDOW");
            return !active.empty() && active.front() == Display();
        })) << "the click did not activate the display";
    }

    // Right-click on a point of the active display's panel, then the item's key.
    void MenuItem(const std::string& key) {
        ASSERT_NO_FATAL_FAILURE(Activate());
        const auto at = DisplayPlace();
        ASSERT_TRUE(at);
        ASSERT_TRUE(Xdo(
            {"mousemove", std::to_string(at->x + 120), std::to_string(at->y + 40), "click", "3"}));
        ASSERT_TRUE(WaitFor([&] { return OpenMenu() != NoWindow; })) << "no menu";
        ASSERT_TRUE(Xdo({"key", key}));
        ASSERT_TRUE(WaitFor([&] { return OpenMenu() == NoWindow; }));
    }

    // The dialog of the program that is open, mapped and managed.
    TWindow WaitForDialog() const {
        TWindow found = NoWindow;
        WaitFor([&] {
            const auto stacking = x_->Stacking();
            for (const TWindow w : program_.Dialogs(*x_))
                if (std::find(stacking.begin(), stacking.end(), w) != stacking.end())
                    found = w;
            return found != NoWindow;
        });
        return found;
    }

    std::string Ini() const { return ReadBytes(program_.File("kostolux.INI")); }
};

struct TDialogCase {
    const char* what;
    const char* key;   // the menu item's key
    const char* title; // the dialog's title begins so
};

void PrintTo(const TDialogCase& c, std::ostream* out) {
    *out << c.what;
}

class DisplayPlaceThroughDialogs : public DisplayUnderAWindowManager,
                                   public ::testing::WithParamInterface<TDialogCase> {};

// Each dialog of the menu makes the display a normal window while it is open and an
// always-on-top one again after it; neither change may move it, nor what is saved of it.
TEST_P(DisplayPlaceThroughDialogs, StaysWhereItIsAndSavesThatPlace) {
    ASSERT_NO_FATAL_FAILURE(StartProgram(PlaceIni));
    const TRect place{PlaceX, PlaceY, 200, 49};
    ASSERT_EQ(DisplayPlace(), place);

    // Twice: the display made anew once is the one the second dialog starts from.
    for (int round = 0; round < 2; ++round) {
        ASSERT_NO_FATAL_FAILURE(MenuItem(GetParam().key));
        const TWindow dialog = WaitForDialog();
        ASSERT_NE(dialog, NoWindow) << "round " << round;
        EXPECT_EQ(x_->Name(dialog).rfind(GetParam().title, 0), 0u) << x_->Name(dialog);
        // Normal while the dialog is open, and in its place.
        EXPECT_TRUE(WaitFor([&] {
            return !Has(x_->AtomNames(Display(), "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE");
        }));
        EXPECT_EQ(DisplayPlace(), place) << "round " << round << ", dialog open";

        ASSERT_TRUE(Xdo({"key", "Escape"}));
        ASSERT_TRUE(WaitFor([&] { return program_.Dialogs(*x_).empty(); }));
        ASSERT_TRUE(WaitFor([&] {
            return Has(x_->AtomNames(Display(), "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE") &&
                   DisplayPlace().has_value();
        }));
        EXPECT_EQ(DisplayPlace(), place) << "round " << round << ", dialog closed";
    }

    ASSERT_TRUE(program_.Stop());
    const std::string ini = Ini();
    EXPECT_NE(ini.find("XPos=500\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("YPos=300\r\n"), std::string::npos) << ini;
}

INSTANTIATE_TEST_SUITE_P(Menu, DisplayPlaceThroughDialogs,
                         ::testing::Values(TDialogCase{"tariff_overview", "t", "Tarifübersicht"},
                                           TDialogCase{"options", "o", "Info/Optionen"},
                                           TDialogCase{"log_viewer", "l", "Logdatei anzeigen"},
                                           TDialogCase{"statistics", "i", "Statistik"}),
                         [](const auto& info) { return std::string(info.param.what); });

// A click on the display activates it, and its start/stop button takes the focus; Ctrl+Space
// is still the menu's key, at the display's top left plus 25, 40, and counts nothing.
TEST_F(DisplayUnderAWindowManager, CtrlSpaceOpensTheMenuWhateverHasTheFocusAndCountsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartProgram(PlaceIni));
    ASSERT_NO_FATAL_FAILURE(Activate());
    // Where the pointer rests it would show a hint, not the menu.
    ASSERT_TRUE(Xdo({"mousemove", "10", "10"}));

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Xdo({"key", "ctrl+space"}));
        TWindow menu = NoWindow;
        ASSERT_TRUE(WaitFor([&] { return (menu = OpenMenu()) != NoWindow; }))
            << "round " << round << ": no menu";
        const auto at = x_->Geometry(menu);
        ASSERT_TRUE(at);
        EXPECT_EQ(at->x, PlaceX + 25) << *at;
        EXPECT_EQ(at->y, PlaceY + 40) << *at;
        ASSERT_TRUE(Xdo({"key", "Escape"}));
        ASSERT_TRUE(WaitFor([&] { return OpenMenu() == NoWindow; }));
        EXPECT_FALSE(std::filesystem::exists(program_.File("kostolux.ERR")))
            << "round " << round << ": a count began";
    }

    ASSERT_TRUE(program_.Stop());
    // Nothing was counted: the log holds its header alone.
    EXPECT_EQ(Lines(program_.File("kostolux.LOG")).size(), 1u)
        << ReadBytes(program_.File("kostolux.LOG"));
}

} // namespace
} // namespace kostolux::test
