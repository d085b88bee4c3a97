// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon with a real notification area: trayer, a small panel with a system tray
// (XEmbed, the _NET_SYSTEM_TRAY_S0 selection), on an X screen of the test's own. Without a
// tray host Qt reports no tray, and the program must then refuse to hide its display, which
// could never be brought back.
#include "ComponentRig.h"

#include <gtest/gtest.h>

namespace kostolux::test {
namespace {

class TrayIcon : public ::testing::Test {
protected:
    void SetUp() override {
        if (FindExecutable("xdotool").empty())
            GTEST_SKIP() << "needs xdotool (Debian package xdotool)";
        ASSERT_EQ(screen_.Problem(), "");
        x_ = std::make_unique<TX11>(screen_.DisplayName());
        ASSERT_TRUE(x_->Connected());
    }

    void StartProgram(const std::string& ini = {}) {
        if (!ini.empty())
            WriteBytes(program_.File("kostolux.INI"), ini);
        ASSERT_TRUE(program_.Start(screen_.DisplayName()));
        ASSERT_TRUE(WaitFor([&] { return program_.DisplayWindow(*x_).has_value(); }))
            << program_.Output();
        display_ = *program_.DisplayWindow(*x_);
    }

    // The program's icon window, embedded somewhere below trayer's panel.
    std::optional<TWindow> EmbeddedIcon() const {
        for (const TWindow top : x_->TopLevels()) {
            if (x_->ClassName(top) != "trayer")
                continue;
            std::vector<TWindow> pending = x_->Children(top);
            while (!pending.empty()) {
                const TWindow w = pending.back();
                pending.pop_back();
                if (x_->Instance(w) == "kostolux")
                    return w;
                for (const TWindow child : x_->Children(w))
                    pending.push_back(child);
            }
        }
        return std::nullopt;
    }

    std::optional<TWindow> WaitForIcon() const {
        std::optional<TWindow> icon;
        WaitFor([&] {
            icon = EmbeddedIcon();
            return icon && x_->Viewable(*icon) && !x_->Pixels(*icon).empty();
        });
        return icon;
    }

    // "Mi&nimieren" from the popup menu, opened with a right-click on the display. Clicks
    // lie further apart than a double-click, so that each counts as a click of its own.
    void HideFromTheMenu() {
        const auto place = x_->Geometry(display_);
        ASSERT_TRUE(place);
        std::this_thread::sleep_until(lastClick_ + 800ms);
        lastClick_ = std::chrono::steady_clock::now();
        ASSERT_TRUE(XdoTool(screen_.DisplayName(), {"mousemove", std::to_string(place->x + 100),
                                                    std::to_string(place->y + 30), "click", "3"}));
        ASSERT_TRUE(WaitFor([&] { return OpenMenu(); })) << "no popup menu";
        ASSERT_TRUE(XdoTool(screen_.DisplayName(), {"key", "n"}));
    }

    bool OpenMenu() const {
        for (const TWindow w : x_->TopLevels())
            if (x_->Instance(w) == "kostolux" && x_->OverrideRedirect(w) && x_->Viewable(w))
                return true;
        return false;
    }

    void DoubleClick(TWindow window) {
        const auto place = x_->Geometry(window);
        ASSERT_TRUE(place);
        ASSERT_TRUE(XdoTool(screen_.DisplayName(),
                            {"mousemove", std::to_string(place->x + place->width / 2),
                             std::to_string(place->y + place->height / 2), "click", "--repeat", "2",
                             "--delay", "80", "1"}));
    }

    static std::size_t Differing(const std::vector<unsigned long>& a,
                                 const std::vector<unsigned long>& b) {
        if (a.size() != b.size())
            return std::max(a.size(), b.size());
        std::size_t count = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            count += a[i] != b[i];
        return count;
    }

    TVirtualScreen screen_;
    std::unique_ptr<TX11> x_;
    TProgramRun program_;
    TWindow display_ = NoWindow;
    std::chrono::steady_clock::time_point lastClick_;
};

// The same with trayer running before the program starts.
class TrayIconWithHost : public TrayIcon {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TrayIcon::SetUp());
        if (IsSkipped())
            return;
        if (FindExecutable("trayer").empty())
            GTEST_SKIP() << "needs trayer (Debian package trayer)";
        ASSERT_TRUE(trayer_.Start({"trayer", "--edge", "top", "--align", "right", "--widthtype",
                                   "pixel", "--width", "100", "--height", "24"},
                                  {{"DISPLAY", screen_.DisplayName()}}));
        ASSERT_TRUE(WaitFor([&] { return x_->SelectionOwner("_NET_SYSTEM_TRAY_S0") != NoWindow; }))
            << "trayer took no tray selection";
    }

    TChildProcess trayer_;
};

TEST_F(TrayIconWithHost, SitsInTheTrayHostAndTheDisplayHidesToItAndComesBack) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The window exists a moment before it is mapped.
    ASSERT_TRUE(WaitFor([&] { return x_->Viewable(display_); }));
    const auto icon = WaitForIcon();
    ASSERT_TRUE(icon) << "no icon of the program below trayer's window\n" << program_.Output();
    EXPECT_NE(x_->TopLevelOf(*icon), x_->TopLevelOf(display_));

    ASSERT_NO_FATAL_FAILURE(HideFromTheMenu());
    EXPECT_TRUE(WaitFor([&] { return !x_->Viewable(display_); })) << "display still shown";
    EXPECT_TRUE(program_.Dialogs(*x_).empty());
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(program_.Dialogs(*x_).empty()) << "a message box came up";

    // A double-click on the icon in the tray brings it back.
    ASSERT_NO_FATAL_FAILURE(DoubleClick(*icon));
    EXPECT_TRUE(WaitFor([&] { return x_->Viewable(display_); })) << "display not restored";
    EXPECT_EQ(x_->Geometry(display_), (TRect{336, 338, 200, 49}));
}

TEST_F(TrayIconWithHost, TurnsRedWhileACountRunsAndBlackAfterIt) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const auto icon = WaitForIcon();
    ASSERT_TRUE(icon) << program_.Output();
    // Qt paints the icon once the tray has embedded it: the black picture is the first one
    // with a glyph on its ground (a window not yet painted is all one colour) that stays the
    // same over a few looks.
    std::vector<unsigned long> black;
    int sameLooks = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            std::this_thread::sleep_for(100ms);
            const auto now = x_->Pixels(*icon);
            const bool painted =
                !now.empty() && std::any_of(now.begin(), now.end(),
                                            [&](unsigned long pixel) { return pixel != now[0]; });
            sameLooks = painted && now == black ? sameLooks + 1 : 0;
            black = now;
            return sameLooks >= 3;
        },
        20s))
        << "the icon's picture did not settle";

    ASSERT_TRUE(XdoTool(screen_.DisplayName(), {"mousemove", "352", "354", "click", "1"}));
    // "IconRed" has an opaque light grey ground where "IconBlack" is transparent.
    EXPECT_TRUE(WaitFor([&] { return Differing(x_->Pixels(*icon), black) > 100; }))
        << Differing(x_->Pixels(*icon), black) << " pixels changed";

    ASSERT_TRUE(XdoTool(screen_.DisplayName(), {"mousemove", "352", "354", "click", "1"}));
    EXPECT_TRUE(WaitFor([&] { return Differing(x_->Pixels(*icon), black) == 0; }))
        << Differing(x_->Pixels(*icon), black) << " pixels still differ";
}

TEST_F(TrayIconWithHost, StartingMinimisedShowsOnlyTheIconUntilItIsDoubleClicked) {
    ASSERT_NO_FATAL_FAILURE(StartProgram("[Konfiguration]\r\nMinimiert=1\r\n"));
    const auto icon = WaitForIcon();
    ASSERT_TRUE(icon) << program_.Output();
    EXPECT_FALSE(x_->Viewable(display_));
    ASSERT_NO_FATAL_FAILURE(DoubleClick(*icon));
    EXPECT_TRUE(WaitFor([&] { return x_->Viewable(display_); })) << "display not shown";
}

TEST_F(TrayIcon, WithoutATrayHostHidingIsRefusedWithAMessage) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return x_->Viewable(display_); }));
    ASSERT_EQ(x_->SelectionOwner("_NET_SYSTEM_TRAY_S0"), NoWindow);

    ASSERT_NO_FATAL_FAILURE(HideFromTheMenu());
    std::vector<TWindow> boxes;
    ASSERT_TRUE(WaitFor([&] {
        boxes = program_.Dialogs(*x_);
        return !boxes.empty();
    })) << "no message box";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(x_->Name(boxes[0]), ProgramTitle);
    EXPECT_TRUE(x_->Viewable(display_));

    // OK closes the box; the display stays, and the menu still offers to hide it.
    ASSERT_TRUE(XdoTool(screen_.DisplayName(), {"key", "Return"}));
    EXPECT_TRUE(WaitFor([&] { return program_.Dialogs(*x_).empty(); }));
    EXPECT_TRUE(x_->Viewable(display_));
    ASSERT_NO_FATAL_FAILURE(HideFromTheMenu());
    EXPECT_TRUE(WaitFor([&] { return !program_.Dialogs(*x_).empty(); }));
    EXPECT_TRUE(x_->Viewable(display_));
    ASSERT_TRUE(XdoTool(screen_.DisplayName(), {"key", "Return"}));
}

TEST_F(TrayIcon, WithoutATrayHostStartingMinimisedStillShowsTheDisplay) {
    ASSERT_NO_FATAL_FAILURE(StartProgram("[Konfiguration]\r\nMinimiert=1\r\n"));
    EXPECT_TRUE(WaitFor([&] { return x_->Viewable(display_); })) << "display hidden for good";
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(program_.Dialogs(*x_).empty()) << "a message at start-up";
}

} // namespace
} // namespace kostolux::test
