// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Logs of a given number of entries, as the writer leaves them, for the benchmarks.

#include "log/LogEntry.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace kostolux::bench {

enum class TLogLines {
    Uniform, // every entry a Monday's, named "Provider"
    Mixed,   // weekdays in turn, names of several lengths and unnamed entries
};

// Writes a header and `entries` lines; the times vary from line to line either way.
inline void WriteGeneratedLog(const std::filesystem::path& path, int entries, TLogLines lines) {
    static const char* const days[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
    static const char* const names[] = {"", "Provider", "T-Online", "Uni"};
    std::ofstream out(path, std::ios::binary);
    out << LogHeader << "\r\n";
    char line[128];
    for (int i = 0; i < entries; ++i) {
        const int day = i / 40;
        const int seconds = 30 + (i * 7919) % 5400;
        const int units = 1 + seconds / 90;
        const bool mixed = lines == TLogLines::Mixed;
        std::snprintf(line, sizeof line,
                      "%s. %02d.%02d.%04d %02d:%02d:%02d %02d:%02d:%02d "
                      "%02d:%02d:%02d C M %3d %3d,%02d",
                      mixed ? days[day % 7] : "Mo", 1 + day % 28, 1 + day / 28 % 12,
                      1999 + day / 336, i % 24, i % 60, i % 59, (i + 1) % 24, i % 60, i % 59,
                      seconds / 3600, seconds / 60 % 60, seconds % 60, units, units * 12 / 100,
                      units * 12 % 100);
        out << line;
        if (const char* name = mixed ? names[i % 4] : "Provider"; *name)
            out << ' ' << name;
        out << "\r\n";
    }
}

// One program folder per size holding its log as "KOSTOLUX.LOG", written when first asked
// for and removed at exit.
class TGeneratedLogs final {
public:
    TGeneratedLogs(std::string prefix, TLogLines lines)
        : prefix_(std::move(prefix)), lines_(lines) {}
    ~TGeneratedLogs() {
        std::error_code ec;
        for (const auto& [entries, folder] : folders_)
            std::filesystem::remove_all(folder, ec);
    }
    TGeneratedLogs(const TGeneratedLogs&) = delete;
    TGeneratedLogs& operator=(const TGeneratedLogs&) = delete;

    const std::filesystem::path& FolderFor(int entries) {
        if (const auto it = folders_.find(entries); it != folders_.end())
            return it->second;
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() /
            (prefix_ + "-" + std::to_string(::getpid()) + "-" + std::to_string(entries));
        std::filesystem::create_directories(folder);
        WriteGeneratedLog(folder / FileName, entries, lines_);
        return folders_.emplace(entries, folder).first->second;
    }
    std::filesystem::path FileFor(int entries) { return FolderFor(entries) / FileName; }

    static constexpr const char* FileName = "KOSTOLUX.LOG";

private:
    std::string prefix_;
    TLogLines lines_;
    std::map<int, std::filesystem::path> folders_;
};

} // namespace kostolux::bench
