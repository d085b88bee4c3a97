// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SimulatedDialUp.h"

#include "OddFiles.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "platform/DialUpFactory.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kostolux {
namespace {

using test::KindOf;
using test::MakeOddFile;
using test::ReadBytes;
using test::TOddFile;
using test::TScopedEnvironment;
using test::TTempFolder;
using test::WriteBytes;
namespace fs = std::filesystem;

// Plays the simulated dial-up line through two text files in a temporary folder, one listing the
// entries and one holding the connections, with a clock that the test sets by hand. The
// connections file carries the shared state: the line writes dials, progress and hang-ups into it,
// and the tests read it back or replace it as another dialler would. Poll turns the line's answers
// into TSeen lists, so one comparison covers names, order, state and error code. The tests at the
// end leave the files' contents aside and check the error texts and how an environment variable
// picks the backend.
struct TSeen {
    std::string name;
    bool connected = false;
    int errorCode = 0;
    bool operator==(const TSeen&) const = default;
};

// GoogleTest prints values through this operator, so a failed comparison of two polls shows names,
// states and codes instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const TSeen& seen) {
    return out << seen.name << (seen.connected ? " connected " : " not connected ")
               << seen.errorCode;
}

class SimulatedLine : public ::testing::Test {
protected:
    TTempFolder folder;
    // Counted in seconds. The line reads it through the callback at the time of asking, so
    // assigning a new value moves time on without any waiting.
    std::int64_t now = 1000;
    std::vector<std::string> reports;
    // Must stay below the three members above: members are built in the order they are declared,
    // the folder's path is used right here, and both callbacks reach into this fixture.
    // Destruction runs the other way round, so the line goes before its folder does.
    TSimulatedDialUp line{folder.Path(), [this] { return now; },
                          [this](const std::string& text) { reports.push_back(text); }};

    fs::path EntriesFile() const { return folder.Path() / "entries"; }
    fs::path ConnectionsFile() const { return folder.Path() / "connections"; }
    void WriteEntries(const std::string& text) { WriteBytes(EntriesFile(), text); }
    std::string ConnectionsText() const { return ReadBytes(ConnectionsFile()); }

    // Another program's write: aside first, then renamed over the file.
    void OthersWriteConnections(const std::string& text) {
        // The temporary file lies in the same folder, so the rename stays within one file system
        // and replaces the old file in one step. A reader finds either the old text or the new
        // one, not a half-written file.
        const fs::path temp = folder.Path() / "other-dialler.tmp";
        WriteBytes(temp, text);
        fs::rename(temp, ConnectionsFile());
    }

    // What the connection monitor sees in one poll.
    std::vector<TSeen> Poll() {
        // A poll is more than a look: when a dial has become due, the connections file has been
        // rewritten by the time this returns. Tests that compare the file's text therefore depend
        // on whether they polled before.
        std::vector<TSeen> seen;
        for (const TActiveConnection& active : line.ActiveConnections()) {
            const TConnectionStatus status = line.Status(active.handle);
            seen.push_back({active.entryName, status.connected, status.errorCode});
        }
        return seen;
    }
};

// --- The entries file ---------------------------------------------------------------------

struct TEntriesCase {
    // Also becomes the last part of the test's name, so it has to be unique within the suite and
    // made of letters, digits and underscores.
    const char* what;
    std::string text;
    std::vector<std::string> names;
};

// GoogleTest finds this by the argument's type and prints the short case name in place of the
// struct's bytes.
void PrintTo(const TEntriesCase& c, std::ostream* out) {
    *out << c.what;
}

class SimulatedEntries : public SimulatedLine,
                         public ::testing::WithParamInterface<TEntriesCase> {};

TEST_P(SimulatedEntries, ListsTheWellFormedEntriesInFileOrder) {
    WriteEntries(GetParam().text);
    const auto names = line.Entries();
    // Has to be an ASSERT: the next line dereferences the optional, which is undefined when the
    // list could not be read.
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(*names, GetParam().names);
}

// In the malformed case a line drops out as a whole when an option lacks its value, is not a
// number, is negative or is unknown, or when the name is empty. Zero seconds are allowed, which is
// why AuchGut stays. Of names that differ just in letter case the first one wins.
INSTANTIATE_TEST_SUITE_P(
    Files, SimulatedEntries,
    ::testing::Values(
        TEntriesCase{"plain", "T-Online\nArcor\nMobilcom\n", {"T-Online", "Arcor", "Mobilcom"}},
        TEntriesCase{"crlf", "T-Online\r\nArcor\r\n", {"T-Online", "Arcor"}},
        TEntriesCase{"no_final_line_end", "T-Online\nArcor", {"T-Online", "Arcor"}},
        TEntriesCase{"options",
                     "T-Online\tconnect=5\tfail=676\nArcor\tpassword=a=b\tuser=kunde\n",
                     {"T-Online", "Arcor"}},
        TEntriesCase{"empty_option_fields", "Arcor\t\tconnect=1\t\n", {"Arcor"}},
        TEntriesCase{"malformed_lines",
                     "\n   \n# Kommentar\nGut\nOhneWert\tconnect\nBuchstaben\tconnect=x\n"
                     "Negativ\tconnect=-1\nUnbekannt\tspeed=56k\n\tconnect=3\nFehler\tfail=\n"
                     "AuchGut\tconnect=0\n",
                     {"Gut", "AuchGut"}},
        TEntriesCase{"same_name_other_case", "Arcor\nARCOR\narcor\tconnect=9\n", {"Arcor"}},
        TEntriesCase{"trimmed_names", "  T-Online  \tconnect=1\n", {"T-Online"}},
        TEntriesCase{"empty_file", "", {}}),
    [](const auto& info) { return std::string(info.param.what); });

// Asks the parser directly, because the entry list gives out names and nothing of the options.
TEST(SimulatedEntryOptions, AreReadWithTheirDefaults) {
    const auto entries =
        ParseSimEntries("A\nB\tconnect=7\tfail=678\nC\tpassword=x=y\tuser=kunde\n");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].connectSeconds, 2);
    EXPECT_EQ(entries[0].failCode, DialErrorNone);
    // No password option and an empty password are different things: without the option any typed
    // password is accepted.
    EXPECT_FALSE(entries[0].password.has_value());
    EXPECT_EQ(entries[1].connectSeconds, 7);
    EXPECT_EQ(entries[1].failCode, 678);
    // The option is split at its first equals sign, so password=x=y gives the value x=y.
    EXPECT_EQ(entries[2].password, "x=y");
    EXPECT_EQ(entries[2].user, "kunde");
}

// A missing file gives no value at all, an empty file gives an empty list. The caller can thus
// tell a failure from a line without entries.
TEST_F(SimulatedLine, WithoutAnEntriesFileTheEntryListFails) {
    EXPECT_FALSE(line.Entries().has_value());
    WriteEntries("");
    EXPECT_EQ(line.Entries(), std::vector<std::string>{});
}

// --- The connections file as others write it ----------------------------------------------

struct TConnectionsCase {
    const char* what;
    std::string text;
    // State and code are independent of each other: a failed dial is connecting with a code, a
    // dropped connection is still connected with one.
    std::vector<TSeen> seen;
};

void PrintTo(const TConnectionsCase& c, std::ostream* out) {
    *out << c.what;
}

class SimulatedConnections : public SimulatedLine,
                             public ::testing::WithParamInterface<TConnectionsCase> {};

TEST_P(SimulatedConnections, ShowTheWellFormedLinesAndLeaveTheFileAsItIs) {
    WriteEntries("T-Online\n");
    WriteBytes(ConnectionsFile(), GetParam().text);
    EXPECT_EQ(Poll(), GetParam().seen);
    // Looking must not tidy up. Carriage returns, broken lines and doubled names stay byte for
    // byte, since the file may belong to another dialler.
    EXPECT_EQ(ConnectionsText(), GetParam().text);
}

// A line has a name, a state and a code, and may end with a dial time. D fails with five fields, F
// with a negative code and G with a time that is no number, while E passes because the state's
// letter case does not matter. The future time in the second field group is not due at 1000, so
// that line stays connecting.
INSTANTIATE_TEST_SUITE_P(
    Files, SimulatedConnections,
    ::testing::Values(
        TConnectionsCase{"connected", "T-Online\tconnected\t0\n", {{"T-Online", true, 0}}},
        TConnectionsCase{"connecting", "T-Online\tconnecting\t0\n", {{"T-Online", false, 0}}},
        TConnectionsCase{"failed", "Arcor\tconnecting\t678\n", {{"Arcor", false, 678}}},
        TConnectionsCase{"dropped", "Arcor\tconnected\t629\n", {{"Arcor", true, 629}}},
        TConnectionsCase{"crlf_and_future_time",
                         "T-Online\tconnecting\t0\t99999999999\r\nArcor\tconnected\t0\r\n",
                         {{"T-Online", false, 0}, {"Arcor", true, 0}}},
        TConnectionsCase{"malformed_lines",
                         "nur ein Feld\nB\tonline\t0\nC\tconnected\tx\nD\tconnected\t0\t1\t2\n"
                         "\tconnected\t0\nF\tconnected\t-1\nG\tconnected\t0\tgestern\n"
                         "E\tCONNECTED\t0\n",
                         {{"E", true, 0}}},
        TConnectionsCase{
            "same_line_twice", "A\tconnected\t0\na\tconnecting\t0\n", {{"A", true, 0}}},
        TConnectionsCase{"empty", "", {}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SimulatedLine, MalformedLinesAreReportedOnceWithTheirNumbers) {
    WriteEntries("# Kommentar\nT-Online\tconnect=x\n\nArcor\n");
    WriteBytes(ConnectionsFile(), "Arcor\tconnected\t0\nkaputt\n\nB\tonline\t0\n");
    // Three rounds over unchanged files: the bad lines are met again each time, yet the count
    // below allows one report per file.
    for (int poll = 0; poll < 3; ++poll) {
        EXPECT_EQ(line.Entries(), std::vector<std::string>{"Arcor"});
        EXPECT_EQ(Poll(), (std::vector<TSeen>{{"Arcor", true, 0}}));
    }
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].find("Zeile 2 von"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("entries"), std::string::npos) << reports[0];
    EXPECT_NE(reports[1].find("Zeilen 2, 4 von"), std::string::npos) << reports[1];
    EXPECT_NE(reports[1].find("connections"), std::string::npos) << reports[1];
    // Mended and damaged again: told again.
    WriteBytes(ConnectionsFile(), "Arcor\tconnected\t0\n");
    // This poll is needed for the line to see the mended file. The damage that follows then counts
    // as new and brings the third report.
    Poll();
    WriteBytes(ConnectionsFile(), "Arcor\tconnected\t0\nkaputt\n");
    Poll();
    EXPECT_EQ(reports.size(), 3u);
}

// --- Files of the line that are no line files ----------------------------------------------

struct TOddFileCase {
    const char* what;
    const char* file;
    TOddFile kind;
};

void PrintTo(const TOddFileCase& c, std::ostream* out) {
    *out << c.what;
}

class SimulatedOddFile : public SimulatedLine,
                         public ::testing::WithParamInterface<TOddFileCase> {};

TEST_P(SimulatedOddFile, IsReportedOnceAndPassedOverWithoutBeingReplaced) {
    const fs::path odd = folder.Path() / GetParam().file;
    const bool oddEntries = std::string(GetParam().file) == "entries";
    // When the connections file is the odd one, the entries must be good, or the dial below would
    // fail for want of an entry and prove nothing about the connections.
    if (!oddEntries)
        WriteEntries("Demo\n");
    ASSERT_TRUE(MakeOddFile(odd, GetParam().kind, oddEntries ? " Demo\n" : " Demo\tconnected\t0\n",
                            300000));
    // Remembered before the line touches anything, so that the same description afterwards shows
    // that neither dialling nor hanging up put a file of its own in that place.
    const std::string kind = KindOf(odd);

    for (int poll = 0; poll < 3; ++poll) {
        // Polling, dialling, hanging up and listing all run into the odd file. Over three rounds
        // that still makes a single report.
        EXPECT_TRUE(Poll().empty());
        line.Dial("Demo", "", "");
        line.HangUp(SimHandle("Demo"));
        EXPECT_EQ(line.Entries().has_value(), !oddEntries);
    }
    EXPECT_EQ(KindOf(odd), kind);
    if (oddEntries) {
        // Without readable entries Demo is unknown, so the dials must not have created a
        // connections file.
        EXPECT_FALSE(fs::exists(ConnectionsFile()));
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(odd.string()), std::string::npos) << reports[0];

    // Once it is a line file again, the line works and the report is over.
    fs::remove_all(odd);
    // Written anew in both cases, because the odd file just removed may have been the entries file
    // itself.
    WriteEntries("Demo\n");
    line.Dial("Demo", "", "");
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"Demo", false, 0}}));
    EXPECT_EQ(reports.size(), 1u);
}

// Each kind breaks a plain read in its own way: opening a fifo for reading waits for a writer, and
// /dev/zero has no end. A test that hangs here points to such a read.
INSTANTIATE_TEST_SUITE_P(
    Files, SimulatedOddFile,
    ::testing::Values(TOddFileCase{"connections_folder", "connections", TOddFile::Folder},
                      TOddFileCase{"connections_fifo", "connections", TOddFile::Fifo},
                      TOddFileCase{"connections_dev_zero", "connections", TOddFile::DevZero},
                      TOddFileCase{"connections_300000_lines", "connections", TOddFile::Numbered},
                      TOddFileCase{"entries_folder", "entries", TOddFile::Folder},
                      TOddFileCase{"entries_fifo", "entries", TOddFile::Fifo},
                      TOddFileCase{"entries_dev_zero", "entries", TOddFile::DevZero},
                      TOddFileCase{"entries_300000_lines", "entries", TOddFile::Numbered}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SimulatedLine, FilesUpToTheLimitWithManyNamesAreReadWhole) {
    // As many distinct names as fit: the line's work must not grow with their square.
    std::string entries;
    std::string connections;
    int count = 0;
    for (;; ++count) {
        const std::string name = "E" + std::to_string(count);
        // The 13 bytes are what follows the name: tab, connected, tab, 0 and the line end, or 1 +
        // 9 + 1 + 1 + 1. The loop stops before the line that would pass the limit. The entries
        // text needs 12 bytes less per name, so it stays below the limit as well.
        if (connections.size() + name.size() + 13 > SimFileMaxBytes)
            break;
        entries += name + "\n";
        connections += name + "\tconnected\t0\n";
    }
    WriteEntries(entries);
    WriteBytes(ConnectionsFile(), connections);
    // value_or turns a failed read into a size of zero, which fails the comparison instead of
    // dereferencing an empty optional.
    EXPECT_EQ(line.Entries().value_or(std::vector<std::string>{}).size(),
              static_cast<std::size_t>(count));
    const auto active = line.ActiveConnections();
    ASSERT_EQ(active.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(active.back().entryName, "E" + std::to_string(count - 1));
    EXPECT_TRUE(reports.empty());

    // No room for one more line: a file the line would refuse to read is never written.
    WriteEntries(entries + "Neu\n");
    // The new line would be Neu, connecting, 0 and 1000 with its separators, 22 bytes in all. The
    // dial is given up as a whole: the old text stays as it was and a report tells why.
    line.Dial("Neu", "", "");
    EXPECT_EQ(ConnectionsText(), connections);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("größer"), std::string::npos) << reports[0];
}

TEST_F(SimulatedLine, AWriteGoesThroughNoFilePlacedAtATemporaryName) {
    WriteEntries("Demo\n");
    WriteBytes(folder.Path() / "fremd", "nicht anfassen\n");
    // Every name the line's writes could be guessed to use.
    for (int n = 0; n < 20; ++n) {
        const std::string pid = std::to_string(::getpid());
        // The target is relative and so resolves inside the folder that holds the link. A write
        // that followed one of these links would land in the file fremd.
        fs::create_symlink("fremd", folder.Path() /
                                        (".connections." + pid + "." + std::to_string(n) + ".tmp"));
        // The second pattern ends in six equal letters, from aaaaaa for n = 0 to tttttt for n =
        // 19.
        fs::create_symlink(
            "fremd", folder.Path() / (".connections." + pid + "-" + std::string(6, char('a' + n))));
    }
    line.Dial("Demo", "", "");
    // The dial of 1000 is due after the default two seconds, so the poll rewrites the file too.
    // Dial, poll and hang-up together make three writes past the planted links.
    now = 1002;
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"Demo", true, 0}}));
    line.HangUp(SimHandle("Demo"));
    EXPECT_EQ(ReadBytes(folder.Path() / "fremd"), "nicht anfassen\n");
    // Hanging up the last connection leaves an empty regular file behind; the file is not removed.
    EXPECT_EQ(KindOf(ConnectionsFile()), "file of 0 bytes");
    std::size_t names = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path()))
        ++names;
    // The three are entries, fremd and connections, the 40 are the two links from each of the 20
    // rounds. A larger number means a leftover, a smaller one that a link was removed or replaced.
    EXPECT_EQ(names, 3u + 40u) << "a temporary file was left behind";
}

TEST_F(SimulatedLine, ATemporaryFileOfAWriterThatDiedIsRemovedAtTheNextWrite) {
    WriteEntries("Demo\n");
    // A child that ends at once supplies a process number that was real and is now out of use.
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    // _exit leaves without running exit handlers or flushing the output buffers copied from the
    // parent, so the test's output does not appear twice.
    if (dead == 0)
        ::_exit(0);
    // Until it is waited for, an ended child keeps its process number as a zombie and would still
    // seem to exist.
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    const fs::path left = folder.Path() / (".connections." + std::to_string(dead) + "-AbCd12");
    const fs::path running = folder.Path() / (".connections.1-AbCd12"); // init never dies
    WriteBytes(left, "Demo\tconnecting\t0\n");
    WriteBytes(running, "Demo\tconnecting\t0\n");
    line.Dial("Demo", "", "");
    // Both leftovers hold the same well-formed text; what tells them apart is the process number
    // in the name. The clean-up happens on a write, which the dial provides.
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(running));
}

TEST_F(SimulatedLine, AMissingConnectionsFileIsNoConnection) {
    WriteEntries("T-Online\n");
    EXPECT_TRUE(Poll().empty());
    EXPECT_FALSE(fs::exists(ConnectionsFile()));
}

// --- Dialling -----------------------------------------------------------------------------

TEST_F(SimulatedLine, ADialConnectsOnceTheEntrysSecondsHavePassed) {
    WriteEntries("Arcor\nT-Online\tconnect=3\n");
    line.Dial("t-online", "kunde", "geheim");
    // The name is found whatever its letter case and written as the entries file spells it. The
    // last field is the time of the dial, and neither user nor password appears.
    EXPECT_EQ(ConnectionsText(), "T-Online\tconnecting\t0\t1000\n");
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-Online", false, 0}}));
    // Dialled at 1000 with connect=3, the entry is due at 1003, so 1002 is the last second in
    // which it must still be connecting.
    now = 1002;
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-Online", false, 0}}));
    now = 1003;
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-Online", true, 0}}));
    // The state changes but the dial time stays, so the line keeps the moment of dialling and not
    // that of connecting.
    EXPECT_EQ(ConnectionsText(), "T-Online\tconnected\t0\t1000\n");
}

TEST_F(SimulatedLine, WithoutConnectOptionADialTakesTwoSeconds) {
    WriteEntries("Arcor\n");
    line.Dial("Arcor", "", "");
    now = 1001;
    // at() throws when the poll is empty, so a lost connection fails the test instead of reading
    // past the end.
    EXPECT_FALSE(Poll().at(0).connected);
    now = 1002;
    EXPECT_TRUE(Poll().at(0).connected);
}

TEST_F(SimulatedLine, AFailingEntryFailsWithItsCodeWhenTheSecondsHavePassed) {
    WriteEntries("Arcor\tconnect=1\tfail=676\n");
    line.Dial("Arcor", "", "");
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"Arcor", false, 0}}));
    now = 1001;
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"Arcor", false, 676}}));
    // There is no word for failed in the file: the state stays connecting and the code tells.
    // Before the second is over the code is still 0.
    EXPECT_EQ(ConnectionsText(), "Arcor\tconnecting\t676\t1000\n");
    now = 1100; // stays failed until it is hung up
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"Arcor", false, 676}}));
}

struct TLoginCase {
    const char* what;
    // Appended directly to the entry's name, so it has to begin with a tab unless it is empty.
    std::string options;
    std::string user;
    std::string password;
    TSeen after;
};

void PrintTo(const TLoginCase& c, std::ostream* out) {
    *out << c.what;
}

class SimulatedLogin : public SimulatedLine, public ::testing::WithParamInterface<TLoginCase> {};

TEST_P(SimulatedLogin, AWrongUserOrPasswordFailsWith691AndIsNeverWritten) {
    WriteEntries("T-Online" + GetParam().options + "\n");
    line.Dial("T-Online", GetParam().user, GetParam().password);
    now = 1002;
    // No case sets connect, so 1002 is exactly when the default two seconds end and the outcome of
    // the login shows.
    EXPECT_EQ(Poll(), std::vector<TSeen>{GetParam().after});
    // Only the two files of the line are left, and the typed password is in neither of ours.
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"connections", "entries"}));
    // Searching for an empty text finds it at position 0, so the case without a password would
    // fail this check without saying anything about the file.
    if (!GetParam().password.empty()) {
        EXPECT_EQ(ConnectionsText().find(GetParam().password), std::string::npos);
    }
}

// Passwords are compared with their letter case, unlike entry names. In the last case both
// failures apply, and the entry's own code 680 wins over 691.
INSTANTIATE_TEST_SUITE_P(
    Logins, SimulatedLogin,
    ::testing::Values(
        TLoginCase{"right_password", "\tpassword=Sesam", "kunde", "Sesam", {"T-Online", true, 0}},
        TLoginCase{
            "wrong_password", "\tpassword=Sesam", "kunde", "Tippfehler", {"T-Online", false, 691}},
        TLoginCase{"password_in_other_case",
                   "\tpassword=Sesam",
                   "kunde",
                   "sesam",
                   {"T-Online", false, 691}},
        TLoginCase{"empty_password", "\tpassword=Sesam", "kunde", "", {"T-Online", false, 691}},
        TLoginCase{"any_password_without_option", "", "kunde", "Beliebig", {"T-Online", true, 0}},
        TLoginCase{"wrong_user",
                   "\tuser=kunde\tpassword=Sesam",
                   "fremd",
                   "Sesam",
                   {"T-Online", false, 691}},
        TLoginCase{"line_failure_before_login",
                   "\tfail=680\tpassword=Sesam",
                   "kunde",
                   "Tippfehler",
                   {"T-Online", false, 680}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SimulatedLine, DiallingAnEntryAlreadyUpAddsNoSecondLineButAFailedOneIsRedialled) {
    WriteEntries("Arcor\tconnect=1\tpassword=Sesam\n");
    line.Dial("Arcor", "", "Sesam");
    now = 1005;
    // The first dial was due at 1001, but nobody has polled since, so the file still says
    // connecting. Had this call dialled again, the new dial would be due at 1006 and the poll at
    // 1005 would not show it connected.
    line.Dial("Arcor", "", "Sesam");
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"Arcor", true, 0}}));

    OthersWriteConnections("Arcor\tconnecting\t678\t1000\n");
    line.Dial("Arcor", "", "Falsch");
    // The failed line is replaced, with its code cleared and the new time 1005. The wrong password
    // does not show yet; 691 comes at 1005 + 1 = 1006.
    EXPECT_EQ(ConnectionsText(), "Arcor\tconnecting\t0\t1005\n");
    now = 1006;
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"Arcor", false, 691}}));
}

TEST_F(SimulatedLine, NothingIsDialledForAnUnknownEntryOrWithoutEntries) {
    // At this point there is no entries file at all; further down there is one that lacks the
    // name. Neither case may create a connections file.
    line.Dial("T-Online", "", "");
    EXPECT_FALSE(fs::exists(ConnectionsFile()));
    WriteEntries("Arcor\n");
    line.Dial("T-Online", "", "");
    EXPECT_FALSE(fs::exists(ConnectionsFile()));
}

// --- Hanging up and the other diallers ----------------------------------------------------

TEST_F(SimulatedLine, HangUpRemovesOnlyItsLineAndKeepsTheRestAsItWas) {
    WriteEntries("T-Online\n");
    WriteBytes(ConnectionsFile(), "Fremd\tconnected\t0\nkaputte Zeile\n");
    line.Dial("T-Online", "", "");
    const auto active = line.ActiveConnections();
    ASSERT_EQ(active.size(), 2u);
    // The new line stands third in the file but second in the list, because the broken line
    // between them is no connection.
    EXPECT_EQ(active[1].entryName, "T-Online");

    const std::string before = ConnectionsText();
    line.HangUp(SimHandle("unbekannt"));
    EXPECT_EQ(ConnectionsText(), before);

    line.HangUp(active[1].handle);
    // The broken line survives too: a hang-up takes out the one line and copies the rest
    // unchanged, whether it can be read or not.
    EXPECT_EQ(ConnectionsText(), "Fremd\tconnected\t0\nkaputte Zeile\n");
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"Fremd", true, 0}}));
}

TEST_F(SimulatedLine, AnotherDiallersChangesShowAtTheNextPollUnderTheSameHandle) {
    // The clock stays at 1000 throughout, so with 60 seconds to go a connected state can come only
    // from the other dialler's file.
    WriteEntries("T-Online\tconnect=60\n");
    line.Dial("T-Online", "", "");
    const TConnectionHandle handle = line.ActiveConnections().at(0).handle;

    OthersWriteConnections("Arcor\tconnected\t0\nT-Online\tconnected\t0\n");
    const auto active = line.ActiveConnections();
    ASSERT_EQ(active.size(), 2u);
    // T-Online has moved to the second line of a new file. The handle depends on the name and not
    // on the position, so it still fits.
    EXPECT_EQ(active[1].handle, handle);
    EXPECT_EQ(line.Status(handle).connected, true);

    OthersWriteConnections("Arcor\tconnected\t0\nT-Online\tconnected\t629\n");
    // Asked without listing the connections first: the status follows the file as it is now.
    EXPECT_EQ(line.Status(handle).errorCode, 629);

    OthersWriteConnections("Arcor\tconnected\t0\n");
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"Arcor", true, 0}}));
    // A handle whose line is gone gives not connected and no error, so a hang-up from elsewhere
    // does not look like a failure.
    EXPECT_EQ(line.Status(handle).errorCode, DialErrorNone);
    EXPECT_FALSE(line.Status(handle).connected);

    fs::remove(ConnectionsFile());
    EXPECT_TRUE(Poll().empty());
}

TEST_F(SimulatedLine, ADialOfAnotherDiallerWithItsTimeConnectsByTheEntrysSeconds) {
    WriteEntries("T-Online\tconnect=5\n");
    // No dial was made through this line; the time in the file is enough. T-Online is due at 998 +
    // 5 = 1003, Fremd at 999 + 2 = 1001.
    OthersWriteConnections("T-Online\tconnecting\t0\t998\nFremd\tconnecting\t0\t999\n");
    now = 1001; // Fremd is no entry: two seconds
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-Online", false, 0}, {"Fremd", true, 0}}));
    now = 1003;
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-Online", true, 0}, {"Fremd", true, 0}}));
}

// Found by fuzzing: the dial time plus the seconds overflowed and the far-future dial counted
// as long due.
TEST_F(SimulatedLine, ADialTimeNearTheLargestNumberIsNotDueYet) {
    WriteEntries("T-Online\tconnect=2147483647\n");
    // The largest 64-bit number ends in 5807, so the first time leaves room for 807 seconds and
    // the second for none. Adding either entry's seconds would pass the end of the range.
    const std::string far = "T-Online\tconnecting\t0\t9223372036854775000\n"
                            "Fremd\tconnecting\t0\t9223372036854775807\n";
    OthersWriteConnections(far);
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-Online", false, 0}, {"Fremd", false, 0}}));
    EXPECT_EQ(ConnectionsText(), far);

    // The opposite extreme: the time passed since 0 is the largest number itself, which still fits
    // and exceeds the 2147483647 seconds of the entry.
    now = std::numeric_limits<std::int64_t>::max();
    OthersWriteConnections("T-Online\tconnecting\t0\t0\n");
    EXPECT_EQ(Poll(), (std::vector<TSeen>{{"T-Online", true, 0}}));
}

TEST(SimulatedHandles, AreStablePerNameWhateverTheLetterCase) {
    EXPECT_EQ(SimHandle("T-Online"), SimHandle("t-online"));
    EXPECT_NE(SimHandle("T-Online"), SimHandle("Arcor"));
    // Even the empty name gives a handle other than 0.
    EXPECT_NE(SimHandle(""), 0u);
}

// --- Error texts and the choice of backend ------------------------------------------------

TEST(DialErrorTexts, EveryCodeOfTheServiceHasItsOwnGermanText) {
    const int codes[] = {600, 602, 619, 628, 629, 633, 676, 678, 680, 691, 718, 720, 721, 734, 777};
    std::set<std::string> texts;
    for (const int code : codes) {
        const std::string text = DialErrorText(code);
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_EQ(text.find("Unbekannter Fehler"), std::string::npos) << code;
        texts.insert(text);
    }
    // A set keeps equal texts once, so a size equal to the number of codes proves that no two
    // codes share a text.
    EXPECT_EQ(texts.size(), std::size(codes));
    EXPECT_NE(DialErrorText(691).find("Paßwort"), std::string::npos);
}

TEST(DialErrorTexts, NoErrorHasNoTextAndAnUnknownCodeNamesItsNumber) {
    EXPECT_EQ(DialErrorText(DialErrorNone), "");
    EXPECT_EQ(DialErrorText(12345), "Unbekannter Fehler (Code 12345)");
    // A negative number is treated like any other unknown code and does not pass for no error.
    EXPECT_EQ(DialErrorText(-1), "Unbekannter Fehler (Code -1)");
}

struct TChoiceCase {
    const char* what;
    std::optional<std::string> value;
    TDialUpBackend backend;
    std::string folder;
    // Tells a deliberate none from a value that could not be read: both give the backend None, and
    // this flag is the difference.
    bool understood;
};

void PrintTo(const TChoiceCase& c, std::ostream* out) {
    *out << c.what;
}

class DialUpChoice : public ::testing::TestWithParam<TChoiceCase> {};

TEST_P(DialUpChoice, FollowsTheEnvironmentVariable) {
    const TDialUpChoice choice = ParseDialUpChoice(GetParam().value);
    EXPECT_EQ(choice.backend, GetParam().backend);
    EXPECT_EQ(choice.folder, GetParam().folder);
    EXPECT_EQ(choice.understood, GetParam().understood);
}

// What follows sim: is taken as it stands, blanks and relative paths included, but it must not be
// empty. An unset and an empty variable mean the same.
INSTANTIATE_TEST_SUITE_P(
    Values, DialUpChoice,
    ::testing::Values(
        TChoiceCase{"unset", std::nullopt, TDialUpBackend::Automatic, "", true},
        TChoiceCase{"empty", "", TDialUpBackend::Automatic, "", true},
        TChoiceCase{"nm", "nm", TDialUpBackend::NetworkManager, "", true},
        TChoiceCase{"none", "none", TDialUpBackend::None, "", true},
        TChoiceCase{"sim", "sim:/tmp/dfue test", TDialUpBackend::Simulated, "/tmp/dfue test", true},
        TChoiceCase{"sim_relative", "sim:dfue", TDialUpBackend::Simulated, "dfue", true},
        TChoiceCase{"sim_without_folder", "sim:", TDialUpBackend::None, "", false},
        TChoiceCase{"unknown", "NetworkManager", TDialUpBackend::None, "", false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(DialUpFactory, KOSTOLUX_DFUE_SimPlaysTheLineInItsFolderAndNoneFailsTheEntryList) {
    TTempFolder folder;
    WriteBytes(folder.Path() / "entries", "T-Online\n");
    {
        // The variable has to be set before CreateDialUp is called, and the inner block ends this
        // setting before the next one begins.
        TScopedEnvironment variable(DialUpVariable, "sim:" + folder.Path().string());
        EXPECT_EQ(CreateDialUp()->Entries(), std::vector<std::string>{"T-Online"});
    }
    {
        TScopedEnvironment variable(DialUpVariable, "none");
        const auto dialUp = CreateDialUp();
        // With none the list fails instead of being empty, while the error texts stay available.
        EXPECT_FALSE(dialUp->Entries().has_value());
        EXPECT_TRUE(dialUp->ActiveConnections().empty());
        EXPECT_EQ(dialUp->ErrorText(691), DialErrorText(691));
    }
}

} // namespace
} // namespace kostolux
