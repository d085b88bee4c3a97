// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ProgramFolder.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace kostolux {
namespace {

namespace fs = std::filesystem;
using test::TTempFolder;

// Checks which folder and file stem ResolveProgramFolder picks, given a program path, a data home
// and a home folder. Each test lays out a small tree below its temporary folder, resolves a path
// in it and compares the returned paths, often also what was created on disk. The program file
// itself is never created, so only the folders and the strings decide the outcome. The two
// parameterised fixtures derive from this one and run one test body over a table of cases.
class ProgramFolderTest : public testing::Test {
protected:
    fs::path Root() const { return temp_.Path(); }
    // GoogleTest builds a new fixture for every test and every parameter, so this is constructed
    // anew each time and lives until that test ends.
    TTempFolder temp_;
};

TEST_F(ProgramFolderTest, WritableExecutableFolderHoldsTheFiles) {
    fs::create_directory(Root() / "bin");
    const TProgramPaths paths =
        ResolveProgramFolder(Root() / "bin" / "kostolux", (Root() / "xdg").string(), "");
    EXPECT_EQ(paths.folder, Root() / "bin");
    EXPECT_EQ(paths.programPath, Root() / "bin" / "kostolux");
    // The data home was a usable candidate too; passing it over must not leave an empty folder
    // behind.
    EXPECT_FALSE(fs::exists(Root() / "xdg"));
}

// The files carry the program's own name, its extension replaced.
TEST_F(ProgramFolderTest, FilesAreNamedAfterTheProgram) {
    fs::create_directory(Root() / "bin");
    // Only the last extension goes, so "kostolux-1.0" gives "kostolux-1". A leading dot starts no
    // extension, letter case is kept, and non-ASCII names pass through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"kostolux", "kostolux"},       {"kxpro", "kxpro"},     {"KXPRO.EXE", "KXPRO"},
        {"kostolux-1.0", "kostolux-1"}, {".hidden", ".hidden"}, {"Счётчик", "Счётчик"},
    };
    for (const auto& [file, stem] : cases) {
        SCOPED_TRACE(file);
        const TProgramPaths paths = ResolveProgramFolder(Root() / "bin" / file, "", "");
        EXPECT_EQ(paths.programPath, Root() / "bin" / stem);
    }
    // Installed where it may not write: the installed program's folder, the copy's names.
    const fs::path xdg = Root() / "data";
    const TProgramPaths installed =
        ResolveProgramFolder(Root() / "usr" / "bin" / "kxpro", xdg.string(), "");
    EXPECT_EQ(installed.programPath, xdg / "kostolux" / "kxpro");
}

TEST_F(ProgramFolderTest, AnInstallationsBinFolderIsNeverUsedEvenWhenWritable) {
    // As root, or for the group that may write into /usr/local: the package's folder stays
    // the package's.
    fs::create_directories(Root() / "usr" / "bin");
    // The first test accepts a writable folder called bin, so that name alone does not rule a
    // folder out. This tree differs by the usr above it and the share/kostolux beside it.
    fs::create_directories(Root() / "usr" / "share" / "kostolux" / "doc");
    const fs::path xdg = Root() / "home" / ".local" / "share";
    const TProgramPaths paths =
        ResolveProgramFolder(Root() / "usr" / "bin" / "kostolux", xdg.string(), "");
    EXPECT_EQ(paths.folder, xdg / "kostolux");
    // None of home/.local/share existed before the call, so the whole chain has to be created.
    EXPECT_TRUE(fs::is_directory(xdg / "kostolux"));
}

struct TUnwritableCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; the root arrives as
    // the argument.
    void (*prepare)(const fs::path& root); // makes root/app unusable as the folder
    friend void PrintTo(const TUnwritableCase& c, std::ostream* os) { *os << c.name; }
};

class UnwritableFolderTest : public ProgramFolderTest,
                             public testing::WithParamInterface<TUnwritableCase> {};

TEST_P(UnwritableFolderTest, FallsBackToCreatedXdgFolder) {
    GetParam().prepare(Root());
    const fs::path xdg = Root() / "data";
    const TProgramPaths paths =
        ResolveProgramFolder(Root() / "app" / "kostolux", xdg.string(), (Root() / "home").string());
    EXPECT_EQ(paths.folder, xdg / "kostolux");
    EXPECT_EQ(paths.programPath, xdg / "kostolux" / "kostolux");
    struct stat info {};
    ASSERT_EQ(::stat(paths.folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits. The match is exact: a folder made with 0777 under a umask
    // of 022 would be 0755 and fail here.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableFolderTest,
                         testing::Values(TUnwritableCase{"missing", [](const fs::path&) {}},
                                         TUnwritableCase{"aFile",
                                                         [](const fs::path& r) {
                                                             test::WriteBytes(r / "app", "x");
                                                         }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramFolderTest, ReadOnlyFolderIsJudgedLikeAccess) {
    const fs::path app = Root() / "app";
    fs::create_directory(app);
    // Mode 0500: the owner can list and enter the folder but not create files in it.
    fs::permissions(app, fs::perms::owner_read | fs::perms::owner_exec);
    const TProgramPaths paths =
        ResolveProgramFolder(app / "kostolux", (Root() / "data").string(), "");
    // Root may write into any folder of a writable mount, as access(W_OK) says.
    const fs::path expected = ::access(app.c_str(), W_OK) == 0 ? app : Root() / "data" / "kostolux";
    EXPECT_EQ(paths.folder, expected);
}

struct TDataHomeCase {
    const char* name;
    const char* xdgDataHome; // "@" stands for the test folder
    const char* home;
    const char* expected; // below the test folder; "" for the executable's folder
    friend void PrintTo(const TDataHomeCase& c, std::ostream* os) { *os << c.name; }
};

class DataHomeTest : public ProgramFolderTest, public testing::WithParamInterface<TDataHomeCase> {
protected:
    // The table is built before any test folder exists, so paths are completed here. With a root
    // of /tmp/t, "@/x" becomes "/tmp/t/x", while "rel/x" and "" come back unchanged.
    std::string Expand(const char* value) const {
        std::string s = value;
        if (!s.empty() && s.front() == '@')
            s = Root().string() + s.substr(1);
        return s;
    }
};

TEST_P(DataHomeTest, PicksTheBaseFolder) {
    const TDataHomeCase& c = GetParam();
    // This folder is never created, so the choice falls to the two base strings.
    const fs::path exe = Root() / "missing" / "kostolux";
    const TProgramPaths paths = ResolveProgramFolder(exe, Expand(c.xdgDataHome), Expand(c.home));
    const fs::path expected =
        std::string(c.expected).empty() ? exe.parent_path() : Root() / c.expected;
    EXPECT_EQ(paths.folder, expected);
    // With no base to use, the executable's folder is returned although it does not exist, so
    // there is nothing to find on disk.
    if (!std::string(c.expected).empty()) {
        EXPECT_TRUE(fs::is_directory(expected));
    }
}

// A relative data home counts as unset: "rel/x" leads to the same folder under home as "" does.
// The lambda turns each name into the test's suffix, so names must be unique and free of spaces
// and dashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataHomeTest,
    testing::Values(TDataHomeCase{"xdgSet", "@/x", "@/h", "x/kostolux"},
                    TDataHomeCase{"xdgUnset", "", "@/h", "h/.local/share/kostolux"},
                    TDataHomeCase{"xdgRelativeIgnored", "rel/x", "@/h", "h/.local/share/kostolux"},
                    TDataHomeCase{"noBaseKeepsExeFolder", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kostolux
