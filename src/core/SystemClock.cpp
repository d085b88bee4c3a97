// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SystemClock.h"

#include <chrono>
#include <ctime>
#include <time.h>

namespace kostolux {

TDateTime TSystemClock::Now() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    const int ms =
        static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&secs, &local);
    return EncodeDateTime(TDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
                          TTimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, ms < 0 ? 0 : ms});
}

std::int64_t TSystemClock::MonotonicMs() const {
    // The boot-time clock runs on while the machine sleeps, so a count across a suspend
    // keeps its time; like the monotonic clock it never moves when the wall clock is set.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace kostolux
