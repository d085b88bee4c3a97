// SPDX-License-Identifier: GPL-3.0-or-later
// The real program under a real window manager (openbox): where it places the display, how it
// stacks the display and the boxes, which decorations the dialogs get and what the title bar's
// close does. Seen from outside with Xlib, driven with real pointer and key events (xdotool).
#include "ComponentRig.h"
#include "OpenboxFixture.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <regex>

namespace kostolux::test {
namespace {

bool Has(const std::vector<std::string>& items, const std::string& wanted) {
    return std::find(items.begin(), items.end(), wanted) != items.end();
}

// The display's default place, as the pointer reaches it: the start/stop button at its top
// left, a point of the panel for the menu.
constexpr const char* StartStopX = "352";
constexpr const char* StartStopY = "354";

class UnderAWindowManager : public TOpenboxScreen {
protected:
    void StartProgram(const std::string& ini = "") {
        if (!ini.empty())
            WriteBytes(program_.File("kostolux.INI"), ini);
        ASSERT_TRUE(program_.Start(screen_.DisplayName()));
        display_ = program_.WaitForDisplay(*x_).value_or(NoWindow);
        ASSERT_NE(display_, NoWindow) << program_.Output();
        // Managed: the window manager lists it.
        ASSERT_TRUE(WaitFor([&] { return StackIndex(display_) >= 0; }));
    }

    // Right-click on the display, then, once the menu is up, the keys of the menu items. The
    // program takes the keys in the order they come, submenus opened by one of them included.
    void Menu(const std::vector<std::string>& keys) {
        const auto at = x_->Geometry(display_);
        ASSERT_TRUE(at);
        ASSERT_TRUE(Xdo(
            {"mousemove", std::to_string(at->x + 120), std::to_string(at->y + 40), "click", "3"}));
        ASSERT_TRUE(WaitFor([&] { return MenuOpen(); })) << "no popup menu";
        for (const std::string& key : keys)
            ASSERT_TRUE(Xdo({"key", key}));
    }

    bool MenuOpen() const {
        for (const TWindow w : x_->TopLevels())
            if (x_->Instance(w) == "kostolux" && x_->OverrideRedirect(w) && x_->Viewable(w))
                return true;
        return false;
    }

    void ClickStartStop() { ASSERT_TRUE(Xdo({"mousemove", StartStopX, StartStopY, "click", "1"})); }

    // Position in the window manager's stacking order, bottom 0; -1 when not listed.
    int StackIndex(TWindow window) const {
        const auto stacking = x_->Stacking();
        const auto found = std::find(stacking.begin(), stacking.end(), window);
        return found == stacking.end() ? -1 : static_cast<int>(found - stacking.begin());
    }

    // Waits for one dialog or box of the program titled so, mapped, managed and given the
    // keyboard by the window manager: keys typed before then would reach the display, which
    // the box blocks.
    TWindow WaitForDialog(const std::string& title) {
        TWindow found = NoWindow;
        WaitFor([&] {
            for (const TWindow w : program_.Dialogs(*x_))
                if (x_->Name(w) == title && StackIndex(w) >= 0 &&
                    x_->Items(x_->Root(), "_NET_ACTIVE_WINDOW") == std::vector<unsigned long>{w})
                    found = w;
            return found != NoWindow;
        });
        return found;
    }

    // The display is created anew when its style changes; this finds the current one.
    TWindow CurrentDisplay() {
        display_ = program_.DisplayWindow(*x_).value_or(NoWindow);
        return display_;
    }

    // The display is a window of the top layer, as the window manager keeps it.
    void ExpectInFrontOfTheDisplay(TWindow box) {
        EXPECT_GT(StackIndex(box), StackIndex(display_))
            << "stacking: box " << StackIndex(box) << ", display " << StackIndex(display_);
    }

    TWindow display_ = NoWindow;
};

TEST_F(UnderAWindowManager, TheClosingQuestionDuringACountComesUpInFrontOfTheDisplay) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ClickStartStop();
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(program_.File("kostolux.ERR")); }));
    ASSERT_NO_FATAL_FAILURE(Menu({"b"}));
    const TWindow question = WaitForDialog(ProgramTitle);
    ASSERT_NE(question, NoWindow);
    // A box of no window would open behind the always-on-top display.
    ExpectInFrontOfTheDisplay(question);
    EXPECT_EQ(x_->Items(question, "WM_TRANSIENT_FOR"), std::vector<unsigned long>{display_});
    // "Ja" is the default button: the program ends and completes the count's line.
    ASSERT_TRUE(Xdo({"key", "Return"}));
    EXPECT_TRUE(program_.Process().WaitForExit(10s));
    const auto log = Lines(program_.File("kostolux.LOG"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(std::regex_search(log[1], std::regex(R"( C [M$FVN] +1 +0,12$)"))) << log[1];
}

TEST_F(UnderAWindowManager, TheCrashNoticeOfALogChosenInTheMenuComesUpInFrontOfTheDisplay) {
    // A second log whose count was cut off by a crash; choosing it repairs it.
    WriteBytes(program_.File("aaa.LOG"),
               "WT: Datum:     Login:   Logout:  Dauer:   Z T TE: DM:    Verbindung:\r\n");
    WriteBytes(program_.File("aaa.ERR"), "22:01:13 00:00:00 C M   1   0,12\r\n");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // "Logdateiverwaltung", past "OnlineBilanzo starten" and "Neue Logdatei erstellen..."
    // to the first log, "aaa".
    ASSERT_NO_FATAL_FAILURE(Menu({"v", "Down", "Down", "Return"}));
    const TWindow notice = WaitForDialog(ProgramTitle);
    ASSERT_NE(notice, NoWindow);
    ExpectInFrontOfTheDisplay(notice);
    ASSERT_TRUE(Xdo({"key", "Return"}));
    EXPECT_TRUE(WaitFor([&] { return !std::filesystem::exists(program_.File("aaa.ERR")); }));
    EXPECT_EQ(Lines(program_.File("aaa.LOG")).back(), "22:01:13 00:00:00 C M   1   0,12");
}

TEST_F(UnderAWindowManager, TheNamePromptIsCentredWithoutButtonsAndItsCloseBoxIsNoAnswer) {
    ASSERT_NO_FATAL_FAILURE(StartProgram("[Konfiguration]\r\nNameManuell=1\r\n"));
    ClickStartStop();
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(program_.File("kostolux.ERR")); }));
    ClickStartStop();
    const TWindow prompt = WaitForDialog("Verbindungsname");
    ASSERT_NE(prompt, NoWindow);
    ExpectInFrontOfTheDisplay(prompt);

    // Centred on the 1024 x 768 screen; the window manager's title bar sits above it.
    const auto at = x_->Geometry(prompt);
    ASSERT_TRUE(at);
    const auto frame = x_->Items(prompt, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_LE(std::abs(at->x + at->width / 2 - 512), 1) << *at;
    EXPECT_LE(std::abs(at->y + at->height / 2 - 384), static_cast<int>(frame[2])) << *at;

    // Motif hints: functions (1) and decorations (2) given; moving (4) the only function;
    // border (2) and title (8) the only decorations: no menu, minimise, maximise or close.
    const auto motif = x_->Items(prompt, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3u);
    EXPECT_EQ(motif[0] & 3u, 3u);
    EXPECT_EQ(motif[1], 4u);
    EXPECT_EQ(motif[2], 10u);
    // Openbox offers neither maximising nor resizing; its close box it keeps regardless.
    const auto actions = x_->AtomNames(prompt, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_FALSE(Has(actions, "_NET_WM_ACTION_MAXIMIZE_HORZ")) << ::testing::PrintToString(actions);
    EXPECT_FALSE(Has(actions, "_NET_WM_ACTION_RESIZE")) << ::testing::PrintToString(actions);

    // A name typed, then the window manager's close: the prompt stays and the count's line
    // is not completed.
    ASSERT_TRUE(Xdo({"type", "--delay", "20", "Nachbar"}));
    x_->RequestClose(prompt);
    std::this_thread::sleep_for(1000ms);
    EXPECT_TRUE(x_->Viewable(prompt));
    EXPECT_TRUE(std::filesystem::exists(program_.File("kostolux.ERR")));
    // OK logs the line with the name typed.
    ASSERT_TRUE(Xdo({"key", "Return"}));
    ASSERT_TRUE(WaitFor([&] { return !std::filesystem::exists(program_.File("kostolux.ERR")); }));
    const auto log = Lines(program_.File("kostolux.LOG"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(std::regex_search(log[1], std::regex(R"( C [M$FVN] +1 +0,12 Nachbar$)"))) << log[1];
}

TEST_F(UnderAWindowManager, TheDisplayStandsAtItsPlaceStaysOnTopAndMovesWhenDragged) {
    if (FindExecutable("xmessage").empty())
        GTEST_SKIP() << "needs xmessage (Debian package x11-utils)";
    ASSERT_NO_FATAL_FAILURE(StartProgram("[Fenster]\r\nXPos=40\r\nYPos=600\r\n"));
    EXPECT_EQ(x_->Geometry(display_), (TRect{40, 600, 200, 49}));
    EXPECT_TRUE(Has(x_->AtomNames(display_, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"));

    // Another program's window opened over the display and activated stays below it.
    TChildProcess other;
    ASSERT_TRUE(other.Start({"xmessage", "-geometry", "300x200+10+500", "Post"},
                            {{"DISPLAY", screen_.DisplayName()}}));
    TWindow post = NoWindow;
    ASSERT_TRUE(WaitFor([&] {
        for (const TWindow w : x_->Stacking())
            if (x_->ClassName(w) == "Xmessage")
                post = w;
        return post != NoWindow;
    }));
    ASSERT_TRUE(Xdo({"windowactivate", "--sync", std::to_string(post)}));
    EXPECT_GT(StackIndex(display_), StackIndex(post));

    // Drag with the left button from a point of the panel, in steps as a hand moves.
    ASSERT_TRUE(Xdo({"mousemove", "150", "640", "mousedown", "1"}));
    for (const auto& [px, py] : {std::pair{180, 600}, {220, 540}, {250, 500}}) {
        ASSERT_TRUE(Xdo({"mousemove", std::to_string(px), std::to_string(py)}));
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(Xdo({"mouseup", "1"}));
    EXPECT_TRUE(WaitFor([&] {
        return x_->Geometry(display_) == TRect{140, 460, 200, 49};
    })) << ::testing::PrintToString(x_->Geometry(display_));
    EXPECT_GT(StackIndex(display_), StackIndex(post));
    // The place is kept for the next start.
    ASSERT_TRUE(program_.Stop());
    const std::string ini = ReadBytes(program_.File("kostolux.INI"));
    EXPECT_NE(ini.find("XPos=140\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("YPos=460\r\n"), std::string::npos) << ini;
}

// The window manager's frame around a window: its client rectangle and _NET_FRAME_EXTENTS
// (left, right, top, bottom), once the window manager has set them.
std::optional<TRect> Framed(const TX11& x, TWindow window) {
    std::vector<unsigned long> extents;
    WaitFor([&] {
        extents = x.Items(window, "_NET_FRAME_EXTENTS");
        return extents.size() == 4;
    });
    const auto client = x.Geometry(window);
    if (!client || extents.size() != 4)
        return std::nullopt;
    const int left = static_cast<int>(extents[0]), right = static_cast<int>(extents[1]);
    const int top = static_cast<int>(extents[2]), bottom = static_cast<int>(extents[3]);
    return TRect{client->x - left, client->y - top, client->width + left + right,
                 client->height + top + bottom};
}

bool Overlap(const TRect& a, const TRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

struct TDisplayPlace {
    const char* what;
    int x;
    int y;
};

class BoxesUnderAWindowManager : public UnderAWindowManager,
                                 public ::testing::WithParamInterface<TDisplayPlace> {};

// The question of "Beenden" during a count, the display anywhere on the 1024 x 768 screen: the
// box and its frame stay clear of the display, whose figures go on running, and on the screen.
TEST_P(BoxesUnderAWindowManager, TheClosingQuestionLeavesTheDisplayUncovered) {
    ASSERT_NO_FATAL_FAILURE(StartProgram("[Fenster]\r\nXPos=" + std::to_string(GetParam().x) +
                                         "\r\nYPos=" + std::to_string(GetParam().y) + "\r\n"));
    // Borderless: the display's window is all there is of it.
    const auto display = x_->Geometry(display_);
    ASSERT_TRUE(display);
    ASSERT_TRUE(Xdo({"mousemove", std::to_string(display->x + 12), std::to_string(display->y + 14),
                     "click", "1"}));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(program_.File("kostolux.ERR")); }));
    ASSERT_NO_FATAL_FAILURE(Menu({"b"}));
    const TWindow question = WaitForDialog(ProgramTitle);
    ASSERT_NE(question, NoWindow);
    // The window manager places a mapped dialog its own way first and tells its frame after:
    // the box counts once it has settled clear of the display and holds still there.
    std::optional<TRect> box;
    int still = 0;
    WaitFor([&] {
        const auto now = Framed(*x_, question);
        const bool same = now && box && now->x == box->x && now->y == box->y &&
                          now->width == box->width && now->height == box->height;
        still = same && !Overlap(*now, *display) ? still + 1 : 0;
        box = now;
        return still >= 5;
    });
    ASSERT_TRUE(box);
    EXPECT_FALSE(Overlap(*box, *display)) << "box " << *box << ", display " << *display << "\n"
                                          << program_.Output();
    EXPECT_TRUE(box->x >= 0 && box->y >= 0 && box->x + box->width <= 1024 &&
                box->y + box->height <= 768)
        << *box;
    ExpectInFrontOfTheDisplay(question);
    // "Nein": the count goes on.
    ASSERT_TRUE(Xdo({"key", "n"}));
    EXPECT_TRUE(WaitFor([&] { return program_.Dialogs(*x_).empty(); }));
    EXPECT_TRUE(std::filesystem::exists(program_.File("kostolux.ERR")));
}

INSTANTIATE_TEST_SUITE_P(Places, BoxesUnderAWindowManager,
                         ::testing::Values(TDisplayPlace{"top_left", 0, 0},
                                           TDisplayPlace{"middle", 412, 360},
                                           TDisplayPlace{"bottom_right", 824, 719},
                                           TDisplayPlace{"right_edge_middle", 824, 360}),
                         [](const auto& info) { return std::string(info.param.what); });

struct TOptionsCase {
    const char* what;
    const char* closingKey;
    bool onTopAfter;
};

class OptionsUnderAWindowManager : public UnderAWindowManager,
                                   public ::testing::WithParamInterface<TOptionsCase> {};

// "Optionen...", page "Allgemein", its first box "Immer im Vordergrund" unchecked, then OK or
// Cancel: the display's state is that of the setting the dialog leaves behind.
TEST_P(OptionsUnderAWindowManager, LeaveTheDisplayOnTopAsTheSettingReads) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(Menu({"o"}));
    ASSERT_NE(WaitForDialog("Info/Optionen"), NoWindow);
    for (const char* key : {"alt+a", "Tab", "space", GetParam().closingKey})
        ASSERT_TRUE(Xdo({"key", key}));
    ASSERT_TRUE(WaitFor([&] { return program_.Dialogs(*x_).empty(); }));
    const auto onTop = [&] {
        return CurrentDisplay() != NoWindow &&
               Has(x_->AtomNames(display_, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE");
    };
    EXPECT_TRUE(WaitFor([&] { return onTop() == GetParam().onTopAfter; }))
        << ::testing::PrintToString(x_->AtomNames(display_, "_NET_WM_STATE"));
    // And it stays so.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(onTop(), GetParam().onTopAfter);
    ASSERT_TRUE(program_.Stop());
    EXPECT_NE(ReadBytes(program_.File("kostolux.INI"))
                  .find(GetParam().onTopAfter ? "ImmerVorne=1\r\n" : "ImmerVorne=0\r\n"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(ImmerImVordergrund, OptionsUnderAWindowManager,
                         ::testing::Values(TOptionsCase{"unchecked_then_cancelled", "Escape", true},
                                           TOptionsCase{"unchecked_then_ok", "Return", false}),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
} // namespace kostolux::test
