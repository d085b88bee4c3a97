// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemClock.h"

#include <chrono>
#include <ctime>

namespace kostolux {

TDateTime TSystemClock::Now() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() %
                                    1000);
    std::tm local{};
    localtime_r(&secs, &local);
    return EncodeDateTime(TDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
                          TTimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, ms < 0 ? 0 : ms});
}

std::int64_t TSystemClock::MonotonicMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace kostolux
