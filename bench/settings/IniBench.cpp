// SPDX-License-Identifier: GPL-3.0-or-later
// The program's load at start-up and its save at the end on INI files of 9 and 90 MB in
// Windows-1252: the program's own sections first, then a great many sections of other
// entries (as a file that has collected them for years, or that another program has filled).
#include "CounterFixture.h"
#include "FakeControls.h"
#include "RecordingMessages.h"
#include "settings/ConfigStore.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace kostolux;
namespace fs = std::filesystem;

class TLargeIni final {
public:
    TLargeIni() {
        std::string pattern = (fs::temp_directory_path() / "kostolux-bench-ini-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            folder_ = pattern;
    }
    ~TLargeIni() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    const fs::path& Folder() const { return folder_; }
    fs::path Ini() const { return folder_ / "kostolux.INI"; }

    // The file anew with about `megabytes` of other sections behind the program's own.
    void Write(int megabytes) const {
        std::ofstream out(Ini(), std::ios::binary | std::ios::trunc);
        out << "[Fenster]\r\nXPos=100\r\nYPos=200\r\n[Konfiguration]\r\nZone=City\r\n"
               "Sound=/home/anna/Kl\xe4nge/ende.wav\r\n[CityPlus]\r\nEinheiten=400\r\n";
        const std::size_t target = static_cast<std::size_t>(megabytes) << 20;
        std::size_t written = 0;
        for (int section = 0; written < target; ++section) {
            std::string text = "[Altes Konto " + std::to_string(section) + "]\r\n";
            for (int key = 0; key < 10; ++key)
                text += std::to_string(key) + "=Wert " + std::to_string(section * 10 + key) +
                        " einer alten Verbindung\r\n";
            out << text;
            written += text.size();
        }
    }

private:
    fs::path folder_;
};

struct TRun final {
    explicit TRun(const fs::path& folder)
        : store(controls, rig.counter, rig.log, messages, rig.clock, ProgramPathsIn(folder)) {
        store.ParseCommandLine({});
    }
    test::TCounterRig rig;
    test::TFakeControls controls;
    test::TRecordingMessages messages;
    TConfigStore store;
};

void BM_LoadAtStartUp(benchmark::State& state) {
    TLargeIni ini;
    ini.Write(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TRun run(ini.Folder());
        if (!run.store.Load(true))
            state.SkipWithError("load failed");
    }
}

void BM_SaveAtTheEnd(benchmark::State& state) {
    TLargeIni ini;
    ini.Write(static_cast<int>(state.range(0)));
    TRun run(ini.Folder());
    run.store.Load(true);
    int x = 0;
    for (auto _ : state) {
        run.controls.SetWindowPos(++x, 7); // a save that changes something
        if (!run.store.Save())
            state.SkipWithError("save failed");
    }
}

BENCHMARK(BM_LoadAtStartUp)
    ->Arg(9)
    ->Arg(90)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveAtTheEnd)
    ->Arg(9)
    ->Arg(90)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
