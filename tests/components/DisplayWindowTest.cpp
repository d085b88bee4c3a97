// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's display window on an X screen of the test's own, seen from outside
// with Xlib as a window manager would see it.
//
// The screen runs no window manager. Qt writes _NET_WM_STATE and _MOTIF_WM_HINTS on the
// window itself before it maps it (the state a window manager then applies), and with
// nothing to reparent or move it the window keeps exactly the geometry the program asked
// for. So these tests check what the program asks of the window manager, which is what it
// controls; how a particular window manager honours it is that window manager's business.
#include "ComponentRig.h"

#include <gtest/gtest.h>
#include <regex>

namespace kostolux::test {
namespace {

bool Has(const std::vector<std::string>& items, const std::string& wanted) {
    return std::find(items.begin(), items.end(), wanted) != items.end();
}

struct TWindowCase {
    const char* what;
    std::string ini; // "" for none
    TRect geometry;
    bool above;
};

void PrintTo(const TWindowCase& c, std::ostream* out) {
    *out << c.what;
}

class DisplayWindow : public ::testing::TestWithParam<TWindowCase> {};

TEST_P(DisplayWindow, IsBorderlessAtItsPlaceAndOnTopAsConfigured) {
    const TVirtualScreen screen;
    ASSERT_EQ(screen.Problem(), "");
    const TX11 x(screen.DisplayName());
    ASSERT_TRUE(x.Connected());
    TProgramRun program;
    if (!GetParam().ini.empty())
        WriteBytes(program.File("kostolux.INI"), GetParam().ini);
    ASSERT_TRUE(program.Start(screen.DisplayName()));
    const auto display = program.WaitForDisplay(x);
    ASSERT_TRUE(display) << program.Output();

    EXPECT_EQ(x.Geometry(*display), GetParam().geometry);
    const auto state = x.AtomNames(*display, "_NET_WM_STATE");
    EXPECT_EQ(Has(state, "_NET_WM_STATE_ABOVE"), GetParam().above)
        << ::testing::PrintToString(state);
    // Motif hints: flags with "decorations" (2) set, and no decorations at all: no border,
    // no title bar, no system buttons.
    const auto motif = x.Items(*display, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3u);
    EXPECT_TRUE(motif[0] & 2);
    EXPECT_EQ(motif[2], 0u);
    // The display is the program's only window on the screen.
    int shown = 0;
    for (const TWindow w : x.TopLevels())
        if (x.Instance(w) == "kostolux" && x.Viewable(w))
            ++shown;
    EXPECT_EQ(shown, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DisplayWindow,
    ::testing::Values(
        TWindowCase{"defaults", "", {336, 338, 200, 49}, true},
        TWindowCase{
            "saved_place", "[Fenster]\r\nXPos=40\r\nYPos=600\r\n", {40, 600, 200, 49}, true},
        TWindowCase{
            "button_hidden", "[Konfiguration]\r\nAusblenden=1\r\n", {336, 338, 171, 49}, true},
        TWindowCase{
            "not_on_top", "[Konfiguration]\r\nImmerVorne=0\r\n", {336, 338, 200, 49}, false}),
    [](const auto& info) { return std::string(info.param.what); });

// Two windows of another program (xmessage) play the user's foreground windows; without a
// window manager the test announces the active one on the root window itself.
class TitleBarDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (FindExecutable("xmessage").empty())
            GTEST_SKIP() << "needs xmessage (Debian package x11-utils)";
        if (FindExecutable("xdotool").empty())
            GTEST_SKIP() << "needs xdotool (Debian package xdotool)";
        ASSERT_EQ(screen_.Problem(), "");
        x_ = std::make_unique<TX11>(screen_.DisplayName());
        ASSERT_TRUE(x_->Connected());
        editor_ = OtherWindow(editorProcess_, "Editor");
        mail_ = OtherWindow(mailProcess_, "Post");
        ASSERT_NE(editor_, NoWindow);
        ASSERT_NE(mail_, NoWindow);
        ASSERT_TRUE(program_.Start(screen_.DisplayName()));
        ASSERT_TRUE(program_.WaitForDisplay(*x_)) << program_.Output();
    }

    TWindow OtherWindow(TChildProcess& process, const std::string& title) {
        if (!process.Start({"xmessage", "-title", title, "-geometry", "+10+10", title},
                           {{"DISPLAY", screen_.DisplayName()}}))
            return NoWindow;
        TWindow found = NoWindow;
        WaitFor([&] {
            for (const TWindow w : x_->TopLevels())
                if (x_->ClassName(w) == "Xmessage" && x_->Name(w) == title && x_->Viewable(w))
                    found = w;
            return found != NoWindow;
        });
        return found;
    }

    // The start/stop button at the display's top left (4, 4, 25 x 25).
    void ClickStartStop() {
        ASSERT_TRUE(XdoTool(screen_.DisplayName(), {"mousemove", "352", "354", "click", "1"}));
    }

    // Waits for the title to match and gives the last one seen.
    std::string WaitForTitle(TWindow window, const std::regex& pattern) {
        std::string title;
        WaitFor([&] {
            title = x_->Name(window);
            return std::regex_match(title, pattern);
        });
        return title;
    }

    TVirtualScreen screen_;
    std::unique_ptr<TX11> x_;
    TChildProcess editorProcess_;
    TChildProcess mailProcess_;
    TWindow editor_ = NoWindow;
    TWindow mail_ = NoWindow;
    TProgramRun program_;
};

TEST_F(TitleBarDisplay, TheRunningCountIsShownInTheForegroundWindowAndTakenBackWhenItStops) {
    x_->SetActiveWindow(editor_);
    ASSERT_NO_FATAL_FAILURE(ClickStartStop());
    // The first unit is booked at the start: 0,12 DM in the city zone, the short form
    // "DM/Zeit" by default, then four blanks and the window's own title.
    const std::regex counting(R"(0,12 DM / 00:00:0(\d)    Editor)");
    const std::string first = WaitForTitle(editor_, counting);
    ASSERT_TRUE(std::regex_match(first, counting)) << first;
    // Written anew every second while the count runs.
    EXPECT_TRUE(WaitFor([&] {
        const std::string now = x_->Name(editor_);
        return now != first && std::regex_match(now, counting);
    })) << x_->Name(editor_);
    EXPECT_EQ(x_->Name(mail_), "Post");

    // Another window comes to the front: the text moves, the first gets its title back.
    x_->SetActiveWindow(mail_);
    const std::string moved = WaitForTitle(mail_, std::regex(R"(0,12 DM / 00:00:\d\d    Post)"));
    EXPECT_TRUE(std::regex_match(moved, std::regex(R"(0,12 DM / 00:00:\d\d    Post)"))) << moved;
    EXPECT_TRUE(WaitFor([&] { return x_->Name(editor_) == "Editor"; })) << x_->Name(editor_);

    ASSERT_NO_FATAL_FAILURE(ClickStartStop());
    EXPECT_TRUE(WaitFor([&] { return x_->Name(mail_) == "Post"; })) << x_->Name(mail_);
    EXPECT_EQ(x_->Name(editor_), "Editor");
    // And it stays so: no tick writes after the stop.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(x_->Name(mail_), "Post");
    const auto log = Lines(program_.File("kostolux.LOG"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(std::regex_search(log[1], std::regex(R"( C [M$FVN] +1 +0,12$)"))) << log[1];
}

TEST_F(TitleBarDisplay, AnEarlierDisplayTextBeforeFourBlanksIsReplacedNotStacked) {
    // A title left over from an earlier run (ended during a count, say).
    ASSERT_TRUE(RunCommand(
        {"xdotool", "set_window", "--name", "9 GE / 1,08 DM    Editor", std::to_string(editor_)},
        {{"DISPLAY", screen_.DisplayName()}}));
    x_->SetActiveWindow(editor_);
    ASSERT_NO_FATAL_FAILURE(ClickStartStop());
    const std::regex counting(R"(0,12 DM / 00:00:0\d    Editor)");
    const std::string shown = WaitForTitle(editor_, counting);
    EXPECT_TRUE(std::regex_match(shown, counting)) << shown;
    ASSERT_NO_FATAL_FAILURE(ClickStartStop());
    EXPECT_TRUE(WaitFor([&] { return x_->Name(editor_) == "Editor"; })) << x_->Name(editor_);
}

} // namespace
} // namespace kostolux::test
