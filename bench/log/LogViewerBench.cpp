// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the log viewer offscreen on logs of 100,000 and 1,000,000 entries: the grid's model
// and view alone, and the whole window up to its first paint.
#include "ConnectionLog.h"
#include "FrmLog.h"
#include "LogEntry.h"
#include "LogGrid.h"
#include "LogTableModel.h"
#include "MemoryPorts.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

using namespace kostolux;
namespace fs = std::filesystem;

// One program folder per size with a log of that many entries, removed at exit.
class TGeneratedLogs final {
public:
    ~TGeneratedLogs() {
        std::error_code ec;
        for (const auto& [entries, folder] : folders_)
            fs::remove_all(folder, ec);
    }

    const fs::path& FolderFor(int entries) {
        if (const auto it = folders_.find(entries); it != folders_.end())
            return it->second;
        const fs::path folder =
            fs::temp_directory_path() /
            ("kostolux-viewer-bench-" + std::to_string(::getpid()) + "-" + std::to_string(entries));
        fs::create_directories(folder);
        std::ofstream out(folder / "KOSTOLUX.LOG", std::ios::binary);
        out << LogHeader << "\r\n";
        char line[128];
        for (int i = 0; i < entries; ++i) {
            const int day = i / 40;
            const int seconds = 30 + (i * 7919) % 5400;
            const int units = 1 + seconds / 90;
            std::snprintf(line, sizeof line,
                          "Mo. %02d.%02d.%04d %02d:%02d:%02d %02d:%02d:%02d %02d:%02d:%02d C M "
                          "%3d %3d,%02d Provider\r\n",
                          1 + day % 28, 1 + day / 28 % 12, 1999 + day / 336, i % 24, i % 60, i % 59,
                          (i + 1) % 24, i % 60, i % 59, seconds / 3600, seconds / 60 % 60,
                          seconds % 60, units, units * 12 / 100, units * 12 % 100);
            out << line;
        }
        return folders_.emplace(entries, folder).first->second;
    }

private:
    std::map<int, fs::path> folders_;
};

TGeneratedLogs logs;

class TQuietMessages final : public IMessages {
public:
    void Error(const std::string&) override {}
    void Information(const std::string&) override {}
    bool Confirm(const std::string&) override { return false; }
};

class TNoLogFileMenu final : public ILogFileMenu {
public:
    void SetLogFileItems(const std::vector<std::string>&, int) override {}
    void SetProfileLogChoices(const std::vector<std::string>&) override {}
};

class TNoNamePrompt final : public INamePrompt {
public:
    std::optional<std::string> AskConnectionName(const std::string&) override {
        return std::nullopt;
    }
};

// Reading the file, the model over it and a grid with every entry selected.
void BM_OpenViewerModel(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const fs::path file = logs.FolderFor(entries) / "KOSTOLUX.LOG";
    for (auto _ : state) {
        TLogLoadResult loaded = LoadLogDocument(file);
        if (!loaded.document) {
            state.SkipWithError(loaded.error.c_str());
            return;
        }
        TLogTableModel model;
        TLogGrid grid;
        grid.SetRowHeight(16);
        grid.setModel(&model);
        model.SetDocument(std::move(*loaded.document));
        grid.HideHeaderRow();
        grid.selectAll();
        benchmark::DoNotOptimize(grid.selectionModel()->isRowSelected(entries / 2, {}));
    }
}
BENCHMARK(BM_OpenViewerModel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The whole viewer: created, read with all entries summed, shown and painted once.
void BM_OpenLogViewer(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const fs::path& folder = logs.FolderFor(entries);
    TQuietMessages messages;
    TSilentSound sound;
    TNoLogFileMenu menu;
    TNoNamePrompt prompt;
    TConnectionLog log(folder, messages, sound, menu, prompt, [] { return false; });
    log.SetLogFileName((folder / "KOSTOLUX.LOG").string());
    log.DisableLogging(); // no geometry written to the bench's folder
    const TManualClock clock(EncodeDateTime(TDate{1999, 11, 17}, TTimeOfDay{12, 0, 0, 0}));
    for (auto _ : state) {
        TFrmLog viewer(TLogViewerSetup{.log = log, .messages = messages, .clock = clock});
        if (!viewer.FormShow()) {
            state.SkipWithError("log not readable");
            return;
        }
        viewer.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(viewer.Marked());
    }
}
BENCHMARK(BM_OpenLogViewer)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
