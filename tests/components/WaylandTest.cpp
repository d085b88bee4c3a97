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

// What the program's Wayland connection shows of a drag (libwayland's WAYLAND_DEBUG lines):
// the serials of the presses of the left button on its surface, and those it asked the
// compositor to move the window with.
struct TWaylandDrag {
    std::vector<std::string> presses;
    std::vector<std::string> moves;
};

TWaylandDrag ReadWaylandDrag(const std::string& trace) {
    TWaylandDrag drag;
    std::size_t start = 0;
    while (start < trace.size()) {
        std::size_t end = trace.find('\n', start);
        if (end == std::string::npos)
            end = trace.size();
        const std::string line = trace.substr(start, end - start);
        start = end + 1;
        const auto firstArgument = [&](const std::string& call) -> std::optional<std::string> {
            const auto at = line.find(call);
            if (at == std::string::npos)
                return std::nullopt;
            const auto from = at + call.size();
            return line.substr(from, line.find_first_of(",)", from) - from);
        };
        // button(serial, time, BTN_LEFT, pressed), as the compositor sends it.
        if (line.find("wl_pointer") != std::string::npos && line.find("->") == std::string::npos &&
            line.find(", 272, 1)") != std::string::npos)
            if (const auto serial = firstArgument(".button("))
                drag.presses.push_back(*serial);
        // move(seat, serial), as the program requests it.
        if (line.find("xdg_toplevel") != std::string::npos && line.find("->") != std::string::npos)
            if (const auto at = line.find(".move("); at != std::string::npos) {
                const auto comma = line.find(", ", at);
                const auto close = line.find(')', at);
                if (comma != std::string::npos && close != std::string::npos && comma < close)
                    drag.moves.push_back(line.substr(comma + 2, close - comma - 2));
            }
    }
    return drag;
}

// Wayland chosen by the user: the program cannot move its window, the compositor drags it.
// Weston runs in a window of an X screen, whose pointer is weston's seat.
TEST(WaylandChosen, TheCompositorDragsTheDisplay) {
    if (FindExecutable("xdotool").empty())
        GTEST_SKIP() << "needs xdotool (Debian package xdotool)";
    const TVirtualScreen screen;
    ASSERT_EQ(screen.Problem(), "");
    // Weston's X11 seat follows the X pointer by its relative motion and learns where it is
    // only when the pointer enters its window. A pointer already inside when the window maps
    // may never be told (weston's then starts at 0, 0 and stops at the edges, far from the X
    // pointer), so the pointer waits outside weston's 800 x 600 and enters from there.
    const std::vector<std::string> outside{"mousemove", "1010", "750"};
    ASSERT_TRUE(XdoTool(screen.DisplayName(), outside));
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
    // xdotool may report a failed move while weston moves the window; where the pointer went
    // is judged by the result.
    const auto moveTo = [&](int px, int py) {
        XdoTool(screen.DisplayName(),
                {"mousemove", std::to_string(area->x + px), std::to_string(area->y + py)});
    };
    // Into weston's window from outside, so that weston knows where its pointer is.
    const auto enterAt = [&](int px, int py) {
        XdoTool(screen.DisplayName(), outside);
        moveTo(px, py);
    };

    TProgramRun program;
    ASSERT_TRUE(program.Start(screen.DisplayName(), {{"QT_QPA_PLATFORM", "wayland"},
                                                     {"WAYLAND_DISPLAY", weston.Socket()},
                                                     {"WAYLAND_DEBUG", "client"},
                                                     {"DISPLAY", std::nullopt}}));
    // Where the compositor put it, once two pictures agree.
    std::optional<std::pair<int, int>> before;
    const auto settled = [&] {
        const auto first = corner();
        std::this_thread::sleep_for(300ms);
        before = corner();
        return first && first == before;
    };
    ASSERT_TRUE(WaitFor(settled, 30s)) << program.Output();
    // A click makes it the active window first; then away, so that no tooltip is up when
    // the drag begins.
    enterAt(before->first + 110, before->second + 40);
    ASSERT_TRUE(XdoTool(screen.DisplayName(), {"click", "1"}));
    enterAt(10, 590);
    ASSERT_TRUE(WaitFor(settled, 30s));
    const auto [left, top] = *before;
    const std::pair target{left - 150, top - 100};

    // Onto the panel, press, move in steps as a hand does. The compositor's move begins when
    // the program has handled the press, which on a loaded machine may come after the last
    // step: the hand stays down and wiggles at the end until the display is there.
    enterAt(left + 110, top + 40);
    ASSERT_TRUE(XdoTool(screen.DisplayName(), {"mousedown", "1"}));
    for (int step = 1; step <= 5; ++step)
        moveTo(left + 110 - 30 * step, top + 40 - 20 * step);
    int wiggle = 0;
    const bool followed = WaitFor(
        [&] {
            const auto now = corner();
            if (now == before) {
                moveTo(left + 110 - 150 + (++wiggle % 2), top + 40 - 100);
                moveTo(left + 110 - 150, top + 40 - 100);
            }
            return now == target;
        },
        20s);
    ASSERT_TRUE(XdoTool(screen.DisplayName(), {"mouseup", "1"}));
    const bool stays = followed && WaitFor([&] { return corner() == target; });
    const auto after = corner().value_or(std::pair{-1, -1});
    const std::string trace = program.Output();
    EXPECT_TRUE(program.Stop());
    if (stays)
        return;

    // Not moved: say whose part failed. The drag's press is the second one the program saw
    // (the click was the first).
    const std::string where = "from " + std::to_string(left) + "," + std::to_string(top) + " to " +
                              ::testing::PrintToString(after);
    const TWaylandDrag seen = ReadWaylandDrag(trace);
    if (seen.presses.size() < 2)
        GTEST_SKIP() << "weston's pointer was not on the display when the X pointer pressed "
                        "there (its X11 seat lost track of the pointer); "
                     << where;
    const std::string& press = seen.presses.back();
    ASSERT_NE(std::find(seen.moves.begin(), seen.moves.end(), press), seen.moves.end())
        << "the program did not ask the compositor to move the window for the press " << press
        << "; " << where;
    if (!followed)
        GTEST_SKIP() << "weston started no move for the press " << press
                     << " the program asked it to move with; " << where;
    ADD_FAILURE() << "the display did not stay where it was dragged: " << where;
}

} // namespace
} // namespace kostolux::test
