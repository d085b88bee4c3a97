// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Numbers.h"

#include "core/Text.h"

#include <charconv>
#include <cstdio>

namespace kostolux {

namespace {

// Converts between display texts and integers: amounts in tenths of a Pfennig and durations in
// milliseconds. Formatting uses integer arithmetic throughout. The parsers trim the text first and
// then refuse it as a whole with nullopt if something in it does not fit, rather than accept a
// valid beginning. The countdown is cut out of the elapsed-time text and so shares its wrap after
// 24 hours.
constexpr std::int64_t MsPerDay = 86400000;

} // namespace

std::string FormatAmount(std::int64_t milliDm) {
    // Amounts built from the tariff's prices never end in a half Pfennig, so rounding to
    // the nearest cent is unambiguous.
    const bool negative = milliDm < 0;
    // Works on the magnitude, so negative amounts round like positive ones: 124 gives 129 / 10 =
    // 12 and the text "0,12", and -124 gives "-0,12".
    const std::int64_t cents = ((negative ? -milliDm : milliDm) + 5) / 10;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%lld,%02lld", negative ? "-" : "",
                  static_cast<long long>(cents / 100), static_cast<long long>(cents % 100));
    return buf;
}

std::string FormatElapsed(std::int64_t ms) {
    // The second remainder lifts a negative duration into the day: -1000 becomes 86399000 and
    // shows as 23:59:59.
    std::int64_t s = ((ms % MsPerDay) + MsPerDay) % MsPerDay / 1000;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(s / 3600),
                  static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
    return buf;
}

std::string FormatCountDown(std::int64_t ms) {
    const std::string hms = FormatElapsed(ms);
    // Drops the hours, their colon and the tens of the minutes: "00:12:30" becomes "2:30".
    return hms.substr(4);
}

std::optional<int> ParseWholeNumber(std::string_view text) {
    text = Trim(text);
    if (text.empty())
        return std::nullopt;
    int value = 0;
    const char* end = text.data() + text.size();
    const char* first = text.data();
    // from_chars accepts a minus sign but no plus sign, so the plus is stepped over here.
    if (*first == '+')
        ++first;
    const auto [ptr, ec] = std::from_chars(first, end, value);
    if (ec != std::errc{} || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> ParseAmountMilli(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t whole = 0;
    std::int64_t frac = 0;
    int fracDigits = 0;
    bool anyDigit = false;
    bool inFraction = false;
    for (char c : text) {
        if (c == ',' && !inFraction) {
            inFraction = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        anyDigit = true;
        if (!inFraction) {
            // Tested before the multiplication: whole stays close to 10^13 at most, and the later
            // factor of 1000 still fits into 64 bits.
            if (whole > 1'000'000'000'000LL)
                return std::nullopt;
            whole = whole * 10 + (c - '0');
        } else if (fracDigits < 4) {
            // From the fifth decimal on, characters must still be digits but no longer count.
            frac = frac * 10 + (c - '0');
            ++fracDigits;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    // Pads to four places so that the digits have a fixed weight: ",5" gives frac 5000 and thus
    // 500 tenths of a Pfennig.
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    // Four decimals read, rounded to tenths of a Pfennig.
    const std::int64_t milli = whole * 1000 + (frac + 5) / 10;
    return negative ? -milli : milli;
}

} // namespace kostolux
