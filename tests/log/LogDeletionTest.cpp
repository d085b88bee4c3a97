// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogDeletion.h"

#include "LogFixture.h"
#include "TempFolder.h"
#include "log/LogFiles.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kostolux {

// Readable names of the parameterised cases.
void PrintTo(TDeleteStep step, std::ostream* os);

namespace {

namespace fs = std::filesystem;
using test::EntryOn;
using test::LogHeaderLine;

// Deletes marked rows from a log in a temporary folder and compares the file's bytes, the names
// left in the folder and the result. The document is loaded first and DeleteMarkedRows works from
// it, so a file changed in between can be noticed. The callback is asked before each step:
// returning false makes the step fail, and killing the process there shows what a crash leaves
// behind. The steps run from the scratch copy over a temporary file to the replaced log. This text
// is the head of an entry still being counted, with no line end.
const std::string OpenHead = "So. 07.11.1999 10:00:00 ";

// The switch has no default, so a compiler can warn when a new step lacks a name; a value outside
// the enumeration gives "?".
const char* StepName(TDeleteStep step) {
    switch (step) {
    case TDeleteStep::MakeScratchCopy:
        return "MakeScratchCopy";
    case TDeleteStep::ReadScratchCopy:
        return "ReadScratchCopy";
    case TDeleteStep::WriteTemporary:
        return "WriteTemporary";
    case TDeleteStep::ReplaceLog:
        return "ReplaceLog";
    case TDeleteStep::SyncFolder:
        return "SyncFolder";
    case TDeleteStep::RemoveScratchCopy:
        return "RemoveScratchCopy";
    }
    return "?";
}

// Pads the day to two digits, so Entry(3) is dated 03.11.1999. The text ends with CR LF, which
// other tests cut off by its two bytes.
std::string Entry(int n) {
    return EntryOn((n < 10 ? "0" : "") + std::to_string(n) + ".11.1999");
}

// The header is row 0, so entry n stands in row n and a block of rows 3 to 4 names entries 3 and
// 4.
std::string SixEntries() {
    std::string bytes = LogHeaderLine;
    for (int n = 1; n <= 6; ++n)
        bytes += Entry(n);
    return bytes;
}

class LogDeletionTest : public ::testing::Test {
protected:
    fs::path Log() const { return temp.Path() / "KOSTOLUX.LOG"; }
    fs::path Scratch() const { return temp.Path() / "KOSTOLUX.OLD"; }
    // Needs a log that can be loaded, since the optional document is taken out without a check.
    TLogDocument Load() { return std::move(*LoadLogDocument(Log()).document); }
    // Loads right after writing, so the document describes exactly the bytes on disk until a test
    // changes them.
    TLogDocument Write(const std::string& bytes) {
        test::WriteBytes(Log(), bytes);
        return Load();
    }
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp.Path()))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives no fixed order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TTempFolder temp;
};

TEST_F(LogDeletionTest, DeletingRowsThreeToFourOfSixKeepsTheOthersInOrder) {
    const TLogDocument doc = Write(SixEntries());
    // The block is given with its ends reversed, as when marking upwards, and must mean the same
    // two rows.
    const TDeleteResult r = DeleteMarkedRows(doc, TRowBlock{4, 3});
    EXPECT_EQ(r.outcome, TDeleteOutcome::Deleted);
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(test::ReadBytes(Log()), LogHeaderLine + Entry(1) + Entry(2) + Entry(5) + Entry(6));
    // No scratch copy and no temporary file are left.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"KOSTOLUX.LOG"});
    const TLogDocument reloaded = Load();
    // The header and four entries remain, which makes five rows.
    EXPECT_EQ(reloaded.RowCount(), 5);
    EXPECT_EQ(MarkedRows(reloaded, AllEntries(reloaded)), (TRowBlock{1, 4}));
}

TEST_F(LogDeletionTest, AnOpenHeadAtTheEndStaysWithoutLineEnd) {
    const TLogDocument doc = Write(SixEntries() + OpenHead);
    // The header and six entries make seven rows; the open head at the end is not one of them.
    ASSERT_EQ(doc.RowCount(), 7);
    EXPECT_EQ(DeleteMarkedRows(doc, TRowBlock{5, 6}).outcome, TDeleteOutcome::Deleted);
    // With the last two entries gone the head follows entry 4 directly, and no CR LF is added
    // behind it.
    EXPECT_EQ(test::ReadBytes(Log()),
              LogHeaderLine + Entry(1) + Entry(2) + Entry(3) + Entry(4) + OpenHead);
}

// Lines before the block are written anew with CR LF; everything behind it is copied byte for
// byte, a short last line without line end among it.
TEST_F(LogDeletionTest, LinesBehindTheBlockAreCopiedUnchanged) {
    // Cuts off CR LF and puts a lone LF in its place.
    const std::string lf1 = Entry(1).substr(0, Entry(1).size() - 2) + "\n";
    const std::string lf3 = Entry(3).substr(0, Entry(3).size() - 2) + "\n";
    const TLogDocument doc = Write(std::string(LogHeader) + "\n" + lf1 + Entry(2) + lf3 + "xy");
    // The header and three entries count; the short "xy" at the end is no row but must still
    // survive the deletion.
    ASSERT_EQ(doc.RowCount(), 4);
    EXPECT_EQ(DeleteMarkedRows(doc, TRowBlock{2, 2}).outcome, TDeleteOutcome::Deleted);
    // The header and entry 1 had LF and come back with CR LF, while entry 3 behind the block keeps
    // its LF.
    EXPECT_EQ(test::ReadBytes(Log()), LogHeaderLine + Entry(1) + lf3 + "xy");
}

TEST_F(LogDeletionTest, TheFileKeepsTheAmountsAsWrittenAndItsPermissions) {
    std::string withPoint = Entry(2);
    // Offset 53 is the decimal separator of the amount.
    withPoint.replace(53, 1, ".");
    test::WriteBytes(Log(), LogHeaderLine + Entry(1) + withPoint + Entry(3));
    fs::permissions(Log(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The document is loaded after the permissions are set, so it describes the file in the state
    // the deletion finds.
    const TLogDocument reread = Load();
    EXPECT_EQ(DeleteMarkedRows(reread, TRowBlock{3, 3}).outcome, TDeleteOutcome::Deleted);
    EXPECT_EQ(test::ReadBytes(Log()), LogHeaderLine + Entry(1) + withPoint);
    // The log is replaced by a new file, which must take over the old one's permissions instead of
    // getting default ones.
    EXPECT_EQ(fs::status(Log()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(LogDeletionTest, WithNothingMarkedNoLineIsDropped) {
    // Rows 0 to 6 exist, so the first block starts behind the last row and the second includes the
    // header. Both count as nothing marked, yet the outcome is still Deleted.
    for (const TRowBlock block : {TRowBlock{7, 7}, TRowBlock{0, 3}}) {
        const TLogDocument doc = Write(SixEntries() + OpenHead);
        EXPECT_EQ(DeleteMarkedRows(doc, block).outcome, TDeleteOutcome::Deleted);
        EXPECT_EQ(test::ReadBytes(Log()), SixEntries() + OpenHead);
    }
}

TEST_F(LogDeletionTest, ALogWithoutEntriesIsLeftAlone) {
    const TLogDocument doc = Write(LogHeaderLine + OpenHead);
    EXPECT_EQ(DeleteMarkedRows(doc, AllEntries(doc)).outcome, TDeleteOutcome::NoEntries);
    // The refusal comes before any scratch copy is made.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"KOSTOLUX.LOG"});
}

TEST_F(LogDeletionTest, AFileChangedSinceLoadingIsNotTouched) {
    const TLogDocument doc = Write(SixEntries());
    // A count started while the viewer was open.
    ASSERT_TRUE(AppendToFile(Log(), OpenHead));
    const TDeleteResult r = DeleteMarkedRows(doc, TRowBlock{1, 1});
    EXPECT_EQ(r.outcome, TDeleteOutcome::FileChanged);
    EXPECT_EQ(r.message, DeleteLogChanged);
    // A changed file is no reason to stop logging, since the log itself is intact.
    EXPECT_FALSE(r.DisablesLogging());
    EXPECT_EQ(test::ReadBytes(Log()), SixEntries() + OpenHead);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"KOSTOLUX.LOG"});

    // Replaced by another file of the same size.
    const TLogDocument again = Load();
    std::string other = SixEntries() + OpenHead;
    // One byte differs and the length stays the same, so comparing sizes alone would miss the
    // exchange.
    other[100] = 'X';
    ASSERT_TRUE(ReplaceFile(Log(), other));
    EXPECT_EQ(DeleteMarkedRows(again, TRowBlock{1, 1}).outcome, TDeleteOutcome::FileChanged);
    EXPECT_EQ(test::ReadBytes(Log()), other);
}

TEST_F(LogDeletionTest, AnOldScratchCopyInAnyCaseIsReplacedAndRemoved) {
    test::WriteBytes(Scratch(), "stale");
    // On a file system that tells case apart these are two files, and neither may be left.
    test::WriteBytes(temp.Path() / "KOSTOLUX.old", "stale");
    const TLogDocument doc = Write(SixEntries());
    EXPECT_EQ(DeleteMarkedRows(doc, TRowBlock{1, 1}).outcome, TDeleteOutcome::Deleted);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"KOSTOLUX.LOG"});
}

TEST_F(LogDeletionTest, ASymlinkAtTheOldTemporaryNameIsNotWrittenThrough) {
    test::WriteBytes(temp.Path() / "fremd", "unberührt");
    // The link lies at a name a temporary file could take. Writing through it would overwrite the
    // other file, and renaming it over the log would turn the log into a link.
    fs::create_symlink(temp.Path() / "fremd", temp.Path() / "KOSTOLUX.LOG.tmp");
    const TLogDocument doc = Write(SixEntries());
    EXPECT_EQ(DeleteMarkedRows(doc, TRowBlock{1, 1}).outcome, TDeleteOutcome::Deleted);
    EXPECT_EQ(test::ReadBytes(temp.Path() / "fremd"), "unberührt");
    EXPECT_FALSE(fs::is_symlink(Log()));
    EXPECT_EQ(test::ReadBytes(Log()).size(), SixEntries().size() - Entry(1).size());
    // The link itself stays. Capital letters sort before small ones, so "fremd" comes last.
    EXPECT_EQ(FolderNames(),
              (std::vector<std::string>{"KOSTOLUX.LOG", "KOSTOLUX.LOG.tmp", "fremd"}));
}

// What a failure of one step must lead to: the outcome and message, whether the log has the new
// content, and whether the scratch copy stays.
struct TFailureCase {
    TDeleteStep step;
    TDeleteOutcome outcome;
    const char* message;
    bool newContent;
    bool scratchLeft;
};
// GoogleTest finds this by argument lookup and shows the step's name instead of the raw bytes of
// the struct.
void PrintTo(const TFailureCase& c, std::ostream* os) {
    *os << StepName(c.step);
}

class FailedStep : public LogDeletionTest, public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(FailedStep, GivesTheMessageAndLeavesACompleteLog) {
    const TLogDocument doc = Write(SixEntries());
    const TFailureCase& c = GetParam();
    // Only the step under test is refused; the others go ahead as usual.
    const TDeleteResult r =
        DeleteMarkedRows(doc, TRowBlock{3, 4}, [&](TDeleteStep step) { return step != c.step; });
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.DisablesLogging(), c.outcome == TDeleteOutcome::LogFailed);
    const std::string expected =
        c.newContent ? LogHeaderLine + Entry(1) + Entry(2) + Entry(5) + Entry(6) : SixEntries();
    EXPECT_EQ(test::ReadBytes(Log()), expected);
    std::vector<std::string> names{"KOSTOLUX.LOG"};
    if (c.scratchLeft) {
        names.push_back("KOSTOLUX.OLD");
        // A scratch copy that stays must hold the whole old log, since the entries could be
        // recovered from it.
        EXPECT_EQ(test::ReadBytes(Scratch()), SixEntries());
    }
    EXPECT_EQ(FolderNames(), names);
}

// A failed first step leaves no copy. The next three leave the old log and the copy. The last two
// come after the log was replaced, so the rows count as deleted even if the step fails.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailedStep,
    ::testing::Values(
        TFailureCase{TDeleteStep::MakeScratchCopy, TDeleteOutcome::RowsFailed,
                     "Zeilen konnten nicht gelöscht werden!", false, false},
        TFailureCase{TDeleteStep::ReadScratchCopy, TDeleteOutcome::LogFailed,
                     "Logdatei konnte nicht gelöscht werden!", false, true},
        TFailureCase{TDeleteStep::WriteTemporary, TDeleteOutcome::LogFailed,
                     "Logdatei konnte nicht gelöscht werden!", false, true},
        TFailureCase{TDeleteStep::ReplaceLog, TDeleteOutcome::LogFailed,
                     "Logdatei konnte nicht gelöscht werden!", false, true},
        TFailureCase{TDeleteStep::SyncFolder, TDeleteOutcome::Deleted, "", true, false},
        TFailureCase{TDeleteStep::RemoveScratchCopy, TDeleteOutcome::Deleted, "", true, true}));

TEST_F(LogDeletionTest, AScratchCopyThatCannotBeReplacedFailsBeforeAnythingChanges) {
    const TLogDocument doc = Write(SixEntries());
    // A folder with something in it cannot be replaced by a file, so the first step fails for
    // real, without the callback.
    fs::create_directories(Scratch() / "inside");
    const TDeleteResult r = DeleteMarkedRows(doc, TRowBlock{1, 1});
    EXPECT_EQ(r.outcome, TDeleteOutcome::RowsFailed);
    EXPECT_EQ(r.message, DeleteRowsFailed);
    EXPECT_FALSE(r.DisablesLogging());
    EXPECT_EQ(test::ReadBytes(Log()), SixEntries());
}

TEST_F(LogDeletionTest, ALogFolderThatRefusesWritingFailsBeforeAnythingChanges) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind root";
    const TLogDocument doc = Write(SixEntries());
    // Without the write right the log can still be read, but no name can be created or replaced in
    // the folder.
    fs::permissions(temp.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    const TDeleteResult r = DeleteMarkedRows(doc, TRowBlock{1, 1});
    // The rights come back before the checks, so the folder can be cleaned up even when a check
    // fails.
    fs::permissions(temp.Path(), fs::perms::owner_all);
    EXPECT_EQ(r.outcome, TDeleteOutcome::RowsFailed);
    EXPECT_EQ(test::ReadBytes(Log()), SixEntries());
}

// The process is killed before each step in turn: the log's name then holds the old file or
// the complete new one, never a part.
class CrashBefore : public LogDeletionTest, public ::testing::WithParamInterface<TDeleteStep> {};

TEST_P(CrashBefore, LeavesTheOldOrTheCompleteNewFile) {
    const std::string old = SixEntries() + OpenHead;
    const std::string fresh = LogHeaderLine + Entry(1) + Entry(2) + Entry(5) + Entry(6) + OpenHead;
    const TLogDocument doc = Write(old);
    const TDeleteStep crashStep = GetParam();
    // The child gets its own copy of the loaded document and shares only the files with the test.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // SIGKILL cannot be caught, so no destructor or other cleanup runs in the child.
        DeleteMarkedRows(doc, TRowBlock{3, 4}, [crashStep](TDeleteStep step) {
            if (step == crashStep)
                ::raise(SIGKILL);
            return true;
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If the step were never announced, the child would exit normally and the test would fail
    // here.
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string now = test::ReadBytes(Log());
    EXPECT_TRUE(now == old || now == fresh) << now;
    // The new content must be there exactly when ReplaceLog is done. The comparison relies on the
    // enumerators standing in the order in which the steps run.
    EXPECT_EQ(now == fresh, crashStep >= TDeleteStep::SyncFolder);
    // A scratch copy left behind holds the complete old log.
    if (fs::exists(Scratch())) {
        EXPECT_EQ(test::ReadBytes(Scratch()), old);
    }
    // The next deletion cleans up after the crash.
    const TLogDocument reloaded = Load();
    EXPECT_EQ(DeleteMarkedRows(reloaded, TRowBlock{1, 1}).outcome, TDeleteOutcome::Deleted);
    EXPECT_FALSE(fs::exists(Scratch()));
}

INSTANTIATE_TEST_SUITE_P(Steps, CrashBefore,
                         ::testing::Values(TDeleteStep::MakeScratchCopy,
                                           TDeleteStep::ReadScratchCopy,
                                           TDeleteStep::WriteTemporary, TDeleteStep::ReplaceLog,
                                           TDeleteStep::SyncFolder,
                                           TDeleteStep::RemoveScratchCopy));

// The new extension is in capitals whatever the case of the old one; folder and base name stay.
TEST(ScratchCopyPath, ReplacesTheExtension) {
    EXPECT_EQ(ScratchCopyPath("/p/KOSTOLUX.LOG"), fs::path("/p/KOSTOLUX.OLD"));
    EXPECT_EQ(ScratchCopyPath("/p/name.log"), fs::path("/p/name.OLD"));
}

} // namespace

// Stands outside the unnamed namespace to match the declaration at the top and to be found beside
// TDeleteStep.
void PrintTo(TDeleteStep step, std::ostream* os) {
    *os << StepName(step);
}

} // namespace kostolux
