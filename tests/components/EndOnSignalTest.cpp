// SPDX-License-Identifier: GPL-3.0-or-later
// Termination signals sent to the real program while one of its boxes is open, and while a
// count runs with settings that cannot be written.
#include "ComponentRig.h"

#include <csignal>
#include <gtest/gtest.h>
#include <regex>
#include <thread>

namespace kostolux::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* Header =
    "WT: Datum:     Login:   Logout:  Dauer:   Z T TE: DM:    Verbindung:\r\n";

struct TSignalCase {
    const char* what;
    int signal;
};

void PrintTo(const TSignalCase& c, std::ostream* out) {
    *out << c.what;
}

class EndOnSignal : public ::testing::TestWithParam<TSignalCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(screen_.Problem(), "");
        ASSERT_TRUE(x_.Connected());
    }
    void WriteLine(const std::string& connections) {
        fs::create_directories(program_.File("line"));
        WriteBytes(program_.File("line") / "entries", "Demo\n");
        WriteBytes(program_.File("line") / "connections", connections);
    }
    bool Start() {
        return program_.Start(screen_.DisplayName(),
                              {{"KOSTOLUX_DFUE", "sim:" + program_.File("line").string()}});
    }
    // The signal, then the wait status once the program has ended (nullopt: it did not).
    std::optional<int> SignalAndWait(std::chrono::milliseconds timeout = 10s) {
        EXPECT_EQ(::kill(program_.Process().Pid(), GetParam().signal), 0);
        return program_.Process().WaitForExit(timeout);
    }

    TVirtualScreen screen_;
    TX11 x_{screen_.DisplayName()};
    TProgramRun program_;
};

// The crash notice of the start-up: the signal closes it, the repair is finished and the
// program ends in order, giving up its single-instance lock.
TEST_P(EndOnSignal, DuringTheCrashNoticeOfTheStartUpEndsTheProgram) {
    WriteBytes(program_.File("kostolux.LOG"), std::string(Header) + "Mo. 15.11.1999 22:01:13 ");
    WriteBytes(program_.File("kostolux.ERR"), "22:05:43 00:04:30 C M   2   0,24 Provider\r\n");
    WriteLine("");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitFor([&] { return !program_.Dialogs(x_).empty(); }, 15s))
        << "no box at the start: " << program_.Output();
    EXPECT_FALSE(program_.DisplayWindow(x_).has_value() &&
                 x_.Viewable(*program_.DisplayWindow(x_)));

    const std::optional<int> status = SignalAndWait();
    ASSERT_TRUE(status.has_value()) << "still running after the signal";
    ASSERT_TRUE(WIFEXITED(*status)) << program_.Output();
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(ReadBytes(program_.File("kostolux.LOG")),
              std::string(Header) +
                  "Mo. 15.11.1999 22:01:13 22:05:43 00:04:30 C M   2   0,24 Provider\r\n");
    EXPECT_FALSE(fs::exists(program_.File("kostolux.ERR")));
    EXPECT_NE(ReadBytes(program_.File("kostolux.INI")).find("Ver=752"), std::string::npos);

    // The lock is free: another start comes up.
    ASSERT_TRUE(Start());
    EXPECT_TRUE(program_.WaitForDisplay(x_)) << program_.Output();
}

// Settings that cannot be written: the count's line is completed first, and the failure
// is told on the standard error output and in a box of its own, without holding the end.
TEST_P(EndOnSignal, CompletesTheLineFirstAndTellsASaveFailureWithoutWaiting) {
    WriteLine("Demo\tconnected\t0\n");
    fs::create_directory(program_.File("kostolux.INI"));
    ASSERT_TRUE(Start());
    const std::regex head(std::string(Header) +
                          R"([A-Z][a-z]\. \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d )");
    ASSERT_TRUE(WaitFor(
        [&] { return std::regex_match(ReadBytes(program_.File("kostolux.LOG")), head); }, 15s))
        << "no count began: " << program_.Output();
    std::this_thread::sleep_for(3500ms);

    const std::optional<int> status = SignalAndWait();
    ASSERT_TRUE(status.has_value()) << "still running after the signal: a box holds the end";
    ASSERT_TRUE(WIFEXITED(*status)) << program_.Output();
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    const std::string log = ReadBytes(program_.File("kostolux.LOG"));
    EXPECT_TRUE(std::regex_match(log, std::regex(std::string(Header) +
                                                 R"([A-Z][a-z]\. \d\d\.\d\d\.\d{4} )"
                                                 R"(\d\d:\d\d:\d\d \d\d:\d\d:\d\d 00:00:0[2-6] )"
                                                 R"(C [MNFV$]   1 +\d+,\d\d Demo\r\n)")))
        << log;
    EXPECT_FALSE(fs::exists(program_.File("kostolux.ERR")));
    EXPECT_NE(program_.Output().find("Fehler beim Schreiben der Inidatei!"), std::string::npos)
        << program_.Output();
    // The box outlives the program.
    EXPECT_TRUE(WaitFor([&] { return !program_.Dialogs(x_).empty(); }, 10s))
        << "no box of the failure";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndOnSignal,
                         ::testing::Values(TSignalCase{"TERM", SIGTERM},
                                           TSignalCase{"INT", SIGINT}),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
} // namespace kostolux::test
