// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The cost limit: what the billing period, the calendar month and the day have cost so far,
// from the program's log files and the running count, against limits in DM and units. The
// display, the options page and `kostolux-rechner limit` all use the sums computed here.

#include "core/DateTime.h"
#include "log/LogFileTally.h"
#include "log/LogRecord.h"
#include "log/LogStatistics.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kostolux {

enum class TLimitPeriod { Billing, Month, Day };
inline constexpr std::array<TLimitPeriod, 3> LimitPeriods{TLimitPeriod::Billing,
                                                          TLimitPeriod::Month, TLimitPeriod::Day};
inline constexpr int DefaultWarnPercent = 80;

// "Abrechnungszeitraum", "Monat", "Tag".
const char* LimitPeriodName(TLimitPeriod period);

struct TPeriodLimit final {
    bool on = false;
    std::optional<std::int64_t> amount; // in 1/AmountUnitsPerDm DM
    std::optional<std::int64_t> units;
    bool Active() const { return on && (amount || units); }
};

struct TCostLimitSettings final {
    std::array<TPeriodLimit, 3> periods; // by TLimitPeriod
    int warnPercent = DefaultWarnPercent;
    bool hangUp = false; // "Bei Erreichen auflegen"
    int billingDay = 1;
    const TPeriodLimit& Of(TLimitPeriod p) const { return periods[static_cast<int>(p)]; }
    bool AnyActive() const;
};

// The period of that kind that holds day: the billing period from the billing day (as the
// counter's allowances roll over), the calendar month, or the day itself.
TDaySpan LimitPeriodSpan(TLimitPeriod period, const TDate& day, int billingDay);

bool DayWithin(const TDate& day, const TDaySpan& span);

struct TPeriodSum final {
    TGroupTotals totals;
    std::vector<int> unreadable; // rows that could not be read, not counted
};

// The complete entries whose login date lies in the span.
TPeriodSum SumPeriod(const std::vector<TLogRecord>& records, const TDaySpan& span);

// The sums of the three periods that hold today, over the given log files.
struct TLogSums final {
    TDate today;
    std::array<TGroupTotals, 3> used;
    // "Die Logdatei ... konnte nicht gelesen werden ..." per file, with the file's path.
    std::vector<std::pair<std::filesystem::path, std::string>> failures;
    int unreadableRows = 0;
};
TLogSums SumLogFiles(const std::vector<std::filesystem::path>& files, const TDate& today,
                     int billingDay);

// The count still running: booked so far, login date.
struct TRunningCount final {
    TDate login;
    std::int64_t units = 0;
    std::int64_t amount = 0; // in 1/AmountUnitsPerDm DM
};

enum class TLimitEventKind { Warning, Reached };

struct TLimitEvent final {
    TLimitEventKind kind;
    TLimitPeriod period;
    bool units; // the limit in units, else the one in DM
    std::string message;
};

// Used and limit of one active limit; the fraction decides which one is nearest.
struct TLimitStatus final {
    TLimitPeriod period;
    bool units;
    std::int64_t used;
    std::int64_t limit;
    // "Limit: 12,34 von 50,00 DM (Monat)", "Limit: 120 von 400 Einheiten (Tag)"
    std::string Text() const;
    bool Reached() const { return used >= limit; }
};

// "12,34": an amount in 1/AmountUnitsPerDm DM rounded to the Pfennig, negative with "-".
std::string FormatLimitAmount(std::int64_t amount);
// "50", "50,5", "50,00" in 1/AmountUnitsPerDm DM; nullopt for anything else or <= 0.
std::optional<std::int64_t> ParseLimitAmount(std::string_view text);
// A whole number of units from 1 to 999999.
std::optional<std::int64_t> ParseLimitUnits(std::string_view text);

// Watches the limits over a run. Sums the log files when first asked for a day (and again
// for a new day or after Refresh), then adds the running count at each update; warnings and
// the reaching of a limit are reported once per period and limit. The sums of each file are
// kept: a refresh reads only what was appended since, unless the file was replaced or cut.
class TCostLimit final {
public:
    using TLogFiles = std::function<std::vector<std::filesystem::path>()>;
    explicit TCostLimit(TLogFiles logFiles) : logFiles_(std::move(logFiles)) {}

    void SetSettings(const TCostLimitSettings& settings);
    const TCostLimitSettings& Settings() const { return settings_; }

    // Reads the log files again before the next update (a count has begun or ended).
    void Refresh() { fresh_ = false; }

    // The limits' events for now; running is the count in progress, if any. Without a count
    // only the sums are brought up to date: warnings belong to a count that crosses a level.
    std::vector<TLimitEvent> Update(const TDate& today,
                                    const std::optional<TRunningCount>& running);

    // Failures to read a log not reported before; each file is reported once per run.
    std::vector<std::string> TakeNewFailures();

    // Used per period with the last running count, as of the last update.
    const std::array<TGroupTotals, 3>& Used() const { return used_; }
    const TLogSums& LogSums() const { return sums_; }
    // The active limits with their use; nearest first.
    std::vector<TLimitStatus> Statuses() const;
    std::optional<TLimitStatus> Nearest() const;

    // Marks the limits reached now as reported, so the count the user chose to dial anyway
    // is not ended for them.
    void AcknowledgeReached();

private:
    void EnsureSums(const TDate& today);
    struct TSeenKey final {
        int period;
        bool units;
        TLimitEventKind kind;
        std::int64_t periodStart;
        auto operator<=>(const TSeenKey&) const = default;
    };

    TLogFiles logFiles_;
    TCostLimitSettings settings_;
    TLogSums sums_;
    bool fresh_ = false;
    // First and last day numbers of the periods holding sums_.today.
    std::array<std::pair<std::int64_t, std::int64_t>, 3> spanDays_{};
    std::map<std::filesystem::path, TLogFileTally> tallies_;
    std::array<TGroupTotals, 3> used_{};
    std::set<TSeenKey> seen_;
    std::set<std::filesystem::path> failuresReported_;
    std::vector<std::string> newFailures_;
};

} // namespace kostolux
