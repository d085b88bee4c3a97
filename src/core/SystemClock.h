// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/CounterPorts.h"

namespace kostolux {

// Local wall-clock time, and a monotonic clock that keeps running in suspend.
class TSystemClock final : public IClock {
public:
    TDateTime Now() const override;
    std::int64_t MonotonicMs() const override;
};

} // namespace kostolux
