// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a log in the viewer: loading the file and summing all entries, for logs of 100,000
// and 1,000,000 entries, with the memory the document holds per entry.
#include "LogDocument.h"
#include "LogEntry.h"
#include "LogSummary.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <string>
#include <unistd.h>

namespace {

using namespace kostolux;
namespace fs = std::filesystem;

// A log of `entries` lines as the writer leaves them, one file per size, removed at exit.
class TGeneratedLogs final {
public:
    ~TGeneratedLogs() {
        std::error_code ec;
        for (const auto& [entries, path] : paths_)
            fs::remove(path, ec);
    }

    const fs::path& For(int entries) {
        auto it = paths_.find(entries);
        if (it != paths_.end())
            return it->second;
        const fs::path path =
            fs::temp_directory_path() / ("kostolux-bench-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(entries) + ".LOG");
        std::ofstream out(path, std::ios::binary);
        out << LogHeader << "\r\n";
        static const char* const days[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
        static const char* const names[] = {"", "Provider", "T-Online", "Uni"};
        char line[128];
        for (int i = 0; i < entries; ++i) {
            const int day = i / 40;
            const int seconds = 30 + (i * 7919) % 5400;
            const int units = 1 + seconds / 90;
            std::snprintf(line, sizeof line,
                          "%s. %02d.%02d.%04d %02d:%02d:%02d %02d:%02d:%02d "
                          "%02d:%02d:%02d C M %3d %3d,%02d",
                          days[day % 7], 1 + day % 28, 1 + day / 28 % 12, 1999 + day / 336, i % 24,
                          i % 60, i % 59, (i + 1) % 24, i % 60, i % 59, seconds / 3600,
                          seconds / 60 % 60, seconds % 60, units, units * 12 / 100,
                          units * 12 % 100);
            out << line;
            if (const char* name = names[i % 4]; *name)
                out << ' ' << name;
            out << "\r\n";
        }
        return paths_.emplace(entries, path).first->second;
    }

private:
    std::map<int, fs::path> paths_;
};

TGeneratedLogs logs;

std::size_t HeapInUse() {
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_OpenLog(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const fs::path& path = logs.For(entries);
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

} // namespace
