// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a log in the viewer: loading the file and summing all entries, for logs of 100,000
// and 1,000,000 entries, with the memory the document holds per entry; and the pass that sizes
// the grid's columns.
#include "GenerateLog.h"
#include "log/LogDocument.h"
#include "log/LogSummary.h"
#include "log/LogViewerRules.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <malloc.h>

namespace {

using namespace kostolux;
namespace fs = std::filesystem;

bench::TGeneratedLogs logs("kostolux-bench", bench::TLogLines::Mixed);

std::size_t HeapInUse() {
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_OpenLog(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const fs::path path = logs.FileFor(entries);
    std::size_t memory = 0, heap = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        TLogLoadResult loaded = LoadLogDocument(path);
        heap = HeapInUse() - before;
        if (!loaded.document) {
            state.SkipWithError(loaded.error.c_str());
            return;
        }
        TLogSummary summary = UpdateSummary(*loaded.document, AllEntries(*loaded.document));
        benchmark::DoNotOptimize(summary);
        memory = loaded.document->MemoryBytes();
    }
    const double fileBytes = static_cast<double>(fs::file_size(path));
    state.counters["file_bytes_per_entry"] = fileBytes / entries;
    state.counters["doc_bytes_per_entry"] = static_cast<double>(memory) / entries;
    state.counters["heap_bytes_per_entry"] = static_cast<double>(heap) / entries;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileBytes));
}
BENCHMARK(BM_OpenLog)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The pass over a loaded log that finds what the grid's columns must make room for.
void BM_ColumnShapes(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    TLogLoadResult loaded = LoadLogDocument(logs.FileFor(entries));
    if (!loaded.document) {
        state.SkipWithError(loaded.error.c_str());
        return;
    }
    for (auto _ : state) {
        auto shapes = ColumnShapes(*loaded.document);
        benchmark::DoNotOptimize(shapes);
    }
}
BENCHMARK(BM_ColumnShapes)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
