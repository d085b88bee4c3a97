// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kostolux {

// "0,12": two decimals with the decimal comma, from tenths of a Pfennig.
std::string FormatAmount(std::int64_t milliDm);
// "hh:mm:ss" of the time of day of a duration in milliseconds (wraps after 24 hours).
std::string FormatElapsed(std::int64_t ms);
// The countdown as the display shows it: last digit of the minutes, ":", seconds ("1:30").
std::string FormatCountDown(std::int64_t ms);
// A decimal number with decimal comma ("05,00") in tenths of a Pfennig; nullopt if none.
std::optional<std::int64_t> ParseAmountMilli(std::string_view text);
// A whole number with optional surrounding blanks; nullopt if none.
std::optional<int> ParseWholeNumber(std::string_view text);

} // namespace kostolux
