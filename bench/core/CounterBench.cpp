// SPDX-License-Identifier: GPL-3.0-or-later
// A 24-hour `kosten` run (about 87,000 ticks, most of which book nothing) and the cost of a
// single tick.
#include "../log/GenerateLog.h"
#include "Calculator.h"
#include "core/ChargeCounter.h"
#include "core/MemoryPorts.h"
#include "log/CostLimit.h"
#include "log/LogSummary.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace kostolux;

void BM_Kosten24Hours(benchmark::State& state) {
    TCostRequest request;
    request.zone = static_cast<TTariffZone>(state.range(0));
    request.start = EncodeDateTime(TDate{1999, 11, 15}, TTimeOfDay{10, 0, 0, 0});
    request.durationMs = 24LL * 3600 * 1000;
    request.name = "Provider";
    const TTickMode mode = state.range(1) == 0 ? TTickMode::Events : TTickMode::Every;
    for (auto _ : state) {
        TCostResult result = SimulateCount(request, mode);
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(std::string(ZoneInfo[request.zone].iniCode) +
                   (mode == TTickMode::Events ? ", Takte mit Buchung" : ", jeder Takt"));
}
// Second argument: 0 wakes the counter only at the ticks that book something (what `kosten`
// and the tariff comparison do), 1 at every tick.
BENCHMARK(BM_Kosten24Hours)
    ->ArgsProduct({{tzCity, tzRegion200, tzTOnline, tzService01908}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

class TAlwaysUp final : public IConnectionPoller {
public:
    TPollResult PollConnections(const TCountState&) override {
        return {.connected = true, .dialledEntry = std::nullopt};
    }
};

class TNullLog final : public IConnectionLog {
public:
    bool LogEnabled() const override { return false; }
    std::string LogFileName() const override { return {}; }
    void SetLogFileName(const std::string&) override {}
    std::string LogFilePathFor(const std::string& b) const override { return b; }
    void OpenLogFile() override {}
    void WriteCrashMarker(const TEntryTail&) override {}
    void WriteEntryHead(TDateTime) override {}
    void WriteEntryTail(const TEntryTail&) override {}
};

void BM_OneTick(benchmark::State& state) {
    TManualClock clock(EncodeDateTime(TDate{1999, 11, 15}, TTimeOfDay{10, 0, 0, 0}));
    TCounterSettingsValues settings;
    TDisplayState view;
    TNoWindow window;
    TAlwaysUp line;
    TNullLog log;
    const TNoProfiles profiles;
    TSilentSound sound;
    TChargeCounter counter(
        TCounterPorts{clock, settings, view, window, line, log, profiles, sound});
    counter.ToggleCount();
    for (auto _ : state) {
        clock.AdvanceMs(988);
        counter.Tick();
    }
}
BENCHMARK(BM_OneTick);

// The tick with the cost limit watched over a log of state.range(0) entries, as the program
// runs it: the log is summed when the count begins, each tick adds the running count.
void BM_OneTickWithCostLimit(benchmark::State& state) {
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() /
        ("kostolux-bench-limit-" + std::to_string(::getpid()) + ".LOG");
    bench::WriteGeneratedLog(log, static_cast<int>(state.range(0)), bench::TLogLines::Mixed);
    // A day within the generated log's months (January to September 1999).
    TManualClock clock(EncodeDateTime(TDate{1999, 5, 17}, TTimeOfDay{10, 0, 0, 0}));
    TCounterSettingsValues settings;
    TDisplayState view;
    TNoWindow window;
    TAlwaysUp line;
    TNullLog nullLog;
    const TNoProfiles profiles;
    TSilentSound sound;
    TChargeCounter counter(
        TCounterPorts{clock, settings, view, window, line, nullLog, profiles, sound});
    TCostLimit limit([&] { return std::vector<std::filesystem::path>{log}; });
    TCostLimitSettings limits;
    for (TPeriodLimit& p : limits.periods)
        p = {true, 1000 * AmountUnitsPerDm, 100000};
    limit.SetSettings(limits);
    counter.ToggleCount();
    const TDate today = DecodeDate(clock.Now());
    limit.Update(today, std::nullopt); // the sum when the count begins
    for (auto _ : state) {
        clock.AdvanceMs(988);
        counter.Tick();
        const auto events = limit.Update(
            today, TRunningCount{today, counter.PaidUnits(), counter.UnitAmountMilli() * 100});
        benchmark::DoNotOptimize(events);
    }
    state.counters["Eintraege"] = static_cast<double>(limit.LogSums().used[1].entries);
    std::filesystem::remove(log);
}
BENCHMARK(BM_OneTickWithCostLimit)->Arg(10000);

// Summing that log once, at the start of a count.
void BM_CostLimitLogSum(benchmark::State& state) {
    const std::filesystem::path log = std::filesystem::temp_directory_path() /
                                      ("kostolux-bench-sum-" + std::to_string(::getpid()) + ".LOG");
    bench::WriteGeneratedLog(log, static_cast<int>(state.range(0)), bench::TLogLines::Mixed);
    for (auto _ : state)
        benchmark::DoNotOptimize(SumLogFiles({log}, TDate{1999, 5, 17}, 1));
    std::filesystem::remove(log);
}
BENCHMARK(BM_CostLimitLogSum)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// What the limit does at a count's start and end with its running sums: the head or the tail
// of one entry appended, the log read from where the last read stopped.
void BM_CostLimitRefreshAfterAppend(benchmark::State& state) {
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() /
        ("kostolux-bench-refresh-" + std::to_string(::getpid()) + ".LOG");
    bench::WriteGeneratedLog(log, static_cast<int>(state.range(0)), bench::TLogLines::Mixed);
    TCostLimit limit([&] { return std::vector<std::filesystem::path>{log}; });
    const TDate today{1999, 5, 17};
    limit.Update(today, std::nullopt);
    const std::string head = "Mo. 17.05.1999 10:00:00 ";
    const std::string tail = "10:04:30 00:04:30 C V   3   0,36 Provider\r\n";
    bool headNext = true;
    for (auto _ : state) {
        state.PauseTiming();
        {
            std::ofstream out(log, std::ios::binary | std::ios::app);
            out << (headNext ? head : tail);
        }
        headNext = !headNext;
        state.ResumeTiming();
        limit.Refresh();
        benchmark::DoNotOptimize(limit.Update(today, std::nullopt));
    }
    state.counters["Eintraege"] = static_cast<double>(limit.LogSums().used[0].entries);
    std::filesystem::remove(log);
}
BENCHMARK(BM_CostLimitRefreshAfterAppend)->Arg(10000)->Arg(1000000);

} // namespace
