// SPDX-License-Identifier: GPL-3.0-or-later
// `kostolux-rechner summe`: the log viewer's summary on the command line.
#include "Calculator.h"
#include "CalculatorRun.h"
#include "LogFixture.h"
#include "TempFolder.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

// posix_spawn below hands the test's own environment to the child. POSIX leaves this declaration
// to the program, and it stands outside the namespaces because it must name the C library's global
// variable.
extern char** environ;

namespace kostolux {
namespace {

using test::EntryLine;
using test::LogHeaderLine;
using test::TFixtureEntry;

// Sets what the summary adds up; the other fields keep the defaults of TFixtureEntry. The amount
// is text, so that a test can log it with a comma or a point.
TFixtureEntry E(const std::string& date, const std::string& duration, int units,
                const std::string& amount) {
    TFixtureEntry e;
    e.date = date;
    e.duration = duration;
    e.units = units;
    e.amount = amount;
    return e;
}

// Builds the expected output from the values in the order of the labels. There are nine labels, so
// give at most nine values. An empty value still prints its label, a colon and a blank.
std::string Report(const std::vector<std::string>& values) {
    static const char* const labels[] = {"Von",
                                         "Bis",
                                         "Dauer",
                                         "GE",
                                         "DM",
                                         "Einträge sel.",
                                         "Durchschnitt Dauer",
                                         "Durchschnitt GE",
                                         "Durchschnitt DM"};
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i)
        text += std::string(labels[i]) + ": " + values[i] + "\n";
    return text;
}

struct TSummeCase {
    const char* what;
    std::string body; // behind the header line
    std::vector<std::string> options;
    std::vector<std::string> report;
};
// GoogleTest finds this by argument-dependent lookup and shows a case by its description; it must
// stay in the namespace of TSummeCase.
void PrintTo(const TSummeCase& c, std::ostream* os) {
    *os << c.what;
}

// The instantiated tests run as Cases/Summe, so the plain TEST(Summe, ...) further down, which
// does not use this fixture, does not clash with it.
class Summe : public ::testing::TestWithParam<TSummeCase> {};

TEST_P(Summe, PrintsTheViewersSummary) {
    test::TTempFolder temp;
    const auto path = temp.Path() / "KOSTOLUX.LOG";
    test::WriteBytes(path, LogHeaderLine + GetParam().body);
    std::vector<std::string> args{"summe", path.string()};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    const TRun r = Calc(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, Report(GetParam().report)) << GetParam().what;
}

const std::string Month = EntryLine(E("02.11.1999", "00:01:00", 1, "0,12")) +
                          EntryLine(E("10.11.1999", "00:02:00", 2, "0.24")) +
                          EntryLine(E("30.11.1999", "10:03:04", 100, "12,00"));

// Month lasts 10:06:04, or 36364 seconds; a third of that is 12121 and a fraction, shown as
// 03:22:01. The last case shows that the fraction is cut off, not rounded: 125:03:04 is 450184
// seconds, a sixth is 75030.67, and the average reads 20:50:30. It also shows hours running past
// 24. The average of the units has no trailing zeros, as in 1,5 and 51, and 103 / 3 appears with
// 15 digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Summe,
    ::testing::Values(TSummeCase{"all entries; the amount with a point counts",
                                 Month,
                                 {},
                                 {"02.11.1999", "30.11.1999", "10:06:04", "103", "12,36", "3",
                                  "03:22:01", "34,3333333333333", "4,12"}},
                      TSummeCase{"a date range",
                                 Month,
                                 {"--von", "03.11.1999", "--bis=30.11.1999"},
                                 {"10.11.1999", "30.11.1999", "10:05:04", "102", "12,24", "2",
                                  "05:02:32", "51", "6,12"}},
                      TSummeCase{"no entry in the range: the dates stay as given, the values empty",
                                 Month,
                                 {"--von", "05.11.1999", "--bis", "06.11.1999"},
                                 {"05.11.1999", "06.11.1999", "", "", "", "", "", "", ""}},
                      TSummeCase{"header only", "", {}, {"", "", "", "", "", "", "", "", ""}},
                      TSummeCase{"the open head of a running count is not summed",
                                 Month + "Mi. 01.12.1999 10:00:00 ",
                                 {},
                                 {"02.11.1999", "30.11.1999", "10:06:04", "103", "12,36", "3",
                                  "03:22:01", "34,3333333333333", "4,12"}},
                      TSummeCase{"125 hours and an average of 1,5 units",
                                 EntryLine(E("01.11.1999", "23:00:00", 1, "0,12")) +
                                     EntryLine(E("02.11.1999", "23:00:00", 2, "0,12")) +
                                     EntryLine(E("03.11.1999", "23:00:00", 1, "0,12")) +
                                     EntryLine(E("04.11.1999", "23:00:00", 2, "0,12")) +
                                     EntryLine(E("05.11.1999", "23:00:00", 1, "0,12")) +
                                     EntryLine(E("06.11.1999", "10:03:04", 2, "0,12")),
                                 {},
                                 {"01.11.1999", "06.11.1999", "125:03:04", "9", "0,72", "6",
                                  "20:50:30", "1,5", "0,12"}}));

TEST(SummeErrors, TheViewersMessagesOnStandardErrorWithStatusTwo) {
    test::TTempFolder temp;
    const std::string log = (temp.Path() / "KOSTOLUX.LOG").string();
    // The second entry has a letter in its date. The range of the fourth case meets it, and the
    // message quotes the date from the log; in the third case the impossible date after --von is
    // reported instead.
    test::WriteBytes(log, LogHeaderLine + EntryLine(E("02.11.1999", "00:01:00", 1, "0,12")) +
                              EntryLine(E("3x.11.1999", "00:01:00", 1, "0,12")));
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"summe", (temp.Path() / "MISSING.LOG").string()},
         "kostolux-rechner: Fehler beim Lesen der Logdatei!\n"},
        {{"summe", temp.Path().string()}, "kostolux-rechner: Fehler beim Lesen der Logdatei!\n"},
        {{"summe", log, "--von", "31.02.1999", "--bis", "01.03.1999"},
         "kostolux-rechner: '31.02.1999' ist kein gültiges Datum\n"},
        {{"summe", log, "--von", "05.11.1999", "--bis", "30.11.1999"},
         "kostolux-rechner: '3x.11.1999' ist kein gültiges Datum\n"},
        {{"summe"},
         "kostolux-rechner: Logdatei fehlt. Aufruf: kostolux-rechner summe LOGDATEI "
         "[--von DATUM --bis DATUM]\n"},
        {{"summe", log, "--von", "01.11.1999"},
         "kostolux-rechner: --von und --bis gehören zusammen. Aufruf: kostolux-rechner summe "
         "LOGDATEI [--von DATUM --bis DATUM]\n"},
        {{"summe", log, "--bis"}, "kostolux-rechner: Option --bis braucht einen Wert.\n"},
        {{"summe", log, "--alles"},
         "kostolux-rechner: Unbekannte Option \"--alles\". Erlaubt: --von DATUM, --bis DATUM\n"},
        {{"summe", log, log},
         "kostolux-rechner: Unerwartetes Argument \"" + log +
             "\". Aufruf: kostolux-rechner summe LOGDATEI [--von DATUM --bis DATUM]\n"},
    };
    for (const auto& c : cases) {
        const TRun r = Calc(c.args);
        EXPECT_EQ(r.status, CalculatorUsageError) << c.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

// Lines the calculator writes itself, 1000 units and 1000,00 DM or more among them, sum to
// what they say: summed here from their blank-separated words, not from columns.
TEST(Summe, LinesOfEveryWidthTheProgramWritesSumRight) {
    test::TTempFolder temp;
    std::string log = LogHeaderLine;
    std::int64_t units = 0, cents = 0;
    const std::vector<std::vector<std::string>> counts = {
        {"kosten", "01908", "15.11.1999", "10:00", "00:34:00", "--name", "Hotline"},
        {"kosten", "01908", "15.11.1999", "10:00", "00:36:00"},
        {"kosten", "01908", "15.11.1999", "10:00", "06:00:00", "--name", "Nacht und Tag"},
        {"kosten", "City", "15.11.1999", "10:00", "00:04:00", "--name", "Kurz"},
        {"kosten", "01908", "16.11.1999", "00:00", "23:59:59"},
    };
    for (const auto& args : counts) {
        const TRun r = Calc(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string line = r.out.substr(0, r.out.find('\n'));
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        // Weekday, date, login, logout, duration, zone and tariff are words 0 to 6, the units are
        // word 7 and the amount is word 8. A name may be absent or contain blanks, so there is a
        // lower bound and no exact count. The check also keeps w[7] and w[8] inside the vector.
        ASSERT_GE(w.size(), 9u) << line;
        units += std::stoll(w[7]);
        const std::string amount = w[8];
        const std::size_t comma = amount.find(',');
        // Amounts are added in Pfennig, 1000,00 as 100000, so no rounding creeps in.
        cents += std::stoll(amount.substr(0, comma)) * 100 + std::stoll(amount.substr(comma + 1));
        log += line + "\r\n";
    }
    // Keeps the test from passing on narrow lines alone: with five counts, a total of 10000 means
    // that at least one has 2000 units or more.
    ASSERT_GE(units, 10000) << "the counts give wide lines";
    const auto path = temp.Path() / "KOSTOLUX.LOG";
    test::WriteBytes(path, log);
    const TRun r = Calc({"summe", path.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    char dm[32];
    std::snprintf(dm, sizeof dm, "%lld,%02lld", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    // The line break in front of GE and DM keeps the search from matching the lines Durchschnitt
    // GE and Durchschnitt DM, and the one behind rules out a longer number.
    EXPECT_NE(r.out.find("\nGE: " + std::to_string(units) + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nDM: " + std::string(dm) + "\n"), std::string::npos) << r.out;
}

// The real program's exit status, or nullopt when it has not ended after ten seconds (it is
// killed then).
std::optional<int> ExitStatusOfRechner(const std::vector<std::string>& args) {
    std::vector<std::string> argv{KOSTOLUX_RECHNER};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    // raw points into the strings of argv, so argv must stay unchanged until the spawn is done.
    // The null pointer ends the list, as exec expects.
    for (std::string& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output and errors of the child are thrown away; the caller checks the message in a second
    // run inside the test.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself. The caller sees nullopt here, as it does for a
    // child that hung.
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // With WNOHANG waitpid returns 0 while the child runs, which lets the loop watch the deadline;
    // a plain wait would hang along with the child.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        // After SIGKILL the child must still be waited for, or it stays behind as a zombie. This
        // wait may block, as the signal cannot be caught or ignored.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child ended by a signal has no exit status and gives nullopt as well.
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

// Whatever the name points at, summe ends at once with the viewer's message and status 2.
TEST(SummeErrors, SpecialFilesEndAtOnceWithStatusTwo) {
    test::TTempFolder temp;
    const std::filesystem::path fifo = temp.Path() / "fifo.LOG";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path zeros = temp.Path() / "zero.LOG";
    std::filesystem::create_symlink("/dev/zero", zeros);
    // Opening a fifo for reading normally blocks until there is a writer, and /dev/zero has no
    // end; a reader that took them for ordinary files would hang. The symbolic link puts the
    // device behind an ordinary log name.
    for (const std::string& file :
         {fifo.string(), zeros.string(), std::string("/dev/zero"), temp.Path().string()}) {
        // The real program goes first, under its time limit, so that a hang becomes a failed check
        // rather than a stuck test run.
        const std::optional<int> status = ExitStatusOfRechner({"summe", file});
        EXPECT_EQ(status, std::optional<int>(CalculatorUsageError)) << file;
        if (!status)
            continue; // it blocked; the same call here would too
        const TRun r = Calc({"summe", file});
        EXPECT_EQ(r.err, "kostolux-rechner: Fehler beim Lesen der Logdatei!\n");
    }
}

TEST(SummeHelp, UsageNamesTheCommand) {
    EXPECT_NE(
        Calc({"--help"}).out.find("kostolux-rechner summe LOGDATEI [--von DATUM --bis DATUM]"),
        std::string::npos);
}

} // namespace
} // namespace kostolux
