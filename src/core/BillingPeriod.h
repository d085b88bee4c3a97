// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/DateTime.h"

#include <string_view>

namespace kostolux {

// The billing day of the month from its field. The field admits 1 to 31; a hand-edited
// value outside is clamped into that range (0 or less is day 1, above 31 is day 31), and
// a text that is no number is day 1, the default.
int BillingDayFromText(std::string_view text);

// Start of the first billing period after the one that held previousStart: day b of the
// next month if previousStart's day is b or later, else of its own month; the month's last
// day when it is shorter.
TDate NextBillingPeriodStart(const TDate& previousStart, int billingDay);

bool NewBillingPeriodBegun(const TDate& previousStart, int billingDay, const TDate& today);

struct TBillingPeriod final {
    TDate first;
    TDate last;
    friend bool operator==(const TBillingPeriod&, const TBillingPeriod&) = default;
};

// The billing period that holds today: from its start (day b of this month, or of the last
// month when today lies before it; the month's last day when it is shorter) to the day before
// the next start. Periods begin on the same days as for NextBillingPeriodStart, so on the last
// day of a month shorter than b the new period has begun.
TBillingPeriod CurrentBillingPeriod(const TDate& today, int billingDay);

} // namespace kostolux
