// SPDX-License-Identifier: GPL-3.0-or-later
// The spacing of the program's real ticks: the whole program on the offscreen platform
// with a manual count, its timer "Timer1" as the program sets it up and, for comparison,
// switched to Qt's coarse timer. Prints a Markdown table: spacing of the timer's events and
// the seconds of the count that the display skipped or showed twice.
//
//   bench_tick_spacing [TICKS]     (default 60 per timer kind)
#include "platform/DialUpFactory.h"
#include "settings/ProgramFolder.h"
#include "ui/FrmMain.h"
#include "ui/Kostolux.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using TSteady = std::chrono::steady_clock;

struct TRun {
    std::vector<double> gapsMs;
    int secondsSkipped = 0;
    int secondsShownTwice = 0;
};

int Seconds(const QString& hms) {
    const QStringList parts = hms.split(':');
    return parts.size() == 3 ? parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt()
                             : -1;
}

TRun Measure(Qt::TimerType type, int ticks) {
    char pattern[] = "/tmp/kostolux-tick-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    TRun run;
    {
        kostolux::TDesktopServices services = kostolux::DesktopServices();
        services.dialUp = kostolux::CreateNoDialUp();
        kostolux::TKostolux program(kostolux::ProgramPathsIn(folder), {}, std::move(services));
        if (!program.StartUp())
            return run;
        auto* timer = program.findChild<QTimer*>("Timer1");
        timer->stop();
        timer->setTimerType(type);
        program.FrmMain().BtnStartStop()->click();
        timer->start();

        std::vector<TSteady::time_point> events;
        std::vector<QString> shown;
        QEventLoop loop;
        QObject::connect(timer, &QTimer::timeout, &loop, [&] { events.push_back(TSteady::now()); });
        // Queued after the program's own queued tick: the display as that tick left it.
        QObject::connect(
            timer, &QTimer::timeout, &loop,
            [&] {
                shown.push_back(program.FrmMain().Field("LblZeit")->text());
                if (static_cast<int>(shown.size()) >= ticks)
                    loop.quit();
            },
            Qt::QueuedConnection);
        loop.exec();
        program.FrmMain().BtnStartStop()->click();
        program.Shutdown();

        for (std::size_t i = 1; i < events.size(); ++i)
            run.gapsMs.push_back(
                std::chrono::duration<double, std::milli>(events[i] - events[i - 1]).count());
        std::set<int> distinct;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            distinct.insert(Seconds(shown[i]));
            if (i > 0 && shown[i] == shown[i - 1])
                ++run.secondsShownTwice;
        }
        const int span = Seconds(shown.back()) - Seconds(shown.front()) + 1;
        run.secondsSkipped = span - static_cast<int>(distinct.size());
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return run;
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

} // namespace

int main(int argc, char** argv) {
    const int ticks = argc > 1 ? std::max(3, std::atoi(argv[1])) : 60;
    QApplication app(argc, argv);
    std::printf("| timer | ticks | spacing min / median / max (ms) | seconds of the count skipped "
                "| seconds shown on two ticks |\n|---|---|---|---|---|\n");
    for (const auto& [name, type] :
         {std::pair{"as the program sets it (precise)", Qt::PreciseTimer},
          std::pair{"Qt's coarse default, for comparison", Qt::CoarseTimer}}) {
        const TRun run = Measure(type, ticks);
        if (run.gapsMs.empty())
            return 1;
        std::printf("| %s | %d | %.1f / %.1f / %.1f | %d | %d |\n", name, ticks,
                    Percentile(run.gapsMs, 0.0), Percentile(run.gapsMs, 0.5),
                    Percentile(run.gapsMs, 1.0), run.secondsSkipped, run.secondsShownTwice);
        std::fflush(stdout);
    }
    return 0;
}
