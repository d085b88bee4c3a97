// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the crash and fault tests share: the number of kill points, a seeded random source,
// the tally printed at the end, a child process killed at a chosen moment, and the rules a
// log file has to keep whatever moment a process died in.

#include "log/LogEntry.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kostolux::stress {

namespace fs = std::filesystem;

// KOSTOLUX_STRESS_KILLS=N asks every kill test for N kill points instead of its default.
inline int KillBudget(int defaultKills) {
    const char* value = std::getenv("KOSTOLUX_STRESS_KILLS");
    if (value == nullptr || *value == '\0')
        return defaultKills;
    const long n = std::strtol(value, nullptr, 10);
    return n > 0 ? static_cast<int>(n) : defaultKills;
}

// KOSTOLUX_STRESS_SEED=N repeats a run; the seed in use is printed with every test.
inline std::uint64_t Seed() {
    const char* value = std::getenv("KOSTOLUX_STRESS_SEED");
    if (value != nullptr && *value != '\0')
        return std::strtoull(value, nullptr, 10);
    return 20000101;
}

inline std::mt19937_64 SeededRandom(std::string_view testName) {
    const std::uint64_t seed = Seed() ^ std::hash<std::string_view>{}(testName);
    std::printf("Startwert %s: %llu\n", std::string(testName).c_str(),
                static_cast<unsigned long long>(Seed()));
    return std::mt19937_64(seed);
}

inline int Uniform(std::mt19937_64& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

// Kill points tried by the tests of this program, printed per test and once at the end.
inline int& KillTally() {
    static int tally = 0;
    return tally;
}

inline void ReportKills(std::string_view what, int kills) {
    KillTally() += kills;
    std::printf("Abbruchpunkte (%s): %d\n", std::string(what).c_str(), kills);
    std::fflush(stdout);
}

class TKillTallyPrinter final : public ::testing::Environment {
public:
    void TearDown() override {
        std::printf("Abbruchpunkte: %d\n", KillTally());
        std::fflush(stdout);
    }
};

// Runs body in a child process and kills it with SIGKILL after delayUs microseconds; body
// never returns normally. True when the child was still running when it was killed.
inline bool RunAndKill(const std::function<void()>& body, int delayUs) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        body();
        ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// ---- Log rules -------------------------------------------------------------------------

inline const std::string HeaderLine = std::string(LogHeader) + "\r\n";

// The tail as the writer builds it: logout, duration, zone, tariff, units, amount, name.
inline const std::regex& TailPattern() {
    static const std::regex pattern(
        R"(\d\d:\d\d:\d\d \d\d:\d\d:\d\d [C52STF] [MFVN$PS] [ \d]{2}\d+ [ \d]+\d,\d\d( .+)?)");
    return pattern;
}

inline const std::regex& HeadPattern() {
    static const std::regex pattern(
        R"((Mo|Di|Mi|Do|Fr|Sa|So)\. \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d )");
    return pattern;
}

inline int SecondsOf(std::string_view hhmmss) {
    const auto two = [&](std::size_t at) {
        return (hhmmss[at] - '0') * 10 + (hhmmss[at + 1] - '0');
    };
    return two(0) * 3600 + two(3) * 60 + two(6);
}

enum class TLineKind { Entry, TailOnly, Broken };

struct TLogLine final {
    TLineKind kind = TLineKind::Broken;
    std::string text;
    // Time of day of the count's start in seconds: the login of an entry, logout less
    // duration of a tail that stands alone (a crash between the marker and the head).
    int startSecond = -1;
};

inline TLogLine ClassifyLine(const std::string& text) {
    TLogLine line{TLineKind::Broken, text, -1};
    if (text.size() >= 24 && std::regex_match(text.substr(0, 24), HeadPattern()) &&
        std::regex_match(text.substr(24), TailPattern())) {
        line.kind = TLineKind::Entry;
        line.startSecond = SecondsOf(std::string_view(text).substr(15, 8));
        // The logout is start plus duration; a line that says otherwise was put together
        // from two counts.
        const int logout = SecondsOf(std::string_view(text).substr(24, 8));
        const int duration = SecondsOf(std::string_view(text).substr(33, 8));
        if ((line.startSecond + duration) % 86400 != logout)
            line.kind = TLineKind::Broken;
    } else if (std::regex_match(text, TailPattern())) {
        line.kind = TLineKind::TailOnly;
        const int logout = SecondsOf(std::string_view(text).substr(0, 8));
        const int duration = SecondsOf(std::string_view(text).substr(9, 8));
        line.startSecond = ((logout - duration) % 86400 + 86400) % 86400;
    }
    return line;
}

struct TLogShape final {
    bool headerOk = false;
    std::vector<TLogLine> lines; // complete lines behind the header
    std::string openHead;        // a last line without line end
    std::vector<std::string> problems;
    bool Ok() const { return headerOk && problems.empty(); }
};

// Splits a log file into its complete lines and an open head, and notes everything that a
// log must never hold: a missing header, a line end other than CR LF, a broken line, an open
// last line that is no head.
inline TLogShape ShapeOf(const std::string& bytes) {
    TLogShape shape;
    shape.headerOk = bytes.rfind(HeaderLine, 0) == 0;
    if (!shape.headerOk) {
        shape.problems.push_back("header missing");
        return shape;
    }
    std::size_t pos = HeaderLine.size();
    while (pos < bytes.size()) {
        const std::size_t lf = bytes.find('\n', pos);
        if (lf == std::string::npos) {
            shape.openHead = bytes.substr(pos);
            if (!std::regex_match(shape.openHead, HeadPattern()))
                shape.problems.push_back("open last line is no head: '" + shape.openHead + "'");
            break;
        }
        if (lf == pos || bytes[lf - 1] != '\r') {
            shape.problems.push_back("line without CR LF at byte " + std::to_string(pos));
            pos = lf + 1;
            continue;
        }
        TLogLine line = ClassifyLine(bytes.substr(pos, lf - 1 - pos));
        if (line.kind == TLineKind::Broken)
            shape.problems.push_back("broken line: '" + line.text + "'");
        shape.lines.push_back(std::move(line));
        pos = lf + 1;
    }
    return shape;
}

// Every count appears once: no two lines carry the same start.
inline std::vector<std::string> DuplicatedCounts(const TLogShape& shape) {
    std::vector<std::string> duplicates;
    for (std::size_t i = 0; i < shape.lines.size(); ++i)
        for (std::size_t j = i + 1; j < shape.lines.size(); ++j)
            if (shape.lines[i].startSecond == shape.lines[j].startSecond)
                duplicates.push_back(shape.lines[i].text + " / " + shape.lines[j].text);
    return duplicates;
}

inline std::string ReadAll(const fs::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr)
        return {};
    std::string bytes;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

inline std::optional<std::string> ReadIfPresent(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return std::nullopt;
    return ReadAll(file);
}

inline void WriteAll(const fs::path& file, const std::string& bytes) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr) << file;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The names in a folder, sorted.
inline std::vector<std::string> FileNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The temporary file names of the careful writers: "." + file name + "." + writer's suffix.
inline bool IsTemporaryOf(const std::string& name, const std::string& fileName) {
    return name.size() > fileName.size() + 2 && name.rfind("." + fileName + ".", 0) == 0;
}
inline bool IsIniTemporary(const std::string& name, const std::string& iniName) {
    return IsTemporaryOf(name, iniName);
}

} // namespace kostolux::stress
