// SPDX-License-Identifier: GPL-3.0-or-later
// The built program as a process of its own, copied into a folder of its own so that its INI
// and log files land there, watching the simulated line while the test plays another
// dialler; on the offscreen platform and, where Xvfb is installed, on an X server.
#include "OddFiles.h"
#include "ProgramModules.h"
#include "TempFolder.h"
#include "VirtualScreen.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kostolux::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* Header =
    "WT: Datum:     Login:   Logout:  Dauer:   Z T TE: DM:    Verbindung:\r\n";

// Polls until the condition holds, for at most timeoutMs.
bool Eventually(const std::function<bool()>& condition, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

struct TDisplay {
    const char* what;
    bool xvfb;
};

void PrintTo(const TDisplay& display, std::ostream* out) {
    *out << display.what;
}

class RealProgramRig : public ::testing::Test {
protected:
    void Prepare(bool xvfb) {
        if (xvfb) {
            if (!TVirtualScreen::Installed())
                GTEST_SKIP() << "Xvfb is not installed";
            xvfb_ = std::make_unique<TVirtualScreen>("320x240x24");
            ASSERT_EQ(xvfb_->Problem(), "");
        }
        program_ = folder_.Path() / "kostolux";
        fs::copy_file(KOSTOLUX_PROGRAM, program_);
        std::error_code modules;
        test::CopyProgramModules(KOSTOLUX_PROGRAM, folder_.Path(), modules);
        fs::create_directory(Line());
        WriteBytes(Line() / "entries", "Demo\n");
        for (const char* dir : {"run", "home"})
            fs::create_directory(folder_.Path() / dir);
        fs::permissions(folder_.Path() / "run", fs::perms::owner_all);
    }

    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    fs::path Line() const { return folder_.Path() / "line"; }
    fs::path File(const char* name) const { return folder_.Path() / name; }
    std::string Log() const { return ReadBytes(File("kostolux.LOG")); }
    std::string Errors() const { return ReadBytes(File("stderr.txt")); }

    void WriteConnections(const std::string& text) const {
        WriteBytes(Line() / "connections.new", text);
        fs::rename(Line() / "connections.new", Line() / "connections");
    }

    void Launch() {
        const std::string folder = folder_.Path().string();
        const std::string display = xvfb_ ? xvfb_->DisplayName() : std::string();
        const std::string noBus = "unix:path=" + folder + "/no-bus";
        pid_ = ::fork();
        ASSERT_GE(pid_, 0);
        if (pid_ != 0)
            return;
        // The child: ends with the test, sees only its own folders, no bus, no desktop.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::setenv("KOSTOLUX_DFUE", ("sim:" + folder + "/line").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (folder + "/run").c_str(), 1);
        ::setenv("HOME", (folder + "/home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder + "/home/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder + "/home/config").c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", noBus.c_str(), 1);
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", noBus.c_str(), 1);
        if (display.empty()) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::unsetenv("DISPLAY");
        } else {
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
            ::setenv("DISPLAY", display.c_str(), 1);
        }
        ::unsetenv("WAYLAND_DISPLAY");
        if (memoryLimit_ != 0) {
            const rlimit limit{memoryLimit_, memoryLimit_};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        ::execl(program_.c_str(), "kostolux", static_cast<char*>(nullptr));
        ::_exit(127);
    }

    bool Running() {
        if (pid_ <= 0)
            return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == 0)
            return true;
        exitStatus_ = status;
        pid_ = -1;
        return false;
    }

    // The wait status once the program has ended within timeoutMs.
    std::optional<int> WaitForExit(int timeoutMs) {
        Eventually([this] { return !Running(); }, timeoutMs);
        return exitStatus_;
    }

    TTempFolder folder_;
    std::unique_ptr<TVirtualScreen> xvfb_;
    fs::path program_;
    pid_t pid_ = -1;
    std::optional<int> exitStatus_;
    rlim_t memoryLimit_ = 0; // address space of the program, 0 for no limit
};

class RealProgram : public RealProgramRig, public ::testing::WithParamInterface<TDisplay> {
protected:
    void SetUp() override { Prepare(GetParam().xvfb); }
};

TEST_P(RealProgram, CountsAnotherDiallersConnectionAndEndsCleanlyOnSigterm) {
    Launch();
    ASSERT_TRUE(Eventually([&] { return Log() == Header || !Running(); }, 20000) && Running())
        << "the program did not come up: " << Errors();

    WriteConnections("Demo\tconnected\t0\n");
    // First seen, then logged in a tick later: the head of the line and the crash marker.
    const std::regex head(R"([A-Z][a-z]\. \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d )");
    ASSERT_TRUE(Eventually(
        [&] {
            const std::string log = Log();
            return log.size() > std::string(Header).size() &&
                   std::regex_match(log.substr(std::string(Header).size()), head) &&
                   fs::exists(File("kostolux.ERR"));
        },
        20000))
        << "no count began: " << Log() << Errors();

    WriteConnections("");
    ASSERT_TRUE(Eventually([&] { return Log().ends_with(" Demo\r\n"); }, 20000))
        << "the count did not end: " << Log() << Errors();
    EXPECT_TRUE(Running());

    ASSERT_EQ(::kill(pid_, SIGTERM), 0);
    const std::optional<int> status = WaitForExit(10000);
    ASSERT_TRUE(status.has_value()) << "still running after SIGTERM";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << ": " << Errors();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << Errors();

    const std::string ini = ReadBytes(File("kostolux.INI"));
    EXPECT_NE(ini.find("[Konfiguration]\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Ver=752\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[Demo]\r\n"), std::string::npos) << "the line's entry has no profile";
    const std::regex oneLine(std::string(Header) +
                             R"([A-Z][a-z]\. \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d \d\d:\d\d:\d\d )"
                             // however slowly a loaded machine saw it go
                             R"(00:00:\d\d C [MNFV$]   1 +\d+,\d\d Demo\r\n)");
    EXPECT_TRUE(std::regex_match(Log(), oneLine)) << Log();
    EXPECT_FALSE(fs::exists(File("kostolux.ERR")));
}

INSTANTIATE_TEST_SUITE_P(Displays, RealProgram,
                         ::testing::Values(TDisplay{"offscreen", false}, TDisplay{"xvfb", true}),
                         [](const auto& info) { return std::string(info.param.what); });

class RealProgramTwice : public RealProgramRig {
protected:
    void SetUp() override { Prepare(false); }
};

// A second copy in the same session ends at once and says why, instead of vanishing.
TEST_F(RealProgramTwice, SecondCopySaysTheFirstIsRunning) {
    Launch();
    ASSERT_TRUE(Eventually([&] { return Log() == Header || !Running(); }, 20000) && Running())
        << "the program did not come up: " << Errors();
    const std::string folder = folder_.Path().string();
    const std::string command = "cd '" + folder + "' && env -i PATH=\"$PATH\" HOME='" + folder +
                                "/home' XDG_RUNTIME_DIR='" + folder +
                                "/run' QT_QPA_PLATFORM=offscreen KOSTOLUX_DFUE='sim:" + folder +
                                "/line' ./kostolux >second.out 2>second.err";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string said = ReadBytes(File("second.err"));
    EXPECT_NE(said.find("Kostolux Pro läuft bereits"), std::string::npos) << said;
    EXPECT_TRUE(Running()) << "the first copy must go on";
}

struct TOddLineCase {
    const char* what;
    const char* file;
    TOddFile kind;
};

void PrintTo(const TOddLineCase& c, std::ostream* out) {
    *out << c.what;
}

class RealProgramOddLine : public RealProgramRig,
                           public ::testing::WithParamInterface<TOddLineCase> {
protected:
    void SetUp() override { Prepare(false); }
};

TEST_P(RealProgramOddLine, ReportsTheFileKeepsRunningAndEndsCleanlyOnSigterm) {
    const fs::path odd = Line() / GetParam().file;
    fs::remove(odd);
    ASSERT_TRUE(MakeOddFile(odd, GetParam().kind, " Demo\tconnected\t0\n", 300000));
    const std::string kind = KindOf(odd);
    // Whatever the program does wrong with /dev/zero, it must not take the machine's memory.
    memoryLimit_ = rlim_t{4} << 30;
    Launch();
    ASSERT_TRUE(Eventually([&] { return Log() == Header || !Running(); }, 20000) && Running())
        << "the program did not come up: " << Errors();
    // A few polls of the line.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    ASSERT_TRUE(Running()) << Errors();

    ASSERT_EQ(::kill(pid_, SIGTERM), 0);
    const std::optional<int> status = WaitForExit(10000);
    ASSERT_TRUE(status.has_value()) << "still running after SIGTERM";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << ": " << Errors();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << Errors();
    EXPECT_EQ(KindOf(odd), kind);
    EXPECT_EQ(Log(), Header);
    // Told once, not at every poll.
    const std::string errors = Errors();
    EXPECT_NE(errors.find(odd.string()), std::string::npos) << "not reported: " << errors;
    EXPECT_EQ(errors.find(odd.string()), errors.rfind(odd.string())) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RealProgramOddLine,
    ::testing::Values(TOddLineCase{"connections_folder", "connections", TOddFile::Folder},
                      TOddLineCase{"connections_fifo", "connections", TOddFile::Fifo},
                      TOddLineCase{"connections_dev_zero", "connections", TOddFile::DevZero},
                      TOddLineCase{"connections_300000_lines", "connections", TOddFile::Numbered},
                      TOddLineCase{"entries_folder", "entries", TOddFile::Folder},
                      TOddLineCase{"entries_fifo", "entries", TOddFile::Fifo},
                      TOddLineCase{"entries_dev_zero", "entries", TOddFile::DevZero}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
} // namespace kostolux::test

namespace kostolux::test {
namespace {

std::string Shell(const std::string& command) {
    std::string output;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        ::pclose(pipe);
    }
    return output;
}

// A log that is a FIFO, alone or with a crash marker beside it: the program shows its
// messages instead of freezing in the open, goes on once they are answered, and ends in order.
struct TFifoLogCase {
    const char* what;
    bool marker; // a crash marker waits at the start
    int boxes;   // the message boxes to answer
};

void PrintTo(const TFifoLogCase& c, std::ostream* out) {
    *out << c.what;
}

class RealProgramFifoLog : public RealProgramRig,
                           public ::testing::WithParamInterface<TFifoLogCase> {
protected:
    void SetUp() override {
        if (Shell("command -v xdotool").find("xdotool") == std::string::npos)
            GTEST_SKIP() << "xdotool is not installed";
        Prepare(true);
    }
    // The visible windows titled exactly "Kostolux Pro": the display and the message boxes.
    std::vector<std::string> Windows() const {
        std::istringstream ids(Shell("DISPLAY=" + xvfb_->DisplayName() +
                                     " xdotool search --onlyvisible --name '^Kostolux Pro$' "
                                     "2>/dev/null"));
        std::vector<std::string> found;
        for (std::string id; ids >> id;)
            found.push_back(id);
        return found;
    }
};

TEST_P(RealProgramFifoLog, ShowsItsMessagesAndEndsCleanlyOnSigterm) {
    const TFifoLogCase& c = GetParam();
    ASSERT_EQ(::mkfifo(File("kostolux.LOG").c_str(), 0600), 0);
    if (c.marker)
        WriteBytes(File("kostolux.ERR"), "22:05:43 00:04:30 C M   2   0,24 Demo\r\n");
    Launch();
    // With a marker the boxes come during the start, before the display shows.
    std::vector<std::string> display;
    if (!c.marker) {
        ASSERT_TRUE(Eventually([&] { return !(display = Windows()).empty(); }, 20000))
            << "the display did not show: " << Errors();
        // The first count writes the marker, then fails to append its head.
        WriteConnections("Demo\tconnected\t0\n");
    }
    const auto newWindow = [&]() -> std::optional<std::string> {
        for (const std::string& id : Windows())
            if (std::find(display.begin(), display.end(), id) == display.end())
                return id;
        return std::nullopt;
    };
    for (int box = 0; box < c.boxes; ++box) {
        std::optional<std::string> shown;
        ASSERT_TRUE(Eventually([&] { return (shown = newWindow()).has_value(); }, 15000))
            << "box " << box + 1 << " did not show: the program hangs? " << Errors();
        Shell("DISPLAY=" + xvfb_->DisplayName() + " xdotool windowfocus --sync " + *shown +
              " key Return");
        ASSERT_TRUE(Eventually(
            [&] {
                const std::vector<std::string> now = Windows();
                return std::find(now.begin(), now.end(), *shown) == now.end();
            },
            15000))
            << "box " << box + 1 << " did not close";
    }
    WriteConnections("");
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    ASSERT_TRUE(Running()) << Errors();

    ASSERT_EQ(::kill(pid_, SIGTERM), 0);
    const std::optional<int> status = WaitForExit(10000);
    ASSERT_TRUE(status.has_value()) << "still running after SIGTERM";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << ": " << Errors();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << Errors();
    EXPECT_EQ(KindOf(File("kostolux.LOG")), "fifo");
    // The marker stays for a start with a usable log.
    EXPECT_TRUE(fs::exists(File("kostolux.ERR")));
}

INSTANTIATE_TEST_SUITE_P(Files, RealProgramFifoLog,
                         ::testing::Values(TFifoLogCase{"first_count", false, 1},
                                           TFifoLogCase{"marker_at_start", true, 2}),
                         [](const auto& info) { return std::string(info.param.what); });

// The cost limit ends the connection itself, at the end of the unit it has paid for: 01805x
// with 15-second units, a day limit of 0,24 DM reached when the second unit is booked.
TEST_F(RealProgramRig, CostLimitHangsUpInTheLastSecondsOfTheSecondUnit) {
    Prepare(false);
    WriteBytes(File("kostolux.INI"), "[Konfiguration]\r\nZone=01805\r\n"
                                     "[Kostenlimit]\r\nTag=1\r\nTagDM=0,24\r\nAuflegen=1\r\n"
                                     "EinheitAusnutzen=1\r\nVorlauf=3\r\n");
    Launch();
    ASSERT_TRUE(Eventually([&] { return Log() == Header || !Running(); }, 20000) && Running())
        << "the program did not come up: " << Errors();
    WriteConnections("Demo\tconnected\t0\n");
    // The line is dropped by the program, not by the test: the connections file loses it.
    ASSERT_TRUE(Eventually([&] { return Log().ends_with(" Demo\r\n"); }, 60000))
        << "the count did not end: " << Log() << Errors();
    EXPECT_EQ(ReadBytes(Line() / "connections"), "");
    EXPECT_TRUE(Running());
    // Hung up with at most three seconds of the second unit (15 to 30 s) left; the poll sees
    // the line gone a tick later, before a third unit.
    const std::regex line(std::string(Header) +
                          R"([A-Z][a-z]\. \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d \d\d:\d\d:\d\d )"
                          R"(00:00:(\d\d) S S   2   0,24 Demo\r\n)");
    std::smatch m;
    const std::string log = Log();
    ASSERT_TRUE(std::regex_match(log, m, line)) << log;
    const int seconds = std::stoi(m[1].str());
    EXPECT_GE(seconds, 27) << log;
    EXPECT_LT(seconds, 30) << log;
    ASSERT_EQ(::kill(pid_, SIGTERM), 0);
    const std::optional<int> status = WaitForExit(10000);
    ASSERT_TRUE(status.has_value()) << "still running after SIGTERM";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << Errors();
}

enum class TUnderTheBox { LineDropped, Sigterm, Sigkill };

struct TRuleSetBoxCase {
    const char* what;
    const char* file;
    const char* content; // null: no such file
    TUnderTheBox then;
};

void PrintTo(const TRuleSetBoxCase& c, std::ostream* out) {
    *out << c.what;
}

class RuleSetBox : public RealProgramRig, public ::testing::WithParamInterface<TRuleSetBoxCase> {
protected:
    void SetUp() override {
        if (Shell("command -v xdotool").empty())
            GTEST_SKIP() << "xdotool is not installed";
        Prepare(true);
    }
    // The visible windows titled like the boxes.
    std::size_t Boxes() const {
        std::istringstream ids(Shell("DISPLAY=" + xvfb_->DisplayName() +
                                     " xdotool search --onlyvisible --name '^Kostolux Pro$' "
                                     "2>/dev/null"));
        std::size_t found = 0;
        for (std::string id; ids >> id;)
            ++found;
        return found;
    }
};

// The entry's rule set cannot be read when its count starts, and the box that says so is
// open: the count is under way by then, so a dropped line, a SIGTERM or a SIGKILL leaves one
// complete, correct entry (after a SIGKILL: its open head and the crash marker's line).
TEST_P(RuleSetBox, OpensOnceTheCountRunsAndWhatHappensUnderItLeavesACompleteEntry) {
    const TRuleSetBoxCase& c = GetParam();
    if (c.content) {
        fs::create_directory(folder_.Path() / "Regelsätze");
        WriteBytes(folder_.Path() / "Regelsätze" / c.file, c.content);
    }
    WriteBytes(File("kostolux.INI"), std::string("[Demo]\r\nRegelsatz=") + c.file + "\r\n");
    WriteConnections("Demo\tconnected\t0\n");
    Launch();
    // The display's window bears the same title: the second one is the rule set's box.
    ASSERT_TRUE(Eventually([&] { return Boxes() > 1 || !Running(); }, 20000) && Running())
        << "no box: " << Errors();
    const std::regex tail(R"(\d\d:\d\d:\d\d \d\d:\d\d:\d\d C [MNFV$]   1   0,12 Demo)");
    const std::regex entry(std::string(Header) +
                           R"([A-Z][a-z]\. \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d )"
                           R"(\d\d:\d\d:\d\d 00:00:0\d C [MNFV$]   1   0,12 Demo\r\n)");
    switch (c.then) {
    case TUnderTheBox::LineDropped:
        WriteConnections("");
        ASSERT_TRUE(Eventually([&] { return Log().ends_with(" Demo\r\n"); }, 5000))
            << "the count did not end under the box: " << Log();
        EXPECT_EQ(Boxes(), 2u) << "the box was answered meanwhile";
        EXPECT_TRUE(std::regex_match(Log(), entry)) << Log();
        break;
    case TUnderTheBox::Sigterm: {
        ASSERT_EQ(::kill(pid_, SIGTERM), 0);
        const std::optional<int> status = WaitForExit(10000);
        ASSERT_TRUE(status.has_value()) << "still running after SIGTERM";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << Errors();
        EXPECT_TRUE(std::regex_match(Log(), entry)) << Log();
        EXPECT_FALSE(fs::exists(File("kostolux.ERR")));
        break;
    }
    case TUnderTheBox::Sigkill: {
        ASSERT_EQ(::kill(pid_, SIGKILL), 0);
        WaitForExit(10000);
        const std::regex head(std::string(Header) +
                              R"([A-Z][a-z]\. \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d )");
        EXPECT_TRUE(std::regex_match(Log(), head)) << "no open head: " << Log();
        const std::string marker = ReadBytes(File("kostolux.ERR"));
        EXPECT_TRUE(std::regex_match(marker.substr(0, marker.find('\r')), tail)) << marker;
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RuleSetBox,
                         ::testing::Values(TRuleSetBoxCase{"missing_line_dropped", "gibtsnicht.rst",
                                                           nullptr, TUnderTheBox::LineDropped},
                                           TRuleSetBoxCase{"missing_sigterm", "gibtsnicht.rst",
                                                           nullptr, TUnderTheBox::Sigterm},
                                           TRuleSetBoxCase{"missing_sigkill", "gibtsnicht.rst",
                                                           nullptr, TUnderTheBox::Sigkill},
                                           TRuleSetBoxCase{"broken_sigterm", "kaputt.rst",
                                                           "name=Kaputt\ndefault=(\n",
                                                           TUnderTheBox::Sigterm}),
                         [](const auto& info) { return std::string(info.param.what); });

// The line refuses the first two hang-ups the cost limit asks for: the program tries again
// and ends the line itself, and the count's entry is completed.
TEST_F(RealProgramRig, AHangUpTheLineRefusesIsTriedAgainUntilTheLineHasGone) {
    Prepare(false);
    WriteBytes(Line() / "entries", "Demo\trefusehangup=2\n");
    WriteBytes(File("kostolux.INI"), "[Kostenlimit]\r\nTag=1\r\nTagDM=0,12\r\nAuflegen=1\r\n");
    Launch();
    ASSERT_TRUE(Eventually([&] { return Log() == Header || !Running(); }, 20000) && Running())
        << "the program did not come up: " << Errors();
    WriteConnections("Demo\tconnected\t0\n");
    ASSERT_TRUE(Eventually([&] { return Log().ends_with(" Demo\r\n"); }, 20000))
        << "the line was not ended: " << Log() << ReadBytes(Line() / "connections");
    EXPECT_EQ(ReadBytes(Line() / "connections"), "");
    EXPECT_TRUE(Running());
    ASSERT_EQ(::kill(pid_, SIGTERM), 0);
    const std::optional<int> status = WaitForExit(10000);
    ASSERT_TRUE(status.has_value()) << "still running after SIGTERM";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << Errors();
}

} // namespace
} // namespace kostolux::test
