// SPDX-License-Identifier: GPL-3.0-or-later
// The real program in a Wayland session: weston with XWayland, both WAYLAND_DISPLAY and
// DISPLAY set as a desktop sets them. Where the display goes and how it is dragged on X11 is
// tested under openbox; weston's own X window manager chooses places itself.
#include "ComponentRig.h"

#include <gtest/gtest.h>

namespace kostolux::test {
namespace {

class WaylandSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(session_.Problem(), "");
        x_ = std::make_unique<TX11>(session_.DisplayName());
        ASSERT_TRUE(x_->Connected()) << session_.DisplayName();
    }

    // The session's variables; QT_QPA_PLATFORM as the user left or set it.
    TEnvironment Session(std::optional<std::string> platform) const {
        return {{"WAYLAND_DISPLAY", session_.Socket()},
                {"XDG_SESSION_TYPE", "wayland"},
                {"QT_QPA_PLATFORM", std::move(platform)}};
    }

    TWaylandSession session_;
    std::unique_ptr<TX11> x_;
    TProgramRun program_;
};

TEST_F(WaylandSession, TheDisplayRunsThroughXWayland) {
    ASSERT_TRUE(program_.Start(session_.DisplayName(), Session(std::nullopt)));
    const auto display = program_.WaitForDisplay(*x_);
    ASSERT_TRUE(display) << program_.Output();
    const auto at = x_->Geometry(*display);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->width, 200);
    EXPECT_EQ(at->height, 49);
    EXPECT_TRUE(program_.Stop());
}

TEST_F(WaylandSession, WaylandChosenByTheUserStartsAndKeepsTheSavedPlace) {
    WriteBytes(program_.File("kostolux.INI"), "[Fenster]\r\nXPos=40\r\nYPos=600\r\n");
    ASSERT_TRUE(program_.Start(session_.DisplayName(), Session("wayland")));
    // Up and running: the log is created at the start, the program stays.
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(program_.File("kostolux.LOG")); }))
        << program_.Output();
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(program_.Process().Running()) << program_.Output();
    // A Wayland window, not an X11 one.
    EXPECT_FALSE(program_.DisplayWindow(*x_));
    // Ended in order, the place it could not use is kept, not replaced by 0, 0.
    ASSERT_TRUE(program_.Stop());
    const std::string ini = ReadBytes(program_.File("kostolux.INI"));
    EXPECT_NE(ini.find("XPos=40\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("YPos=600\r\n"), std::string::npos) << ini;
}

// The top left corner of the display in a picture of weston's output: the first row with a
// run of at least 150 pixels that are not the background (the pointer is narrower).
std::optional<std::pair<int, int>> DisplayCorner(const std::vector<unsigned long>& pixels,
                                                 int width) {
    for (std::size_t row = 0; width > 0 && row < pixels.size() / width; ++row) {
        int run = 0;
        for (int column = 0; column < width; ++column) {
            run = pixels[row * width + column] == TWaylandSession::BackgroundColour ? 0 : run + 1;
            if (run == 150)
                return std::pair{column - 149, static_cast<int>(row)};
        }
    }
    return std::nullopt;
}

// One session: weston on an X screen, the program in it, its display dragged by the pointer.
// moved tells whether the compositor moved it; where, from where to where.
void DragInASessionOfItsOwn(bool& moved, std::string& where) {
    const TVirtualScreen screen;
    ASSERT_EQ(screen.Problem(), "");
    const TWaylandSession weston(screen.DisplayName());
    ASSERT_EQ(weston.Problem(), "");
    const TX11 x(screen.DisplayName());
    TWindow output = NoWindow;
    ASSERT_TRUE(WaitFor([&] {
        for (const TWindow w : x.TopLevels())
            if (x.ClassName(w) == "Weston Compositor" && x.Viewable(w))
                output = w;
        return output != NoWindow;
    }));
    const auto area = x.Geometry(output);
    ASSERT_TRUE(area);
    const auto corner = [&] { return DisplayCorner(x.Pixels(output), area->width); };
    const auto screenPoint = [&](int px, int py) {
        return std::vector<std::string>{std::to_string(area->x + px), std::to_string(area->y + py)};
    };

    TProgramRun program;
    ASSERT_TRUE(program.Start(screen.DisplayName(), {{"QT_QPA_PLATFORM", "wayland"},
                                                     {"WAYLAND_DISPLAY", weston.Socket()},
                                                     {"DISPLAY", std::nullopt}}));
    const auto moveTo = [&](int px, int py) {
        auto arguments = screenPoint(px, py);
        arguments.insert(arguments.begin(), "mousemove");
        return XdoTool(screen.DisplayName(), arguments);
    };
    // Where the compositor put it, once it stays there.
    std::optional<std::pair<int, int>> before;
    const auto settled = [&] {
        const auto first = corner();
        std::this_thread::sleep_for(300ms);
        before = corner();
        return first && first == before;
    };
    ASSERT_TRUE(WaitFor(settled)) << program.Output();
    // A click makes it the active window first.
    ASSERT_TRUE(moveTo(before->first + 110, before->second + 40));
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(XdoTool(screen.DisplayName(), {"click", "1"}));
    // Away, so that no tooltip is up when the drag begins.
    ASSERT_TRUE(moveTo(10, 590));
    ASSERT_TRUE(WaitFor(settled));
    // Onto the panel, press, move in steps as a hand does, release.
    const auto drag = [&](int fromLeft, int fromTop) {
        if (!moveTo(fromLeft + 110, fromTop + 40))
            return false;
        std::this_thread::sleep_for(100ms);
        if (!XdoTool(screen.DisplayName(), {"mousedown", "1"}))
            return false;
        std::this_thread::sleep_for(100ms);
        for (int step = 1; step <= 5; ++step) {
            // While weston moves the window, xdotool may report a failed move; where the
            // pointer went is judged by the result.
            moveTo(fromLeft + 110 - 30 * step, fromTop + 40 - 20 * step);
            std::this_thread::sleep_for(50ms);
        }
        return XdoTool(screen.DisplayName(), {"mouseup", "1"}) &&
               WaitFor(
                   [&] {
                       return corner() == std::pair{fromLeft - 150, fromTop - 100};
                   },
                   3s);
    };
    // Now and then weston starts no move for a press (a user then simply drags again).
    const auto [left, top] = *before;
    moved = drag(left, top) ||
            (moveTo(10, 590) && WaitFor(settled) && before && drag(before->first, before->second));
    where = "from " + std::to_string(left) + "," + std::to_string(top) + " to " +
            ::testing::PrintToString(corner().value_or(std::pair{-1, -1}));
    EXPECT_TRUE(program.Stop());
}

// Wayland chosen by the user: the program cannot move its window, the compositor drags it.
// Weston runs in a window of an X screen, whose pointer is weston's seat.
TEST(WaylandChosen, TheCompositorDragsTheDisplay) {
    if (FindExecutable("xdotool").empty())
        GTEST_SKIP() << "needs xdotool (Debian package xdotool)";
    // Now and then a whole session takes no press for a move (weston under load); a new
    // session then does. A display that the program itself tries to move never moves at all.
    bool moved = false;
    std::string where;
    for (int session = 0; session < 4 && !moved; ++session) {
        DragInASessionOfItsOwn(moved, where);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_TRUE(moved) << where;
}

} // namespace
} // namespace kostolux::test
