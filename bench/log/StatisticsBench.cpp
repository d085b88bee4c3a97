// SPDX-License-Identifier: GPL-3.0-or-later
// Statistics, export and tariff comparison over generated logs of up to 100,000 entries.
#include "GenerateLog.h"
#include "log/LogExport.h"
#include "log/LogStatistics.h"
#include "log/TariffComparison.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kostolux;

// The function-local static is built on the first call and then shared by every benchmark here
// through Load, so they all read the same generated logs.
bench::TGeneratedLogs& Logs() {
    static bench::TGeneratedLogs logs("kostolux-bench-statistics", bench::TLogLines::Mixed);
    return logs;
}

TLogDocument Load(int entries) {
    TLogLoadResult loaded = LoadLogDocument(Logs().FileFor(entries));
    return std::move(*loaded.document);
}

// What the statistics window computes when it opens: the file read, its entries read, the
// months grouped and the estimate.
void BM_OpenStatistics(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    // Asked for once before the timed loop, so that any work FileFor does on the first request for
    // this size stays out of the measurement.
    Logs().FileFor(entries);
    for (auto _ : state) {
        const TLogDocument doc = Load(entries);
        const std::vector<TLogRecord> records = ReadLogRecords(doc, AllEntries(doc));
        TStatistics stats = GroupRecords(records, TStatisticsGrouping::Month);
        // Fixed dates keep the estimate's work independent of the day the benchmark runs.
        TEstimate estimate = EstimatePeriod(records, {2000, 1, 1}, {2000, 1, 31}, {2000, 1, 12});
        benchmark::DoNotOptimize(stats);
        benchmark::DoNotOptimize(estimate);
    }
    state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_OpenStatistics)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Grouping(benchmark::State& state) {
    // Loading and reading stay outside the loop, so only the grouping is timed, unlike in
    // BM_OpenStatistics.
    const TLogDocument doc = Load(100000);
    const std::vector<TLogRecord> records = ReadLogRecords(doc, AllEntries(doc));
    const auto grouping = static_cast<TStatisticsGrouping>(state.range(0));
    for (auto _ : state) {
        TStatistics stats = GroupRecords(records, grouping);
        benchmark::DoNotOptimize(stats);
    }
    // Indexed by the same argument that is cast to the grouping above, so the order must match the
    // enum's values, and a wider DenseRange needs more names.
    static const char* const names[] = {"Monat", "Tag", "Verbindung", "Zone"};
    state.SetLabel(names[state.range(0)]);
}
// DenseRange includes both ends: four runs, 0 to 3.
BENCHMARK(BM_Grouping)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_ExportCsv(benchmark::State& state) {
    const TLogDocument doc = Load(100000);
    const std::vector<TLogRecord> records = ReadLogRecords(doc, AllEntries(doc));
    for (auto _ : state) {
        // The string is built and freed within each iteration, so the time includes both.
        std::string csv = ExportRecordsCsv(doc, records, TCsvOptions{});
        benchmark::DoNotOptimize(csv);
    }
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

// Every entry counted by the charge counter once per distinct set of options (six of them).
void BM_TariffComparison(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const TLogDocument doc = Load(entries);
    const std::vector<TLogRecord> records = ReadLogRecords(doc, AllEntries(doc));
    for (auto _ : state) {
        TTariffComparison comparison = CompareTariffs(records, TComparisonSettings{});
        benchmark::DoNotOptimize(comparison);
    }
    // An entry counts once however many option sets it is counted under: one iteration over 1000
    // entries adds 1000 items, not 6000.
    state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_TariffComparison)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
