// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A virtual screen with openbox in front, xdotool to drive it, and the real program to start:
// the fixture of the tests that need a window manager's stacking, frames and placement.

#include "ComponentRig.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kostolux::test {

class TOpenboxScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (FindExecutable("xdotool").empty())
            GTEST_SKIP() << "needs xdotool (Debian package xdotool)";
        ASSERT_EQ(screen_.Problem(), "");
        x_ = std::make_unique<TX11>(screen_.DisplayName());
        ASSERT_TRUE(x_->Connected());
        wm_ = std::make_unique<TWindowManager>(screen_.DisplayName(), *x_);
        ASSERT_EQ(wm_->Problem(), "");
    }

    bool Xdo(const std::vector<std::string>& arguments) const {
        return XdoTool(screen_.DisplayName(), arguments);
    }

    TVirtualScreen screen_;
    std::unique_ptr<TX11> x_;
    std::unique_ptr<TWindowManager> wm_;
    TProgramRun program_;
};

} // namespace kostolux::test
