// SPDX-License-Identifier: GPL-3.0-or-later
// Peak memory of the log viewer opening one file: created, read with all entries summed,
// shown and painted once on Qt's offscreen platform. Prints the file's size and the peak
// resident set (VmHWM) in KiB.
//
//   bench_viewer_memory FILE.LOG
#include "ViewerFakes.h"
#include "core/MemoryPorts.h"
#include "log/ConnectionLog.h"
#include "log/widgets/FrmLog.h"

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace kostolux;
using namespace kostolux::bench;

long PeakKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;) {
        if (key == "VmHWM:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        std::getline(status, key);
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: bench_viewer_memory LOGDATEI\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::filesystem::path file = std::filesystem::absolute(argv[1]);
    TQuietMessages messages;
    TSilentSound sound;
    TNoLogFileMenu menu;
    TNoNamePrompt prompt;
    TConnectionLog log(file.parent_path(), messages, sound, menu, prompt, [] { return false; });
    log.SetLogFileName(file.string());
    log.DisableLogging(); // no geometry written beside the file
    const TManualClock clock(EncodeDateTime(TDate{1999, 11, 17}, TTimeOfDay{12, 0, 0, 0}));
    const long before = PeakKiB();
    {
        TFrmLog viewer(TLogViewerSetup{.log = log, .messages = messages, .clock = clock});
        if (!viewer.FormShow())
            return 1;
        viewer.show();
        QCoreApplication::processEvents();
    }
    std::printf("%lld %ld %ld\n", static_cast<long long>(std::filesystem::file_size(file)), before,
                PeakKiB());
    return 0;
}
