// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/CostLimit.h"

#include "core/BillingPeriod.h"
#include "log/LogDocument.h"
#include "log/LogSummary.h"

#include <algorithm>

namespace kostolux {

// The German names are all masculine, as Update puts "für den" in front of them.
const char* LimitPeriodName(TLimitPeriod period) {
    switch (period) {
    case TLimitPeriod::Billing:
        return "Abrechnungszeitraum";
    case TLimitPeriod::Month:
        return "Monat";
    case TLimitPeriod::Day:
        return "Tag";
    }
    // Reached only by a value outside the enum.
    return "";
}

bool TCostLimitSettings::AnyActive() const {
    return std::any_of(periods.begin(), periods.end(),
                       [](const TPeriodLimit& p) { return p.Active(); });
}

// Both ends belong to the span. For 10 February 2024, Month gives 1 to 29 February and Day gives
// the 10th twice.
TDaySpan LimitPeriodSpan(TLimitPeriod period, const TDate& day, int billingDay) {
    switch (period) {
    case TLimitPeriod::Billing: {
        const TBillingPeriod b = CurrentBillingPeriod(day, billingDay);
        return TDaySpan{b.first, b.last};
    }
    case TLimitPeriod::Month:
        return TDaySpan{TDate{day.year, day.month, 1},
                        TDate{day.year, day.month, DaysInMonth(day.year, day.month)}};
    case TLimitPeriod::Day:
        break;
    }
    return TDaySpan{day, day};
}

namespace {

// One whole number per day, so dates compare as integers; the first day's number also identifies a
// period in seen_.
std::int64_t DayNumber(const TDate& d) {
    return EncodeDate(d.year, d.month, d.day);
}

} // namespace

bool DayWithin(const TDate& day, const TDaySpan& span) {
    const std::int64_t n = DayNumber(day);
    return n >= DayNumber(span.first) && n <= DayNumber(span.last);
}

TPeriodSum SumPeriod(const std::vector<TLogRecord>& records, const TDaySpan& span) {
    TPeriodSum sum;
    for (const TLogRecord& r : records) {
        // This check must stay first, since the lines below dereference the optional fields. An
        // incomplete row may lack its date, so it is listed whatever the span is.
        if (!r.Complete()) {
            sum.unreadable.push_back(r.row);
            continue;
        }
        if (!DayWithin(*r.date, span))
            continue;
        ++sum.totals.entries;
        sum.totals.seconds += *r.durationSeconds;
        sum.totals.units += *r.units;
        sum.totals.amount += *r.amount;
    }
    return sum;
}

namespace {

std::string UnreadableLogMessage(const std::filesystem::path& file) {
    return "Die Logdatei \"" + file.filename().string() +
           "\" konnte nicht gelesen werden; ihre Einträge fehlen im Kostenlimit.";
}

} // namespace

// Reads every file from scratch and keeps nothing between calls. A file that cannot be loaded is
// noted in failures and skipped, and the others still count.
TLogSums SumLogFiles(const std::vector<std::filesystem::path>& files, const TDate& today,
                     int billingDay) {
    TLogSums sums;
    sums.today = today;
    std::array<TDaySpan, 3> spans;
    for (const TLimitPeriod p : LimitPeriods)
        spans[static_cast<int>(p)] = LimitPeriodSpan(p, today, billingDay);
    for (const std::filesystem::path& file : files) {
        TLogLoadResult loaded = LoadLogDocument(file);
        if (!loaded.document) {
            sums.failures.emplace_back(file, UnreadableLogMessage(file));
            continue;
        }
        const std::vector<TLogRecord> records =
            ReadLogRecords(*loaded.document, AllEntries(*loaded.document));
        for (const TLimitPeriod p : LimitPeriods) {
            const TPeriodSum s = SumPeriod(records, spans[static_cast<int>(p)]);
            TGroupTotals& used = sums.used[static_cast<int>(p)];
            used.entries += s.totals.entries;
            used.seconds += s.totals.seconds;
            used.units += s.totals.units;
            used.amount += s.totals.amount;
            // The unreadable rows are the same for all three spans, so they are counted for one of
            // them only; otherwise each would count three times.
            if (p == TLimitPeriod::Day)
                sums.unreadableRows += static_cast<int>(s.unreadable.size());
        }
    }
    return sums;
}

// Rounds to whole Pfennig, with halves away from zero: 1.5 Pfennig give "0,02". The sign is
// dropped when nothing is left after rounding, so -0.4 Pfennig give "0,00" and not "-0,00".
std::string FormatLimitAmount(std::int64_t amount) {
    const bool negative = amount < 0;
    const std::int64_t magnitude = negative ? -amount : amount;
    const std::int64_t pfennig = (magnitude + AmountUnitsPerDm / 200) / (AmountUnitsPerDm / 100);
    std::string text = negative && pfennig != 0 ? "-" : "";
    text += std::to_string(pfennig / 100);
    // The zero is put in by hand, as to_string does not pad: 1205 Pfennig are 12 and 5, which must
    // read "12,05".
    text += pfennig % 100 < 10 ? ",0" : ",";
    text += std::to_string(pfennig % 100);
    return text;
}

// Accepts up to six digits, optionally followed by a comma or dot and one or two more digits.
// "12,5" is valid, while ",5", "12," and "-3" are not. "1.234" is refused as well, so a thousands
// dot is not taken for a decimal one.
std::optional<std::int64_t> ParseLimitAmount(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::int64_t whole = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // A seventh digit ends the parsing, which also keeps the multiplication below far from
        // overflow.
        if (i == 6)
            return std::nullopt;
        whole = whole * 10 + (text[i] - '0');
    }
    if (i == 0)
        return std::nullopt;
    std::int64_t fraction = 0;
    if (i < text.size()) {
        if (text[i] != ',' && text[i] != '.')
            return std::nullopt;
        const std::string_view digits = text.substr(i + 1);
        if (digits.empty() || digits.size() > 2)
            return std::nullopt;
        for (const char c : digits) {
            if (c < '0' || c > '9')
                return std::nullopt;
            fraction = fraction * 10 + (c - '0');
        }
        // A single digit means tenths: "12,5" has the fraction 5, which becomes 50 Pfennig.
        if (digits.size() == 1)
            fraction *= 10;
    }
    const std::int64_t amount = whole * AmountUnitsPerDm + fraction * (AmountUnitsPerDm / 100);
    // Zero is no limit: with it, the limit would count as reached before anything was used.
    if (amount <= 0)
        return std::nullopt;
    return amount;
}

std::optional<std::int64_t> ParseLimitUnits(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // The length is checked before the value, so the result lies between 1 and 999999, and
    // "0000001" is refused despite its small value.
    if (text.empty() || text.size() > 6)
        return std::nullopt;
    std::int64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1)
        return std::nullopt;
    return n;
}

namespace {

std::string UsedText(bool units, std::int64_t used, std::int64_t limit) {
    if (units)
        return std::to_string(used) + " von " + std::to_string(limit) + " Einheiten";
    return FormatLimitAmount(used) + " von " + FormatLimitAmount(limit) + " DM";
}

// Exact in whole numbers: 80 % of 0,50 DM is reached at 0,40 DM, not a rounding later.
bool AtPercent(std::int64_t used, std::int64_t limit, int percent) {
    return used * 100 >= limit * percent;
}

} // namespace

std::string TLimitStatus::Text() const {
    return "Limit: " + UsedText(units, used, limit) + " (" + LimitPeriodName(period) + ")";
}

// Of the settings only the billing day shifts a span and so makes the sums stale. Limits and the
// warning percentage are applied anew in each Update.
void TCostLimit::SetSettings(const TCostLimitSettings& settings) {
    if (settings.billingDay != settings_.billingDay)
        fresh_ = false;
    settings_ = settings;
}

// Brings sums_ and spanDays_ up to date for the given day. While fresh_ holds and the day is the
// same, nothing is read; after midnight the spans may have moved, so the sums are formed again.
void TCostLimit::EnsureSums(const TDate& today) {
    if (fresh_ && sums_.today == today)
        return;
    const std::vector<std::filesystem::path> files =
        logFiles_ ? logFiles_() : std::vector<std::filesystem::path>{};
    std::map<std::filesystem::path, TLogFileTally> kept;
    std::set<std::filesystem::path> failed;
    sums_ = TLogSums{};
    sums_.today = today;
    std::array<TDaySpan, 3> spans;
    for (const TLimitPeriod p : LimitPeriods) {
        spans[static_cast<int>(p)] = LimitPeriodSpan(p, today, settings_.billingDay);
        spanDays_[static_cast<int>(p)] = {DayNumber(spans[static_cast<int>(p)].first),
                                          DayNumber(spans[static_cast<int>(p)].last)};
    }
    for (const std::filesystem::path& file : files) {
        // A path listed twice is read only once; failed keeps the outcome for its second
        // appearance.
        auto [at, first] = kept.try_emplace(file);
        TLogFileTally& tally = at->second;
        if (first) {
            // The tally from the last round is moved over before Update, so what it already knows
            // of the file is not lost.
            if (auto found = tallies_.extract(file))
                tally = std::move(found.mapped());
            if (tally.Update(file) == TLogFileTally::TRead::Failed)
                failed.insert(file);
        }
        if (failed.count(file)) {
            sums_.failures.emplace_back(file, UnreadableLogMessage(file));
        } else {
            for (const TLimitPeriod p : LimitPeriods) {
                const TGroupTotals t = tally.Sum(spans[static_cast<int>(p)]);
                TGroupTotals& used = sums_.used[static_cast<int>(p)];
                used.entries += t.entries;
                used.seconds += t.seconds;
                used.units += t.units;
                used.amount += t.amount;
            }
            sums_.unreadableRows += static_cast<int>(tally.UnreadableRows());
        }
    }
    // Files no longer listed are forgotten; chosen again, they are read whole.
    tallies_ = std::move(kept);
    fresh_ = true;
    // Each failing file gives one message, however often the sums are formed; sums_.failures still
    // names it each time.
    for (const auto& [file, message] : sums_.failures)
        if (failuresReported_.insert(file).second)
            newFailures_.push_back(message);
}

std::vector<std::string> TCostLimit::TakeNewFailures() {
    std::vector<std::string> taken;
    // The swap empties newFailures_, so a message is handed out once.
    taken.swap(newFailures_);
    return taken;
}

// Refreshes the used totals and returns the limit messages now due. Without a running count the
// totals are still refreshed, but no message comes.
std::vector<TLimitEvent> TCostLimit::Update(const TDate& today,
                                            const std::optional<TRunningCount>& running) {
    std::vector<TLimitEvent> events;
    EnsureSums(today);
    // Starts again from the logged sums on every call. The running count carries its whole units
    // and amount, so adding it to the previous used_ would count it repeatedly.
    used_ = sums_.used;
    const std::int64_t login = running ? DayNumber(running->login) : 0;
    for (const TLimitPeriod p : LimitPeriods) {
        const auto [start, last] = spanDays_[static_cast<int>(p)];
        TGroupTotals& used = used_[static_cast<int>(p)];
        // A running count belongs wholly to the periods that contain its login day. One begun on
        // 31 January and still running on 1 February adds nothing to February or to the new day.
        if (running && login >= start && login <= last) {
            used.units += running->units;
            used.amount += running->amount;
        }
        const TPeriodLimit& limit = settings_.Of(p);
        if (!limit.Active() || !running)
            continue;
        // Amount and units are separate limits with separate keys in seen_, so one period can
        // report both.
        for (const bool units : {false, true}) {
            const std::optional<std::int64_t> value = units ? limit.units : limit.amount;
            if (!value)
                continue;
            const std::int64_t u = units ? used.units : used.amount;
            if (AtPercent(u, *value, 100)) {
                // The insertion succeeds only once per period, kind of limit and event, which
                // keeps repeated calls from repeating the message. The next period has another
                // start and so can report again.
                if (seen_.insert({static_cast<int>(p), units, TLimitEventKind::Reached, start})
                        .second) {
                    // Reaching the limit says all the warning would have said.
                    seen_.insert({static_cast<int>(p), units, TLimitEventKind::Warning, start});
                    events.push_back({TLimitEventKind::Reached, p, units,
                                      std::string("Das Kostenlimit für den ") + LimitPeriodName(p) +
                                          " ist erreicht:\r" + UsedText(units, u, *value) + "."});
                }
            } else if (settings_.warnPercent > 0 && settings_.warnPercent < 100 &&
                       AtPercent(u, *value, settings_.warnPercent)) {
                // Comes into play only below the full limit and with a percentage from 1 to 99.
                // With a limit of 10,00 DM and 80 %, the warning comes at 8,00 DM; a jump from
                // 7,00 to 10,00 DM gives only the message that the limit is reached.
                if (seen_.insert({static_cast<int>(p), units, TLimitEventKind::Warning, start})
                        .second)
                    events.push_back({TLimitEventKind::Warning, p, units,
                                      std::string("Das Kostenlimit für den ") + LimitPeriodName(p) +
                                          " ist zu " + std::to_string(settings_.warnPercent) +
                                          " % erreicht:\r" + UsedText(units, u, *value) + "."});
            }
        }
    }
    return events;
}

// Works on the totals of the last Update, running count included, and gives a period with both
// limits two entries.
std::vector<TLimitStatus> TCostLimit::Statuses() const {
    std::vector<TLimitStatus> statuses;
    for (const TLimitPeriod p : LimitPeriods) {
        const TPeriodLimit& limit = settings_.Of(p);
        if (!limit.Active())
            continue;
        const TGroupTotals& used = used_[static_cast<int>(p)];
        if (limit.amount)
            statuses.push_back({p, false, used.amount, *limit.amount});
        if (limit.units)
            statuses.push_back({p, true, used.units, *limit.units});
    }
    // Nearest: the largest share of its limit; on a tie the shorter period, which is the
    // stricter one.
    std::stable_sort(statuses.begin(), statuses.end(),
                     [](const TLimitStatus& a, const TLimitStatus& b) {
                         // Compares the shares used / limit without dividing, which holds because
                         // limits are positive. For 8 of 10 against 150 of 200, 8 * 200 = 1600
                         // exceeds 150 * 10 = 1500, so the first is nearer. The products are
                         // formed in long double, as they could overflow 64-bit integers.
                         const auto lhs = static_cast<long double>(a.used) * b.limit;
                         const auto rhs = static_cast<long double>(b.used) * a.limit;
                         if (lhs != rhs)
                             return lhs > rhs;
                         // For the same period and equal shares neither goes first, and the stable
                         // sort keeps the amount ahead of the units.
                         return static_cast<int>(a.period) > static_cast<int>(b.period);
                     });
    return statuses;
}

// Gives nullopt when no limit is active.
std::optional<TLimitStatus> TCostLimit::Nearest() const {
    const std::vector<TLimitStatus> s = Statuses();
    if (s.empty())
        return std::nullopt;
    return s.front();
}

// Marks the limits already reached as reported, so the next Update does not announce them.
void TCostLimit::AcknowledgeReached() {
    for (const TLimitStatus& s : Statuses()) {
        if (!s.Reached())
            continue;
        // The start has to be the one Update puts into its keys for the same day, otherwise the
        // entries would not match and the message would still come.
        const std::int64_t start =
            DayNumber(LimitPeriodSpan(s.period, sums_.today, settings_.billingDay).first);
        seen_.insert({static_cast<int>(s.period), s.units, TLimitEventKind::Reached, start});
        // Without this entry, a limit raised afterwards could bring the warning for a period whose
        // limit was already acknowledged as reached.
        seen_.insert({static_cast<int>(s.period), s.units, TLimitEventKind::Warning, start});
    }
}

} // namespace kostolux
