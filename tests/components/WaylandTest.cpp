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

} // namespace
} // namespace kostolux::test
