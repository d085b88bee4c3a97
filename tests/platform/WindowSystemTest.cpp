// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WindowSystem.h"

#include <gtest/gtest.h>
#include <map>

namespace kostolux {
namespace {

// A set of environment variables and the platform string expected for it. No value means that the
// toolkit's own choice is left alone.
struct TPlatformCase {
    const char* what;
    std::map<std::string, std::string> environment;
    std::optional<std::string> platform;
};

// The test framework finds this function by its name and uses it to print the parameter in failure
// messages.
void PrintTo(const TPlatformCase& c, std::ostream* out) {
    *out << c.what;
}

class PlatformChoice : public ::testing::TestWithParam<TPlatformCase> {};

TEST_P(PlatformChoice, PrefersX11WhereTheUserChoseNothing) {
    const auto& environment = GetParam().environment;
    // Behaves like getenv: null for a variable that is not set, but an empty string for one that
    // is set to nothing. The cases with empty values depend on this difference.
    const auto variable = [&](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(PreferredQtPlatform(variable), GetParam().platform);
}

// An empty variable counts like one that is not set: with DISPLAY empty the answer is "wayland",
// and an empty QT_QPA_PLATFORM still gives "xcb;wayland". Any other QT_QPA_PLATFORM wins over the
// rest, and without WAYLAND_DISPLAY there is nothing to decide.
INSTANTIATE_TEST_SUITE_P(
    Sessions, PlatformChoice,
    ::testing::Values(
        TPlatformCase{"wayland_with_xwayland",
                      {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
                      "xcb;wayland"},
        TPlatformCase{"wayland_only", {{"WAYLAND_DISPLAY", "wayland-0"}}, "wayland"},
        TPlatformCase{"wayland_with_an_empty_display",
                      {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}},
                      "wayland"},
        TPlatformCase{"x11_only", {{"DISPLAY", ":0"}}, std::nullopt},
        TPlatformCase{"nothing", {}, std::nullopt},
        TPlatformCase{
            "user_chose_wayland",
            {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
            std::nullopt},
        TPlatformCase{"user_chose_offscreen",
                      {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":0"}},
                      std::nullopt},
        TPlatformCase{"empty_choice_is_none",
                      {{"QT_QPA_PLATFORM", ""}, {"WAYLAND_DISPLAY", "w"}, {"DISPLAY", ":1"}},
                      "xcb;wayland"}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
} // namespace kostolux
