// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/ConnectionLog.h"

#include "CounterFixture.h"
#include "EndedProcess.h"
#include "FakeLog.h"
#include "TempFolder.h"
#include "log/LogEntry.h"
#include "log/LogFiles.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kostolux {
namespace {

namespace fs = std::filesystem;
using test::At;

// Expected file content is compared byte for byte, so the constants carry their own CR LF. The
// header text comes from LogHeader; one test below spells it out so that a change to LogHeader
// itself is noticed.
const std::string Header = std::string(LogHeader) + "\r\n";
// The head ends in a blank and has no line end. A log file that stops exactly here has an open
// entry, and the tail can be appended straight behind it.
const std::string Head = "Mo. 15.11.1999 22:01:13 ";
// The logout time is the start plus the duration: 22:01:13 + 00:04:30 = 22:05:43. Short units and
// amounts are padded on the left, here to three and six columns after their separating blank. Head
// + TailText + CR LF gives Line, and TailText + CR LF is the content of the marker file.
const std::string TailText = "22:05:43 00:04:30 C M   2   0,24 Provider";
const std::string Line = Head + TailText + "\r\n";
// The line breaks inside the notice are bare CR characters. The journal holds the notice as one
// event, so tests compare it as a whole.
const std::string CrashNotice = "Information: Der Kostolux wurde durch einen\rSystemabsturz "
                                "vorzeitig beendet.\rDer letzte Eintrag in der Logdatei\rstimmt "
                                "deshalb nur annähernd.";
// The three texts tell which phase failed: WriteError for a write during a count, CreateError for
// making the log file, UpdateError for the repair from a crash marker.
const std::string WriteError = "Error: Fehler beim Schreiben der Logdatei!";
const std::string CreateError = "Error: Fehler beim Anlegen der Logdatei!";
const std::string UpdateError = "Error: Fehler beim Aktualisieren der Logdatei!";

// Builds the entry that most expectations rest on. The logout time is not set anywhere: it follows
// from startTime and zeit. The defaults give exactly TailText; an empty name must also drop the
// blank in front of it.
TEntryTail Tail(const std::string& name = "Provider", const std::string& units = "2",
                const std::string& amount = "0,24") {
    TEntryTail t;
    t.startTime = At(1999, 11, 15, 22, 1, 13);
    t.zeit = "00:04:30";
    t.zone = "C";
    t.tarif = "M";
    t.einheiten = units;
    t.betrag = amount;
    t.connectionName = name;
    return t;
}

std::string Read(const fs::path& path) {
    return test::ReadBytes(path);
}
void Write(const fs::path& path, const std::string& bytes) {
    test::WriteBytes(path, bytes);
}

// The temporary files the writer's replacements make beside `name`.
std::vector<std::string> TemporariesOf(const fs::path& folder, const std::string& name) {
    // Used after a failed marker write, to show that the attempt left nothing behind.
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        // rfind with position 0 is a test for a prefix. ".kostolux.ERR.123-Ab3dE9" matches for the
        // name "kostolux.ERR"; "kostolux.ERR.tmp" does not, because it lacks the leading dot.
        if (file.rfind("." + name + ".", 0) == 0)
            found.push_back(file);
    }
    return found;
}

// Runs fn in a child process and gives back what it returns, or nullopt when it has not ended
// after ten seconds (it is killed then): an operation that blocks fails the test, not hangs it.
std::optional<std::string> EndsInChild(const std::function<std::string()>& fn) {
    // The child works on a copy of the test's memory, so what it records in the journal never
    // reaches the parent. The pipe carries the result back; only changes to files are seen by
    // both.
    int out[2];
    if (::pipe(out) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        const std::string result = fn();
        // A short or failed write becomes exit status 1, which the parent turns into nullopt.
        // Leaving through _exit skips the destructors and exit handlers inherited from the parent,
        // so the fixture is not torn down a second time by the child.
        const bool written =
            ::write(out[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(out[1]);
    // The parent has to close its own write end before reading: the end of the data is reported
    // only once no process holds that end open any more.
    std::string result;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        // Waiting at most 100 ms at a time lets the loop look at the deadline again even when the
        // child sends nothing.
        pollfd fd{out[0], POLLIN, 0};
        if (::poll(&fd, 1, 100) <= 0)
            continue;
        char buffer[4096];
        // Zero bytes mean that the child has closed its end, normally by exiting. A child that is
        // blocked keeps it open, so the loop then runs on until the deadline.
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            ended = true;
        else
            result.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    // The kill comes before the wait: waitpid has no time limit and would otherwise hang on the
    // very child that is blocked. Both outcomes pass through waitpid, so no zombie stays behind.
    if (!ended)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Failure is nullopt and not an empty string, because an empty string is a valid result: it is
    // what Joined gives for a run without any message.
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return result;
}

// Flattens the events so that they fit through the pipe of EndsInChild. Each event is followed by
// a bar: {"Beep", "x"} becomes "Beep|x|", and no events give "".
std::string Joined(const std::vector<std::string>& events) {
    std::string text;
    for (const std::string& e : events)
        text += e + "|";
    return text;
}

class ConnectionLogTest : public ::testing::Test {
protected:
    fs::path In(const std::string& name) const { return temp.Path() / name; }
    // Only sets the path. Creating the file or repairing it from a marker is left to OpenLogFile,
    // which the tests call afterwards.
    void Use(const std::string& name) { log.SetLogFileName(In(name).string()); }

    // Names in the folder, sorted, folders included.
    std::vector<std::string> Files() const {
        // A directory iterator promises no order, so the names are sorted to make comparison
        // possible. The sort is by bytes, which puts upper case before lower case: "X" comes
        // before "arbeit".
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // One count as the counter runs it: each write only while logging is on.
    void Count(const TEntryTail& tail) {
        // LogEnabled is asked again before each step because a failing step switches logging off
        // for those that follow. The marker comes before the head, so that a program stopped after
        // the head always leaves a tail to complete it with.
        if (log.LogEnabled())
            log.WriteCrashMarker(tail);
        if (log.LogEnabled())
            log.WriteEntryHead(tail.startTime);
        if (log.LogEnabled())
            log.WriteEntryTail(tail);
    }

    // The log is built from the members above it and is therefore declared last: it is constructed
    // after them and destroyed before them.
    test::TTempFolder temp;
    test::TLogJournal journal;
    test::TJournalMessages messages{journal};
    test::TJournalSound sound{journal};
    test::TRecordedLogFileMenu menu;
    test::TScriptedNamePrompt prompt;
    // The lambda given to the log reads this member when it is called, so a test can still change
    // it after the fixture has been constructed.
    bool requestName = false;
    TConnectionLog log{temp.Path(), messages, sound, menu, prompt, [this] { return requestName; }};
};

// ---- Entries -------------------------------------------------------------------------

TEST_F(ConnectionLogTest, NormalCountLeavesOneCompleteLineAndNoMarker) {
    Use("kostolux.LOG");
    log.OpenLogFile();
    EXPECT_EQ(Read(In("kostolux.LOG")), Header);

    const TEntryTail tail = Tail();
    // The three writes are called one by one here, instead of through Count, to look at both files
    // while the entry is still open.
    log.WriteCrashMarker(tail);
    log.WriteEntryHead(tail.startTime);
    // Open entry: the head alone ends the file, the marker holds the tail of the moment.
    EXPECT_EQ(Read(In("kostolux.LOG")), Header + Head);
    EXPECT_EQ(Read(In("kostolux.ERR")), TailText + "\r\n");

    log.WriteEntryTail(tail);
    EXPECT_EQ(Read(In("kostolux.LOG")), Header + Line);
    // Finishing the entry also removes the marker. If it stayed, the next start would take the
    // finished count for an interrupted one.
    EXPECT_EQ(Files(), std::vector<std::string>{"kostolux.LOG"});
    EXPECT_TRUE(journal.events.empty());
    EXPECT_TRUE(log.LogEnabled());
}

TEST_F(ConnectionLogTest, HeaderIsWrittenOnlyWhenTheFileIsCreated) {
    Use("kostolux.LOG");
    log.OpenLogFile();
    Count(Tail());
    log.OpenLogFile();
    log.OpenLogFile();
    // This count has no connection name. Its line must end right after the amount, without a
    // trailing blank.
    Count(Tail(""));
    EXPECT_EQ(Read(In("kostolux.LOG")),
              Header + Line + "Mo. 15.11.1999 22:01:13 22:05:43 00:04:30 C M   2   0,24\r\n");

    // An existing file is taken as it is; its first line is not examined.
    Write(In("alt.LOG"), "fremd\r\n");
    Use("alt.LOG");
    log.OpenLogFile();
    EXPECT_EQ(Read(In("alt.LOG")), "fremd\r\n");
}

TEST_F(ConnectionLogTest, EntryIsWindows1252WithCrLfAndNoByteOrderMark) {
    Use("kostolux.LOG");
    log.OpenLogFile();
    // The name is UTF-8 in memory, where each ü takes two bytes. In both files it must be the
    // single byte FC.
    const TEntryTail tail = Tail("Müller-Büro");
    log.WriteCrashMarker(tail);
    EXPECT_EQ(Read(In("kostolux.ERR")), "22:05:43 00:04:30 C M   2   0,24 M\xFCller-B\xFCro\r\n");
    log.WriteEntryHead(tail.startTime);
    log.WriteEntryTail(tail);
    // The header is written out here instead of using Header, which pins its exact text. Since the
    // whole file is compared, a byte order mark in front of it would fail the test too.
    EXPECT_EQ(Read(In("kostolux.LOG")),
              "WT: Datum:     Login:   Logout:  Dauer:   Z T TE: DM:    Verbindung:\r\n"
              "Mo. 15.11.1999 22:01:13 22:05:43 00:04:30 C M   2   0,24 M\xFCller-B\xFCro\r\n");
}

// ---- Name prompt at the end of a manual count -----------------------------------------

struct TPromptCase {
    const char* label;
    bool manual;
    // Stands for the user option. The prompt appears only when this and manual are both true.
    bool request;
    std::string preset;
    // nullopt means that the prompt was closed in some way other than OK. An empty string means OK
    // with an empty field. Both end in a line without a name.
    std::optional<std::string> answer;
    std::vector<std::string> expectedPresets; // what the prompt was shown
    // Includes the separating blank, so the empty string checks that a nameless line does not end
    // in one.
    std::string expectedNamePart;             // end of the line, Windows-1252
};

// Names the case in test listings (ctest -R).
std::ostream& operator<<(std::ostream& out, const TPromptCase& c) {
    return out << c.label;
}

class NamePromptAtTail : public ConnectionLogTest,
                         public ::testing::WithParamInterface<TPromptCase> {};

// The name in the tail is only the preset. The marker is written with it before anyone is asked;
// the answer replaces it when the tail is written. With the preset "Alt" and the answer "Neu", the
// log line ends in " Neu".
TEST_P(NamePromptAtTail, DecidesTheNameOfTheLine) {
    const TPromptCase& c = GetParam();
    requestName = c.request;
    prompt.answer = c.answer;
    Use("kostolux.LOG");
    log.OpenLogFile();
    TEntryTail tail = Tail(c.preset);
    tail.manualCount = c.manual;

    log.WriteCrashMarker(tail);
    log.WriteEntryHead(tail.startTime);
    EXPECT_TRUE(prompt.presets.empty()) << "the marker never asks";
    log.WriteEntryTail(tail);

    EXPECT_EQ(prompt.presets, c.expectedPresets);
    EXPECT_EQ(Read(In("kostolux.LOG")),
              Header + Head + "22:05:43 00:04:30 C M   2   0,24" + c.expectedNamePart + "\r\n");
    EXPECT_FALSE(fs::exists(In("kostolux.ERR")));
}

// The last two rows each switch off one of the two conditions for the prompt. Their scripted
// answer "Nie" must not turn up in the log, and the list of presets shown must stay empty.
INSTANTIATE_TEST_SUITE_P(
    ConnectionLog, NamePromptAtTail,
    ::testing::Values(
        TPromptCase{"OkGivesTheName", true, true, "", "Büro", {""}, " B\xFCro"},
        TPromptCase{"PresetShownAndReplaced", true, true, "Alt", "Neu", {"Alt"}, " Neu"},
        TPromptCase{"OkWithEmptyField", true, true, "Alt", "", {"Alt"}, ""},
        TPromptCase{"OtherCloseEmptiesTheName", true, true, "Alt", std::nullopt, {"Alt"}, ""},
        TPromptCase{"OptionOff", true, false, "Alt", "Nie", {}, " Alt"},
        TPromptCase{"MonitorCount", false, true, "Provider", "Nie", {}, " Provider"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Crash repair ---------------------------------------------------------------------

TEST_F(ConnectionLogTest, CrashMarkerCompletesTheOpenEntryAfterBeepAndNotice) {
    // This is what a program stopped in the middle of a count leaves behind: a log without a final
    // line end and the marker beside it.
    Write(In("kostolux.LOG"), Header + Head);
    // Only the first line of the marker counts.
    Write(In("kostolux.ERR"), TailText + "\r\nRest");
    Use("kostolux.LOG");
    log.OpenLogFile();

    // The journal is compared as a sequence, so this also fixes the order: first the beep, then
    // the notice.
    EXPECT_EQ(journal.events, (std::vector<std::string>{"Beep", CrashNotice}));
    EXPECT_EQ(Read(In("kostolux.LOG")), Header + Line);
    EXPECT_EQ(Files(), std::vector<std::string>{"kostolux.LOG"});
    EXPECT_TRUE(log.LogEnabled());

    // The second opening finds no marker and a complete line. The journal keeps its earlier
    // events, so a size of 2 means that nothing was added.
    log.OpenLogFile();
    EXPECT_EQ(journal.events.size(), 2u) << "repaired once only";
    EXPECT_EQ(Read(In("kostolux.LOG")), Header + Line);
}

TEST_F(ConnectionLogTest, MarkerOfAProfileLogIsAppliedOnlyWhenThatFileIsOpened) {
    Write(In("kostolux.LOG"), Header);
    Write(In("Arbeit.LOG"), Header + Head);
    Write(In("Arbeit.ERR"), TailText + "\r\n");
    Use("kostolux.LOG");
    log.OpenLogFile();
    EXPECT_TRUE(journal.events.empty());
    EXPECT_EQ(Read(In("Arbeit.LOG")), Header + Head);
    EXPECT_TRUE(fs::exists(In("Arbeit.ERR")));

    // The count of a profile that names this log file opens it.
    log.SetLogFileName(log.LogFilePathFor("Arbeit"));
    log.OpenLogFile();
    EXPECT_EQ(journal.events, (std::vector<std::string>{"Beep", CrashNotice}));
    EXPECT_EQ(Read(In("Arbeit.LOG")), Header + Line);
    EXPECT_FALSE(fs::exists(In("Arbeit.ERR")));
    EXPECT_EQ(Read(In("kostolux.LOG")), Header);
}

TEST_F(ConnectionLogTest, MarkerWithoutHeadBecomesALineOfItsOwn) {
    // Stopped between the marker and the head of a start: the log ends with a complete line.
    Write(In("kostolux.LOG"), Header + Line);
    Write(In("kostolux.ERR"), "10:00:00 00:00:00 C V   1   0,12\r\n");
    Use("kostolux.LOG");
    log.OpenLogFile();
    // With no open head to complete, the tail must not be glued to the finished line before it. It
    // stands alone, without weekday, date and login, so the interrupted count is at least not
    // lost.
    EXPECT_EQ(Read(In("kostolux.LOG")), Header + Line + "10:00:00 00:00:00 C V   1   0,12\r\n");
    EXPECT_EQ(journal.Count(CrashNotice), 1);
}

TEST_F(ConnectionLogTest, OpenHeadWithoutMarkerIsLeftAsItIs) {
    Write(In("kostolux.LOG"), Header + Head);
    Use("kostolux.LOG");
    log.OpenLogFile();
    // Without a marker nothing is known about the end of the count, so the file is neither
    // completed nor closed with a line end, and the user gets no notice.
    EXPECT_EQ(Read(In("kostolux.LOG")), Header + Head);
    EXPECT_TRUE(journal.events.empty());
}

TEST_F(ConnectionLogTest, MarkerAndLogAreFoundWhateverTheCaseOfTheirExtension) {
    // The files on disk are in lower case while the name set is kostolux.LOG. A search for the
    // exact name would miss them and create a second log beside the first; the folder listing
    // below rules that out.
    Write(In("kostolux.log"), Header + Head);
    Write(In("kostolux.err"), TailText + "\r\n");
    Use("kostolux.LOG");
    log.OpenLogFile();
    EXPECT_EQ(Read(In("kostolux.log")), Header + Line);
    EXPECT_EQ(Files(), std::vector<std::string>{"kostolux.log"});
    EXPECT_EQ(journal.Count(CrashNotice), 1);

    // A count writes into the same file and removes its marker.
    Count(Tail());
    EXPECT_EQ(Read(In("kostolux.log")), Header + Line + Line);
    EXPECT_EQ(Files(), std::vector<std::string>{"kostolux.log"});
}

TEST_F(ConnectionLogTest, NoRepairWhileLoggingIsOff) {
    // The subfolder "fehlt" does not exist, so creating the file fails and logging is off from
    // here on. The valid path set next does not switch it on again.
    Use("fehlt/kostolux.LOG");
    log.OpenLogFile();
    ASSERT_FALSE(log.LogEnabled());

    Write(In("kostolux.LOG"), Header + Head);
    Write(In("kostolux.ERR"), TailText + "\r\n");
    Use("kostolux.LOG");
    log.OpenLogFile();
    // Only the first failure is reported. The later opening neither repairs nor complains, and the
    // marker stays for a later start with logging on.
    EXPECT_EQ(journal.events, std::vector<std::string>{CreateError});
    EXPECT_EQ(Read(In("kostolux.LOG")), Header + Head);
    EXPECT_EQ(Read(In("kostolux.ERR")), TailText + "\r\n");
}

TEST_F(ConnectionLogTest, FailedRepairKeepsTheMarkerAndEndsLogging) {
    fs::create_directory(In("kostolux.LOG")); // exists, cannot be appended to
    Write(In("kostolux.ERR"), TailText + "\r\n");
    Use("kostolux.LOG");
    log.OpenLogFile();
    // The user hears and reads about the crash before the append is tried, so the error comes
    // third. The marker is kept because it still holds the only copy of the tail.
    EXPECT_EQ(journal.events, (std::vector<std::string>{"Beep", CrashNotice, UpdateError}));
    EXPECT_FALSE(log.LogEnabled());
    EXPECT_EQ(Read(In("kostolux.ERR")), TailText + "\r\n");
}

// A real process killed in the middle of a count: the next start completes the entry with
// the tail written at the start, once.
TEST_F(ConnectionLogTest, CountOfAKilledProcessIsCompletedAtTheNextStart) {
    Use("kostolux.LOG");
    // The child runs the first program run, the parent the next start. They share only the folder.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child gets objects of its own, including a journal, so that the parent's journal
        // later shows the repair alone.
        test::TLogJournal childJournal;
        test::TJournalMessages childMessages{childJournal};
        test::TJournalSound childSound{childJournal};
        test::TRecordedLogFileMenu childMenu;
        test::TScriptedNamePrompt childPrompt;
        TConnectionLog running(temp.Path(), childMessages, childSound, childMenu, childPrompt,
                               [] { return false; });
        running.SetLogFileName(In("kostolux.LOG").string());
        running.OpenLogFile();
        const TEntryTail tail = Tail();
        running.WriteCrashMarker(tail);
        running.WriteEntryHead(tail.startTime);
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // SIGKILL cannot be caught, so no cleanup code has run in the child. A child that ended in any
    // other way has not set up the situation under test.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(Read(In("kostolux.LOG")), Header + Head);

    // The parent's log has been told its path but has opened nothing so far, so this call acts as
    // the start after the crash.
    log.OpenLogFile();
    EXPECT_EQ(journal.events, (std::vector<std::string>{"Beep", CrashNotice}));
    EXPECT_EQ(Read(In("kostolux.LOG")), Header + Line);
    EXPECT_EQ(Files(), std::vector<std::string>{"kostolux.LOG"});
    log.OpenLogFile();
    EXPECT_EQ(Read(In("kostolux.LOG")), Header + Line);
    EXPECT_EQ(journal.events.size(), 2u);
}

// The repair must know its own count exactly: a marker left by another day's count at the
// same time of day, or a count across midnight, are no reason to drop or double an entry.
struct TRepairCase {
    const char* label;
    std::string log;    // behind the header
    std::string marker; // first line of the marker
    bool notice;        // the crash notice is shown and the marker's tail appended
};

void PrintTo(const TRepairCase& c, std::ostream* os) {
    *os << c.label;
}

class RepairOfACompleteLog : public ConnectionLogTest,
                             public ::testing::WithParamInterface<TRepairCase> {};

// Checks that the log gains the marker's line only when notice is set. In either case the marker
// is gone afterwards and logging stays on, since a tail that is already there is not an error.
TEST_P(RepairOfACompleteLog, AppendsOnlyWhatIsNotThereYet) {
    const TRepairCase& c = GetParam();
    Write(In("kostolux.LOG"), Header + c.log);
    Write(In("kostolux.ERR"), c.marker + "\r\n");
    Use("kostolux.LOG");
    log.OpenLogFile();
    EXPECT_EQ(Read(In("kostolux.LOG")), Header + c.log + (c.notice ? c.marker + "\r\n" : ""));
    EXPECT_EQ(journal.Count(CrashNotice), c.notice ? 1 : 0);
    EXPECT_EQ(Files(), std::vector<std::string>{"kostolux.LOG"});
    EXPECT_TRUE(log.LogEnabled());
}

// Notice is false exactly where the last log line already ends with the marker's text. Comparing
// start times would not do: in the second row 22:04:13 - 00:03:00 gives 22:01:13, the login of the
// line in the log, yet the tail differs and must be appended. In the midnight row, 23:59:50 plus
// 30 seconds gives the logout 00:00:20.
INSTANTIATE_TEST_SUITE_P(
    ConnectionLog, RepairOfACompleteLog,
    ::testing::Values(
        // Another day's count that started at the same second, still in its first unit.
        TRepairCase{"OtherDaysCountAtTheSameTime", Line,
                    "22:01:13 00:00:00 C M   1   0,12 Provider", true},
        // Same login and same start, but not the tail the stop wrote.
        TRepairCase{"EarlierTailOfTheSameStart", Line, "22:04:13 00:03:00 C M   2   0,24 Provider",
                    true},
        // The stop had written its tail into the log and the marker, then the program died.
        TRepairCase{"StopCutShortAfterTheAppend", Line, TailText, false},
        TRepairCase{"StopOfACountAcrossMidnight",
                    "Mo. 15.11.1999 23:59:50 00:00:20 00:00:30 C M   1   0,12 Provider\r\n",
                    "00:00:20 00:00:30 C M   1   0,12 Provider", false},
        TRepairCase{"StopWithWideFields",
                    "Mo. 15.11.1999 10:00:00 10:34:00 00:34:00 S S 1021 1122,52 Hotline\r\n",
                    "10:34:00 00:34:00 S S 1021 1122,52 Hotline", false},
        // An earlier repair appended the tail of a start that had no head, then died.
        TRepairCase{"RepairOfAMarkerWithoutHeadCutShort",
                    Line + "10:00:00 00:00:00 C V   1   0,12\r\n",
                    "10:00:00 00:00:00 C V   1   0,12", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ConnectionLogTest, StopPutsItsFinalTailIntoTheMarkerBeforeTheLog) {
    Use("kostolux.LOG");
    log.OpenLogFile();
    // The marker of the start holds 1 unit and 0,12. If it still said so after the failed stop,
    // the next repair would log too little.
    log.WriteCrashMarker(Tail("Provider", "1", "0,12"));
    log.WriteEntryHead(Tail().startTime);
    // The append fails: what stays for the next start is the tail of the end, not that of the
    // last unit boundary.
    fs::remove(In("kostolux.LOG"));
    // A folder with the name of the log makes the append fail, whatever rights the test runs with.
    fs::create_directory(In("kostolux.LOG"));
    log.WriteEntryTail(Tail("Provider", "2", "0,24"));
    EXPECT_EQ(Read(In("kostolux.ERR")), TailText + "\r\n");
    EXPECT_EQ(journal.events, std::vector<std::string>{WriteError});
}

// ---- Files that are not what they seem -------------------------------------------------

TEST_F(ConnectionLogTest, SymlinksAtTheOldTemporaryNamesAreNotWrittenThrough) {
    // Both links lead to this file. A writer that opened a fixed temporary name such as
    // "kostolux.LOG.tmp" would follow the link and overwrite its content.
    Write(In("fremd"), "unberührt");
    fs::create_symlink(In("fremd"), In("kostolux.LOG.tmp"));
    fs::create_symlink(In("fremd"), In("kostolux.ERR.tmp"));
    Use("kostolux.LOG");
    log.OpenLogFile();
    const TEntryTail tail = Tail();
    log.WriteCrashMarker(tail);
    EXPECT_EQ(Read(In("kostolux.ERR")), TailText + "\r\n");
    log.WriteEntryHead(tail.startTime);
    log.WriteEntryTail(tail);

    EXPECT_EQ(Read(In("fremd")), "unberührt");
    EXPECT_EQ(Read(In("kostolux.LOG")), Header + Line);
    EXPECT_FALSE(fs::is_symlink(In("kostolux.LOG")));
    // The two links are still listed: the writer neither used them nor cleared them away.
    EXPECT_EQ(Files(), (std::vector<std::string>{"fremd", "kostolux.ERR.tmp", "kostolux.LOG",
                                                 "kostolux.LOG.tmp"}));
    EXPECT_TRUE(journal.events.empty());
}

TEST_F(ConnectionLogTest, NewLogAndMarkerFollowTheUmaskButAreNeverMoreOpenThanOwnerWrite) {
    // The expected mode is 0644 without the bits of the umask: 027 leaves 0640 and 077 leaves
    // 0600. With umask 0 or 002 the files still do not become writable for group or others.
    const struct {
        mode_t umask;
        mode_t expected;
    } cases[] = {{0, 0644}, {002, 0644}, {022, 0644}, {027, 0640}, {077, 0600}};
    for (const auto& c : cases) {
        // The umask belongs to the whole process. It is put back before the assertions, so that a
        // failing one cannot leave the changed mask to later tests.
        const mode_t before = ::umask(c.umask);
        // Each round needs files of its own, because the mode is chosen at creation. The number
        // appears in decimal, so umask 022 gives "m18".
        const std::string name = "m" + std::to_string(c.umask);
        Use(name + ".LOG");
        log.OpenLogFile();
        log.WriteCrashMarker(Tail());
        ::umask(before);
        struct stat logInfo {
        }, markerInfo{};
        ASSERT_EQ(::stat(In(name + ".LOG").c_str(), &logInfo), 0);
        ASSERT_EQ(::stat(In(name + ".ERR").c_str(), &markerInfo), 0);
        // st_mode also holds the file type; 0777 keeps only the permission bits.
        EXPECT_EQ(logInfo.st_mode & 0777, c.expected) << "umask " << c.umask;
        EXPECT_EQ(markerInfo.st_mode & 0777, c.expected) << "umask " << c.umask;
    }
}

// A log or marker that is a FIFO, a device or a folder: the program's messages, never a hang.
struct TSpecialFileCase {
    const char* label;
    // Runs in the test process before the fork, so the child finds the folder ready.
    std::function<void(const fs::path& folder)> prepare;
    bool count;                      // a count runs after the log is opened
    std::vector<std::string> events; // what the user sees
    // An empty value also keeps the test from reading the log itself, which for a FIFO or an
    // endless device could block the parent outside the time limit.
    std::string logAfter;            // "" when the log is not a plain file
};

void PrintTo(const TSpecialFileCase& c, std::ostream* os) {
    *os << c.label;
}

class SpecialFiles : public ConnectionLogTest,
                     public ::testing::WithParamInterface<TSpecialFileCase> {};

TEST_P(SpecialFiles, GiveTheMessagesAndNeverBlock) {
    const TSpecialFileCase& c = GetParam();
    c.prepare(temp.Path());
    Use("kostolux.LOG");
    // Opening and counting both happen in the child, where a blocking call can be ended by a kill.
    // The journal has to be joined inside the function too, because the parent's copy stays empty.
    const std::optional<std::string> seen = EndsInChild([&] {
        log.OpenLogFile();
        if (c.count)
            Count(Tail("Neu"));
        return Joined(journal.events);
    });
    ASSERT_TRUE(seen.has_value()) << "blocked";
    EXPECT_EQ(*seen, Joined(c.events));
    if (!c.logAfter.empty()) {
        EXPECT_EQ(Read(In("kostolux.LOG")), c.logAfter);
    }
}

const std::string Notice = CrashNotice;

void MakeFifo(const fs::path& path) {
    // A failed ASSERT leaves only this helper, not the test that called it, and it can be used
    // here only because the function returns void.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}

// Opening an existing name reports nothing, so a FIFO or device as log shows up only as one
// WriteError during the count. An unusable marker is reported when the log is opened; this
// switches logging off, so the count that follows adds nothing and the open head stays. In the
// last row nothing has failed: the count first closes the old head with CR LF and then writes its
// own complete line.
INSTANTIATE_TEST_SUITE_P(
    ConnectionLog, SpecialFiles,
    ::testing::Values(
        TSpecialFileCase{"LogIsAFifo",
                         [](const fs::path& f) { MakeFifo(f / "kostolux.LOG"); },
                         true,
                         {WriteError},
                         ""},
        TSpecialFileCase{"LogIsAFifoAndAMarkerIsThere",
                         [](const fs::path& f) {
                             // A marker that can be read is not enough. The log itself cannot take
                             // the append, so the repair ends in UpdateError.
                             MakeFifo(f / "kostolux.LOG");
                             Write(f / "kostolux.ERR", TailText + "\r\n");
                         },
                         false,
                         {"Beep", Notice, UpdateError},
                         ""},
        TSpecialFileCase{
            "LogIsADevice",
            [](const fs::path& f) { fs::create_symlink("/dev/zero", f / "kostolux.LOG"); },
            true,
            {WriteError},
            ""},
        TSpecialFileCase{"MarkerIsAFifo",
                         [](const fs::path& f) {
                             Write(f / "kostolux.LOG", Header + Head);
                             MakeFifo(f / "kostolux.ERR");
                         },
                         true,
                         {"Beep", Notice, UpdateError},
                         Header + Head},
        TSpecialFileCase{"MarkerIsAFolder",
                         [](const fs::path& f) {
                             Write(f / "kostolux.LOG", Header + Head);
                             fs::create_directory(f / "kostolux.ERR");
                         },
                         true,
                         {"Beep", Notice, UpdateError},
                         Header + Head},
        TSpecialFileCase{"MarkerIsEndlessZeros",
                         [](const fs::path& f) {
                             Write(f / "kostolux.LOG", Header + Head);
                             fs::create_symlink("/dev/zero", f / "kostolux.ERR");
                         },
                         true,
                         {"Beep", Notice, UpdateError},
                         Header + Head},
        // 200 MB without a line end (sparse, so it costs no disk).
        TSpecialFileCase{"MarkerIsOneHugeLine",
                         [](const fs::path& f) {
                             Write(f / "kostolux.LOG", Header + Head);
                             Write(f / "kostolux.ERR", "");
                             // Growing the file fills it with zero bytes, so a search for the end
                             // of the first line finds none in the whole file.
                             fs::resize_file(f / "kostolux.ERR", 200'000'000);
                         },
                         true,
                         {"Beep", Notice, UpdateError},
                         Header + Head},
        TSpecialFileCase{"MarkerIsNoTail",
                         [](const fs::path& f) {
                             Write(f / "kostolux.LOG", Header + Head);
                             // The line is complete and readable but starts with a weekday and
                             // date where a tail starts with a time. It must not be appended to
                             // the open head.
                             Write(f / "kostolux.ERR", "Mo. 15.11.1999 kaputt\r\n");
                         },
                         true,
                         {"Beep", Notice, UpdateError},
                         Header + Head},
        // Without a marker the open head stays; the next count starts a line of its own.
        TSpecialFileCase{"OpenHeadWithoutMarker",
                         [](const fs::path& f) { Write(f / "kostolux.LOG", Header + Head); },
                         true,
                         {},
                         Header + Head + "\r\n" + Head +
                             "22:05:43 00:04:30 C M   2   0,24 Neu\r\n"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ConnectionLogTest, ControlCharactersOfANameAreReplacedVisibly) {
    Use("kostolux.LOG");
    log.OpenLogFile();
    // A CR or LF inside a name would split the entry into two lines. Each control character
    // becomes one question mark: the CR gives "De?mo", and LF, tab, escape and delete give the
    // four that follow.
    const TEntryTail tail = Tail("De\rmo\n\t\x1b\x7f!");
    log.WriteCrashMarker(tail);
    // The literal is split before the exclamation mark because two question marks followed by one
    // form a trigraph, which some language modes replace by a vertical bar.
    EXPECT_EQ(Read(In("kostolux.ERR")), "22:05:43 00:04:30 C M   2   0,24 De?mo????"
                                        "!\r\n");
    log.WriteEntryHead(tail.startTime);
    log.WriteEntryTail(tail);
    EXPECT_EQ(Read(In("kostolux.LOG")), Header + Head +
                                            "22:05:43 00:04:30 C M   2   0,24 De?mo????"
                                            "!\r\n");
}

// ---- The crash marker is replaced whole -----------------------------------------------

TEST_F(ConnectionLogTest, EveryMarkerWriteLeavesTheWholeLineAndNoTemporaryFile) {
    Use("kostolux.LOG");
    log.OpenLogFile();
    // What a writer killed during an earlier write left.
    Write(In(".kostolux.ERR." + std::to_string(test::EndedProcess()) + "-Ab3dE9"), "22:05");
    // The leftover carries the number of a process that has ended. The listing in the first round
    // shows that the next marker write has removed it. Later rounds replace an existing marker,
    // which must leave no temporary file either.
    for (int units = 1; units <= 3; ++units) {
        log.WriteCrashMarker(Tail("Provider", std::to_string(units)));
        EXPECT_EQ(Read(In("kostolux.ERR")),
                  "22:05:43 00:04:30 C M   " + std::to_string(units) + "   0,24 Provider\r\n");
        EXPECT_EQ(Files(), (std::vector<std::string>{"kostolux.ERR", "kostolux.LOG"}));
    }
}

TEST_F(ConnectionLogTest, MarkerOfAWriterKilledAtAnyMomentIsAWholeLine) {
    Use("kostolux.LOG");
    log.OpenLogFile();
    // The two tails differ greatly in length. Writing over the file in place could leave the end
    // of the long line behind the short one, or an empty file, and either would match neither of
    // the expected lines.
    const TEntryTail shortTail = Tail("", "2", "0,24");
    const TEntryTail longTail = Tail("Ein recht langer Verbindungsname", "1234", "1234,56");
    const std::string lines[] = {FormatEntryTail(shortTail) + "\r\n",
                                 FormatEntryTail(longTail) + "\r\n"};
    for (int round = 0; round < 5; ++round) {
        // Through this pipe the child reports its first finished write. Without it, an early kill
        // could find no marker at all and prove nothing.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // The loop has no end of its own: the child leaves it through the kill, or with status
            // 1 if it cannot report.
            for (long i = 0;; ++i) {
                log.WriteCrashMarker(i % 2 == 0 ? longTail : shortTail);
                if (i == 0 && ::write(ready[1], "x", 1) != 1)
                    ::_exit(1);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        // Blocks until the first marker is in place. If the child dies before that, the read
        // returns 0 and the assertion fails instead of waiting forever.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        // The delays of 2, 5, 8, 11 and 14 ms let the kill fall at different points of the write
        // loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 + 3 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string marker = Read(In("kostolux.ERR"));
        // Either line is right, since the kill may come before or after a replacement. What counts
        // is that the marker is one of them in full.
        EXPECT_TRUE(marker == lines[0] || marker == lines[1])
            << "round " << round << ": " << marker;
    }
}

// ---- Failures -------------------------------------------------------------------------

enum class TBreakAt { Marker, Head, Tail };

struct TWriteFailureCase {
    const char* label;
    TBreakAt breakAt;
    // Checked only when the marker write fails. In the other cases the log has been turned into a
    // folder and cannot be read as a file.
    std::string logAfter;    // the log file when it is still a file
    std::string markerAfter; // "" when there is none
};

// Names the case in test listings (ctest -R).
std::ostream& operator<<(std::ostream& out, const TWriteFailureCase& c) {
    return out << c.label;
}

class WriteFailure : public ConnectionLogTest,
                     public ::testing::WithParamInterface<TWriteFailureCase> {};

TEST_P(WriteFailure, ReportsOnceAndLogsNothingForTheRestOfTheRun) {
    const TWriteFailureCase& c = GetParam();
    Use("kostolux.LOG");
    log.OpenLogFile();
    // Replaces the log by a folder of the same name while the log object goes on believing that
    // its file is open for entries.
    const auto makeLogUnwritable = [this] {
        fs::remove(In("kostolux.LOG"));
        fs::create_directory(In("kostolux.LOG"));
    };
    const TEntryTail tail = Tail();
    if (c.breakAt == TBreakAt::Marker)
        fs::create_directory(In("kostolux.ERR"));
    // This happens before the marker is written, yet the marker succeeds because it is a file of
    // its own. The first step to touch the log is the head, and there the error appears.
    if (c.breakAt == TBreakAt::Head)
        makeLogUnwritable();
    if (log.LogEnabled())
        log.WriteCrashMarker(tail);
    if (log.LogEnabled())
        log.WriteEntryHead(tail.startTime);
    // By now the head has been written, so only the final append of the tail meets the folder.
    if (c.breakAt == TBreakAt::Tail)
        makeLogUnwritable();
    if (log.LogEnabled())
        log.WriteEntryTail(tail);

    // One event for the whole count shows that the first failure is reported and the remaining
    // steps are skipped.
    EXPECT_EQ(journal.events, std::vector<std::string>{WriteError});
    EXPECT_FALSE(log.LogEnabled());
    if (c.breakAt == TBreakAt::Marker)
        EXPECT_EQ(Read(In("kostolux.LOG")), c.logAfter);
    else
        EXPECT_EQ(Read(In("kostolux.ERR")), c.markerAfter) << "the marker stays";
    EXPECT_EQ(TemporariesOf(temp.Path(), "kostolux.ERR"), std::vector<std::string>{});

    // Even a caller that does not ask writes nothing now, also into another file.
    log.LogFileItemClick("Anders");
    log.WriteCrashMarker(tail);
    log.WriteEntryHead(tail.startTime);
    log.WriteEntryTail(tail);
    EXPECT_EQ(Read(In("Anders.LOG")), Header);
    ASSERT_TRUE(log.NewLogFile("Neu"));
    Count(tail);
    log.WriteEntryHead(tail.startTime);
    EXPECT_EQ(Read(In("Neu.LOG")), Header);
    EXPECT_FALSE(fs::exists(In("Anders.ERR")));
    EXPECT_FALSE(fs::exists(In("Neu.ERR")));
    EXPECT_EQ(journal.events, std::vector<std::string>{WriteError});
}

INSTANTIATE_TEST_SUITE_P(
    ConnectionLog, WriteFailure,
    ::testing::Values(TWriteFailureCase{"Marker", TBreakAt::Marker, Header, ""},
                      TWriteFailureCase{"Head", TBreakAt::Head, "", TailText + "\r\n"},
                      TWriteFailureCase{"Tail", TBreakAt::Tail, "", TailText + "\r\n"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ConnectionLogTest, FailedCreationReportsOnceAndStillRebuildsTheLists) {
    Write(In("kostolux.LOG"), Header);
    // The missing subfolder makes creation fail, while the temporary folder itself can still be
    // listed.
    Use("fehlt/Neu.LOG");
    log.OpenLogFile();
    EXPECT_EQ(journal.events, std::vector<std::string>{CreateError});
    EXPECT_FALSE(log.LogEnabled());
    EXPECT_EQ(menu.items, std::vector<std::string>{"kostolux"});
    // No item is checked, because the file in effect does not exist and so is not in the list.
    EXPECT_EQ(menu.checked, -1);
    EXPECT_EQ(menu.profileChoices, (std::vector<std::string>{"(Kontextmenü)", "kostolux"}));

    // Switching to a usable file does not bring logging back. Neither a guarded count nor a direct
    // head write changes it.
    log.LogFileItemClick("kostolux");
    Count(Tail());
    log.WriteEntryHead(At(1999, 11, 16, 8, 0));
    EXPECT_EQ(Read(In("kostolux.LOG")), Header);
    EXPECT_EQ(Files(), std::vector<std::string>{"kostolux.LOG"});
    EXPECT_EQ(journal.events, std::vector<std::string>{CreateError});
}

// ---- Log files of the folder ----------------------------------------------------------

TEST_F(ConnectionLogTest, ListsLogFilesOfAnyCaseSortedWithTheFileInEffectChecked) {
    // Only four of these are log files. "notes.txt", "a.LOG.tmp" and "Liste.LOGS" have another
    // extension, ".LOG" has no base name, and Ordner.LOG below is a folder.
    for (const char* name : {"kostolux.log", "X.Log", "arbeit.LOG", "Beta.LOG", "notes.txt", ".LOG",
                             "a.LOG.tmp", "Liste.LOGS"})
        Write(In(name), Header);
    fs::create_directory(In("Ordner.LOG"));
    Use("kostolux.LOG");
    log.OpenLogFile();

    // The list is sorted without regard to case: "arbeit" comes before "Beta", which a comparison
    // by bytes would reverse.
    const std::vector<std::string> sorted{"arbeit", "Beta", "kostolux", "X"};
    EXPECT_EQ(log.LogFileList(), sorted);
    EXPECT_EQ(menu.items, sorted);
    EXPECT_EQ(menu.CheckedItem(), "kostolux");
    ASSERT_EQ(menu.profileChoices.size(), 5u);
    EXPECT_EQ(menu.profileChoices.front(), "(Kontextmenü)");
    // Only the fixed first choice has a set position here. The rest is sorted by bytes before
    // comparing, so the test does not depend on its order.
    std::vector<std::string> found(menu.profileChoices.begin() + 1, menu.profileChoices.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"Beta", "X", "arbeit", "kostolux"}));
    EXPECT_FALSE(fs::exists(In("kostolux.LOG"))) << "kostolux.log is that file";
    EXPECT_TRUE(journal.events.empty());

    log.LogFileItemClick("X");
    // The name in effect uses the extension in upper case although the file on disk is X.Log.
    // Opening it finds the existing file and creates no second one.
    EXPECT_EQ(log.LogFileName(), In("X.LOG").string());
    EXPECT_EQ(menu.CheckedItem(), "X");
    EXPECT_FALSE(fs::exists(In("X.LOG")));
    EXPECT_EQ(Read(In("X.Log")), Header);
}

TEST_F(ConnectionLogTest, ChosenLogFileDeletedMeanwhileIsCreatedWithItsHeader) {
    Write(In("Arbeit.LOG"), Header + Line);
    Use("kostolux.LOG");
    log.OpenLogFile();
    ASSERT_EQ(menu.items, (std::vector<std::string>{"Arbeit", "kostolux"}));
    // The menu still lists the file, since nothing has rebuilt it since the deletion. Choosing the
    // stale item must work like creating a new log.
    fs::remove(In("Arbeit.LOG"));

    log.LogFileItemClick("Arbeit");
    EXPECT_EQ(Read(In("Arbeit.LOG")), Header);
    EXPECT_EQ(menu.CheckedItem(), "Arbeit");
    EXPECT_TRUE(journal.events.empty());
}

TEST_F(ConnectionLogTest, NewLogFileIsCreatedOrTakenOverAndChecked) {
    Use("kostolux.LOG");
    log.OpenLogFile();
    // The typed extension is replaced, so "Monat.txt" becomes Monat.LOG and no text file is made.
    ASSERT_TRUE(log.NewLogFile("Monat.txt"));
    EXPECT_EQ(log.LogFileName(), In("Monat.LOG").string());
    EXPECT_EQ(Read(In("Monat.LOG")), Header);
    EXPECT_EQ(menu.items, (std::vector<std::string>{"kostolux", "Monat"}));
    EXPECT_EQ(menu.CheckedItem(), "Monat");

    // This file already holds an entry. Asking for a new log of that name takes it over with its
    // content and does not start it again with a bare header.
    Write(In("Alt.LOG"), Header + Line);
    ASSERT_TRUE(log.NewLogFile("Alt"));
    EXPECT_EQ(Read(In("Alt.LOG")), Header + Line);
    EXPECT_EQ(menu.CheckedItem(), "Alt");

    // An empty name is refused before anything changes: the file in effect stays and the menu is
    // not rebuilt.
    const int rebuilds = menu.rebuilds;
    EXPECT_FALSE(log.NewLogFile(""));
    EXPECT_EQ(log.LogFileName(), In("Alt.LOG").string());
    EXPECT_EQ(menu.rebuilds, rebuilds);
}

// Only the last extension is replaced, so "a.b.c" gives "a.b.LOG", and leading folders are
// dropped. Input without a file name at the end, such as "sub/", gives nullopt, on which the
// caller must not create anything.
TEST(NewLogFileName, ReplacesTheExtensionAndStaysInTheFolder) {
    EXPECT_EQ(NewLogFileName("Monat"), "Monat.LOG");
    EXPECT_EQ(NewLogFileName("Monat.txt"), "Monat.LOG");
    EXPECT_EQ(NewLogFileName("a.b.c"), "a.b.LOG");
    EXPECT_EQ(NewLogFileName("../../etc/Monat"), "Monat.LOG");
    EXPECT_EQ(NewLogFileName(""), std::nullopt);
    EXPECT_EQ(NewLogFileName(".."), std::nullopt);
    EXPECT_EQ(NewLogFileName("sub/"), std::nullopt);
}

TEST(NewFileNameKey, AcceptsBackspaceDigitsAndAsciiLettersOnly) {
    // Both ends and the middle of each range are tried, which catches a comparison that is off by
    // one. Backspace has to pass as well, or typing errors could not be corrected.
    for (const char32_t key : {U'\b', U'0', U'5', U'9', U'A', U'M', U'Z', U'a', U'q', U'z'})
        EXPECT_TRUE(NewFileNameKeyAccepted(key)) << static_cast<unsigned>(key);
    // The neighbours of each accepted range, and what a path or name could smuggle in.
    for (const char32_t key : {U'\a', U'\t', U'/', U':', U'@', U'[', U'`', U'{', U' ', U'.', U'\\',
                               U'-', U'_', U'\r', U'\x7f', U'ä', U'Ö', U'ß', U'\u20ac'})
        EXPECT_FALSE(NewFileNameKeyAccepted(key)) << static_cast<unsigned>(key);
}

TEST_F(ConnectionLogTest, LogFilePathIsTheProgramFolderAndTheBaseName) {
    EXPECT_EQ(log.LogFilePathFor("Arbeit"), (temp.Path() / "Arbeit.LOG").string());
}

// A profile's log file stays in the program folder, as "/L:" does: a name that climbs out is
// not followed (the file in effect stays), one that starts with "/" lies below the folder.
TEST(ProfileLogFile, StaysInTheProgramFolder) {
    test::TTempFolder temp;
    // The program folder lies one level inside the temporary folder. A path that climbs out of it
    // would therefore land where the test can see it.
    const fs::path folder = temp.Path() / "programm";
    fs::create_directory(folder);
    test::TLogJournal journal;
    test::TJournalMessages messages{journal};
    test::TJournalSound sound{journal};
    test::TRecordedLogFileMenu menu;
    test::TScriptedNamePrompt prompt;
    TConnectionLog log(folder, messages, sound, menu, prompt, [] { return false; });
    const std::string inEffect = (folder / "kostolux.LOG").string();
    log.SetLogFileName(inEffect);
    log.OpenLogFile();

    // "sub/../../escape" enters one folder and leaves two, so it climbs out as well. An absolute
    // path is taken relative to the program folder. In "a..b" the dots are part of the name and
    // lead nowhere; .LOG is added to it and no extension is cut off.
    const struct {
        std::string value;
        std::string path;
    } cases[] = {
        {"../escape", inEffect},
        {"../../tmp/escape", inEffect},
        {"sub/../../escape", inEffect},
        {"..", inEffect},
        {(temp.Path() / "escape").string(),
         (folder / temp.Path().relative_path() / "escape.LOG").string()},
        {"/escape", (folder / "escape.LOG").string()},
        {"Arbeit", (folder / "Arbeit.LOG").string()},
        {"a..b", (folder / "a..b.LOG").string()},
    };
    // Each case starts again from the same file in effect, because a refused name gives back the
    // path of that file.
    for (const auto& c : cases) {
        // What the counter does at the start of a count whose profile names a log file.
        log.SetLogFileName(log.LogFilePathFor(c.value));
        EXPECT_EQ(log.LogFileName(), c.path) << c.value;
        log.SetLogFileName(inEffect);
    }
    // Comparing paths alone would not show what gets created, so a refused name is opened as well,
    // and no file may appear outside the program folder.
    log.SetLogFileName(log.LogFilePathFor("../escape"));
    log.OpenLogFile();
    EXPECT_FALSE(fs::exists(temp.Path() / "escape.LOG"));
    EXPECT_TRUE(journal.events.empty());
}

} // namespace
} // namespace kostolux
