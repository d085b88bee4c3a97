// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/TariffComparison.h"

#include "core/BillingPeriod.h"
#include "log/CountSimulation.h"
#include "log/LogSummary.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

namespace kostolux {

namespace {

// Splits the log records into entries that can be priced again and entries that keep their logged
// amount, then counts the former under several sets of tariff options. The priceable entries are
// sorted by start and cut into billing periods, because used allowances carry over from one entry
// to the next within a period. Each pair of option set and period is one task for a small pool of
// threads, which share only the task counter and the progress and cancel fields of TComparisonRun.
// The sums per option set then become the labelled lines, with the logged amounts of the unpriced
// entries added back.
constexpr std::int64_t AmountUnitsPerMilli = AmountUnitsPerDm / 1000;
// The machine is shared with the user's other programs.
constexpr std::size_t MaxComparisonThreads = 8;

// One set of options to count with. Equality is what lets CompareTariffs count identical sets once
// and recognise the options in effect now.
struct TVariant final {
    bool cityWeekend = false;
    bool cityPlus = false;
    bool isdn = false;
    bool bundling = false;
    bool tOnlineAsCity = false;
    friend bool operator==(const TVariant&, const TVariant&) = default;
};

// An entry that passed the checks of CompareTariffs, so its record has date, login and duration.
// The record is borrowed from the caller's vector, which must stay unchanged while the count runs.
struct TPriceable final {
    const TLogRecord* record;
    TTariffZone zone;
    TDateTime start;
};

// Zones without a tariff zone to count with give nullopt, and their entries keep the logged
// amount. WhyUnpriced must have a fitting reason for each such letter.
std::optional<TTariffZone> ZoneOfLetter(char letter) {
    switch (letter) {
    case 'C':
        return tzCity;
    case '5':
        return tzRegion50;
    case '2':
        return tzRegion200;
    case 'T':
        return tzTOnline;
    default:
        return std::nullopt;
    }
}

// Only for records that CompareTariffs turned down: a complete record of zone C would end up at
// the last line and be called unknown. Damage is tested first, so an unreadable row of zone S is
// reported as damaged.
std::string WhyUnpriced(const TLogRecord& r) {
    if (!r.Complete() || !r.loginSeconds)
        return "Zeile beschädigt: Datum, Login, Dauer, Einheiten oder Betrag nicht lesbar";
    if (r.zone == 'S')
        return "Servicenummer: welche Rufnummerngasse gewählt wurde, steht nicht in der Logdatei";
    if (r.zone == 'F')
        return "Zone F (Fern) gibt es im Tarif von 1999/2000 nicht mehr";
    return "unbekannte Zone \"" + std::string(1, r.zone) + "\"";
}

// Entries of one billing period: the allowances begin at zero with its first entry.
struct TSegment final {
    // Indexes into the sorted entries, end exclusive.
    std::size_t first;
    std::size_t end;
};

// Needs the entries sorted by start. A period then forms one unbroken run, and a change of its
// first day is enough to find the border. Without entries the result is empty.
std::vector<TSegment> BillingSegments(const std::vector<TPriceable>& entries, int billingDay) {
    std::vector<TSegment> segments;
    std::optional<TDate> periodStart;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TDate start = CurrentBillingPeriod(*entries[i].record->date, billingDay).first;
        if (start != periodStart) {
            if (!segments.empty())
                segments.back().end = i;
            // The end is provisional: the next period's first entry pulls it back, and the last
            // segment keeps it. With 10 entries and a new period at index 6 this gives 0 to 6 and
            // 6 to 10.
            segments.push_back(TSegment{i, entries.size()});
            periodStart = start;
        }
    }
    return segments;
}

// Progress is brought forward in steps, so the counting threads seldom meet on it.
constexpr std::int64_t ProgressStep = 64;

// Counts one period in order, feeding the used allowances of each result into the next request;
// the entries of a segment therefore cannot be split among threads. The result is in
// 1/AmountUnitsPerDm DM. After a cancel it is a meaningless 0, which CompareTariffs discards.
std::int64_t PriceSegment(const std::vector<TPriceable>& entries, TSegment segment,
                          const TVariant& variant, const TComparisonSettings& settings,
                          TComparisonRun& run) {
    std::int64_t total = 0;
    int cityPlusUsed = 0;
    int tOnlineUsed = 0;
    for (std::size_t i = segment.first; i < segment.end; ++i) {
        if ((i - segment.first) % ProgressStep == 0) {
            // Relaxed order is enough: the flag and the progress guard no other data, and the
            // amounts become visible to the caller when the threads are joined.
            if (run.cancel.load(std::memory_order_relaxed))
                return 0;
            if (i > segment.first)
                run.done.fetch_add(ProgressStep, std::memory_order_relaxed);
        }
        const TPriceable& e = entries[i];
        TCostRequest request;
        request.zone = variant.tOnlineAsCity && e.zone == tzTOnline ? tzCity : e.zone;
        request.start = e.start;
        request.durationMs = static_cast<std::int64_t>(*e.record->durationSeconds) * 1000;
        request.cityWeekend = variant.cityWeekend;
        request.cityPlus = variant.cityPlus;
        request.cityPlusUsed = cityPlusUsed;
        request.cityPlusAllowance = settings.cityPlusAllowance;
        request.isdn = variant.isdn;
        request.bundling = variant.bundling;
        request.tOnlineUsed = tOnlineUsed;
        const TCostResult result = SimulateCount(request);
        cityPlusUsed = result.cityPlusUsed;
        tOnlineUsed = result.tOnlineUsed;
        total += result.amountMilli * AmountUnitsPerMilli;
    }
    const auto counted = static_cast<std::int64_t>(segment.end - segment.first);
    // Adds what the steps in the loop have not reported. For 130 entries the loop adds 64 at
    // offsets 64 and 128, leaving 130 - 129 / 64 * 64 = 2; for 64 entries it adds nothing, and the
    // whole 64 come here.
    run.done.fetch_add(counted - (counted - 1) / ProgressStep * ProgressStep,
                       std::memory_order_relaxed);
    return total;
}

// The totals of each variant. Billing periods are independent of one another, so every
// (variant, period) pair is counted on its own, spread over the processor's cores; each count
// has its own counter and clock and shares nothing but the constant tariff tables.
std::vector<std::int64_t> PriceVariants(const std::vector<TPriceable>& entries,
                                        const std::vector<TVariant>& variants,
                                        const TComparisonSettings& settings, TComparisonRun& run) {
    const std::vector<TSegment> segments = BillingSegments(entries, settings.billingDay);
    // Task t stands for variant t / segments and period t % segments: with 3 periods, task 7 is
    // variant 2, period 1. Without entries there are no tasks, so neither division is reached.
    const std::size_t tasks = variants.size() * segments.size();
    std::vector<std::int64_t> amounts(tasks, 0);
    std::atomic<std::size_t> nextTask{0};
    const auto work = [&] {
        // Each number is handed out once, so no two threads write the same element of amounts and
        // no lock is needed.
        for (std::size_t t; (t = nextTask.fetch_add(1)) < tasks;)
            amounts[t] = PriceSegment(entries, segments[t % segments.size()],
                                      variants[t / segments.size()], settings, run);
    };
    // hardware_concurrency may return 0 when the number of cores is unknown, hence the floor of 1.
    const std::size_t threads = std::min<std::size_t>(
        {tasks, std::max(1u, std::thread::hardware_concurrency()), MaxComparisonThreads});
    {
        // The calling thread works too, so one helper fewer is started. The block's end joins the
        // helpers; only after it are the amounts complete and the locals that work refers to free
        // to go.
        std::vector<std::jthread> helpers;
        for (std::size_t i = 1; i < threads; ++i)
            helpers.emplace_back(work);
        work();
    }
    std::vector<std::int64_t> totals(variants.size(), 0);
    for (std::size_t t = 0; t < tasks; ++t)
        totals[t / segments.size()] += amounts[t];
    return totals;
}

} // namespace

TTariffComparison CompareTariffs(const std::vector<TLogRecord>& records,
                                 const TComparisonSettings& settings) {
    TComparisonRun run;
    // Nobody else can reach this run to cancel it, so the result is present.
    return *CompareTariffs(records, settings, run);
}

std::optional<TTariffComparison> CompareTariffs(const std::vector<TLogRecord>& records,
                                                const TComparisonSettings& settings,
                                                TComparisonRun& run) {
    TTariffComparison comparison;
    std::vector<TPriceable> entries;
    std::int64_t unpricedAmount = 0;
    for (const TLogRecord& r : records) {
        ++comparison.entries;
        if (r.amount)
            comparison.logged += *r.amount;
        const std::optional<TTariffZone> zone = ZoneOfLetter(r.zone);
        if (r.Complete() && r.loginSeconds && zone) {
            // 45296 seconds become 12:34:56.
            const TDateTime start = EncodeDateTime(*r.date, TTimeOfDay{*r.loginSeconds / 3600,
                                                                       *r.loginSeconds / 60 % 60,
                                                                       *r.loginSeconds % 60, 0});
            entries.push_back(TPriceable{&r, *zone, start});
            continue;
        }
        const std::int64_t logged = r.amount.value_or(0);
        unpricedAmount += logged;
        comparison.unpriced.push_back(
            TUnpricedEntry{r.row, DescribeRow(r), WhyUnpriced(r), logged});
    }
    comparison.repriced = static_cast<std::int64_t>(entries.size());
    // The allowances are used up in the order the connections were made.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TPriceable& a, const TPriceable& b) { return a.start < b.start; });

    // The T-Online switch has no setting behind it, so it is off in the options of now.
    const TVariant now{settings.cityWeekend, settings.cityPlus, settings.isdn, settings.bundling,
                       false};
    std::vector<std::pair<std::string, TVariant>> wanted;
    const auto with = [&](auto change) {
        TVariant v = now;
        change(v);
        return v;
    };
    wanted.emplace_back("Neu berechnet mit den Einstellungen von jetzt", now);
    wanted.emplace_back("CityWeekend gebucht", with([](TVariant& v) { v.cityWeekend = true; }));
    wanted.emplace_back("ohne CityWeekend", with([](TVariant& v) { v.cityWeekend = false; }));
    wanted.emplace_back("CityPlus gebucht (" + std::to_string(settings.cityPlusAllowance) +
                            " Einheiten je Abrechnungszeitraum)",
                        with([](TVariant& v) { v.cityPlus = true; }));
    wanted.emplace_back("ohne CityPlus", with([](TVariant& v) { v.cityPlus = false; }));
    wanted.emplace_back("Analoganschluss", with([](TVariant& v) { v.isdn = false; }));
    wanted.emplace_back("ISDN-Anschluss", with([](TVariant& v) { v.isdn = true; }));
    wanted.emplace_back("mit ISDN-Kanalbündelung", with([](TVariant& v) { v.bundling = true; }));
    wanted.emplace_back("ohne ISDN-Kanalbündelung", with([](TVariant& v) { v.bundling = false; }));
    wanted.emplace_back("T-Online-Verbindungen als City-Verbindungen, ohne T-Online-Tarif",
                        with([](TVariant& v) { v.tOnlineAsCity = true; }));

    // Of each booked and not booked pair one equals the options of now. The ten lines thus need
    // six counts: now, four switched options, and T-Online as City.
    std::vector<TVariant> distinct;
    for (const auto& [label, variant] : wanted)
        if (std::find(distinct.begin(), distinct.end(), variant) == distinct.end())
            distinct.push_back(variant);
    // Set before the first thread starts, so that progress has its total to be measured against.
    run.total.store(static_cast<std::int64_t>(entries.size() * distinct.size()));
    const std::vector<std::int64_t> totals = PriceVariants(entries, distinct, settings, run);
    // Some amounts may be 0 from stopped segments, so nothing of a cancelled run is returned.
    if (run.cancel.load())
        return std::nullopt;
    for (const auto& [label, variant] : wanted) {
        const auto at = std::find(distinct.begin(), distinct.end(), variant) - distinct.begin();
        TComparisonLine line;
        line.label = label;
        // True for several lines: the first, and the one of each pair that matches the settings.
        line.current = variant == now;
        // The logged total contains the unpriced entries as well, so they cancel out of the
        // difference. Logged 5 DM, 1 DM of it unpriced, and 3 DM for the rest counted again give
        // an amount of 4 DM and a difference of -1 DM.
        line.amount = totals[static_cast<std::size_t>(at)] + unpricedAmount;
        line.difference = line.amount - comparison.logged;
        comparison.lines.push_back(std::move(line));
    }
    return comparison;
}

} // namespace kostolux
