// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the log viewer and the statistics window offscreen on logs of 100,000 and 1,000,000
// entries: the grid's model and view alone, and the whole windows up to their first paint.
#include "GenerateLog.h"
#include "ViewerFakes.h"
#include "core/MemoryPorts.h"
#include "log/ConnectionLog.h"
#include "log/widgets/FrmLog.h"
#include "log/widgets/FrmStatistik.h"
#include "log/widgets/LogGrid.h"
#include "log/widgets/LogTableModel.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

namespace {

using namespace kostolux;
using namespace kostolux::bench;
namespace fs = std::filesystem;

bench::TGeneratedLogs logs("kostolux-viewer-bench", bench::TLogLines::Uniform);

// Reading the file, the model over it and a grid with every entry selected.
void BM_OpenViewerModel(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const fs::path file = logs.FileFor(entries);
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

// The statistics window: the log read, every entry grouped by month, the estimate, shown and
// painted once, table and chart. The tariff comparison waits until its page is opened.
void BM_OpenStatisticsWindow(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const fs::path file = logs.FileFor(entries);
    TQuietMessages messages;
    const TManualClock clock(EncodeDateTime(TDate{1999, 11, 17}, TTimeOfDay{12, 0, 0, 0}));
    for (auto _ : state) {
        TFrmStatistik window(
            TStatisticsSetup{.messages = messages, .clock = clock, .logFile = file});
        if (!window.FormShow()) {
            state.SkipWithError("log not readable");
            return;
        }
        window.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.Statistics().total.amount);
    }
}
BENCHMARK(BM_OpenStatisticsWindow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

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
