// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SystemClock.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace kostolux::test {
namespace {

std::int64_t ClockMs(clockid_t id) {
    timespec now{};
    clock_gettime(id, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

constexpr const char* InsideMark = "KOSTOLUX_CLOCK_TEST_INSIDE";
// A machine that slept for a day: its boot-time clock is a day ahead of the monotonic one.
constexpr std::int64_t SleptMs = 86'400'000;

// Elapsed time must include the time the machine slept. A time namespace whose boot-time
// clock is a day ahead of its monotonic clock stands in for a day of suspend.
TEST(SystemClock, CountsTheTimeTheMachineSlept) {
    if (std::getenv(InsideMark) == nullptr) {
        const std::string self = "/proc/" + std::to_string(::getpid()) + "/exe";
        const std::string command =
            std::string("env ") + InsideMark + "=1 unshare --time --boottime " +
            std::to_string(SleptMs / 1000) + " " + self +
            " --gtest_filter=SystemClock.CountsTheTimeTheMachineSlept" + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        if (WIFEXITED(status) && WEXITSTATUS(status) == 1 &&
            std::system("unshare --time --boottime 1 true >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no time namespace can be made here";
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the clock does not count suspended time: " << command;
        return;
    }
    ASSERT_GE(ClockMs(CLOCK_BOOTTIME) - ClockMs(CLOCK_MONOTONIC), SleptMs - 1000)
        << "not inside the time namespace";
    const std::int64_t ours = TSystemClock().MonotonicMs();
    EXPECT_NEAR(static_cast<double>(ours), static_cast<double>(ClockMs(CLOCK_BOOTTIME)), 1000.0);
}

} // namespace
} // namespace kostolux::test
