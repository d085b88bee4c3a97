// SPDX-License-Identifier: GPL-3.0-or-later
// The built program's own files as users have them: a program folder named in Cyrillic,
// Greek or Japanese, a copy of the program under another name, a runtime folder shared
// with others.
#include "ProgramRun.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <sys/file.h>

namespace kostolux::stress {
namespace {

constexpr const char* Header =
    "WT: Datum:     Login:   Logout:  Dauer:   Z T TE: DM:    Verbindung:\r\n";

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Eventually(const std::function<bool()>& condition, int timeoutMs) {
    const auto start = TClock::now();
    while (!condition()) {
        if (MsSince(start) > timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Number of complete entries of the connection "Demo" in the log.
std::size_t Entries(const std::string& log) {
    static const std::regex line(R"([A-Z][a-z]\. \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d \d\d:\d\d:\d\d )"
                                 R"(\d\d:\d\d:\d\d C [MNFV$] +\d+ +\d+,\d\d Demo\r\n)");
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(log.begin(), log.end(), line), std::sregex_iterator()));
}

// One run: up, one connection counted, ended by SIGTERM. Empty when all went well.
std::string RunOnce(TProgramFolder& folder, std::size_t entriesBefore,
                    const TProgramProcess::TOptions& options = {}) {
    folder.SetConnected(false);
    TProgramProcess program(folder, options);
    if (!Eventually([&] { return Slurp(folder.Log()).starts_with(Header) || !program.Running(); },
                    20000) ||
        !program.Running())
        return "the program did not come up with its log: " + Slurp(folder.Output());
    folder.SetConnected(true);
    if (!Eventually([&] { return fs::exists(folder.Marker()); }, 20000))
        return "no count began: " + Slurp(folder.Log()) + Slurp(folder.Output());
    folder.SetConnected(false);
    if (!Eventually([&] { return Entries(Slurp(folder.Log())) == entriesBefore + 1; }, 20000))
        return "the count was not logged: " + Slurp(folder.Log()) + Slurp(folder.Output());
    program.Terminate();
    if (!EndedNormally(program.Wait(20000)))
        return "no orderly end on SIGTERM: " + Slurp(folder.Output());
    return {};
}

class ForeignProgramFolder : public ::testing::TestWithParam<const char*> {};

// The log's path goes through the INI file at every save and start.
TEST_P(ForeignProgramFolder, LogsAndKeepsItsPathsOverARestart) {
    TScratchFolder scratch("names");
    TProgramFolder folder(scratch.Path(), GetParam());
    const std::string sound = (folder.Prog() / (std::string(GetParam()) + " 1.wav")).string();

    ASSERT_EQ(RunOnce(folder, 0), "");
    std::string ini = Slurp(folder.Ini());
    EXPECT_TRUE(ini.starts_with("\xEF\xBB\xBF[Fenster]\r\n")) << ini;
    EXPECT_NE(ini.find("\r\nLogFile=" + folder.Log().string() + "\r\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find('?'), std::string::npos) << ini;

    // A path typed into the options; the next start reads it and writes it back unchanged.
    const std::size_t at = ini.find("\r\nSound=");
    ASSERT_NE(at, std::string::npos) << ini;
    ini.insert(at + 8, sound);
    TProgramFolder::WriteText(folder.Ini(), ini);

    ASSERT_EQ(RunOnce(folder, 1), "");
    const std::string after = Slurp(folder.Ini());
    EXPECT_NE(after.find("\r\nSound=" + sound + "\r\n"), std::string::npos) << after;
    EXPECT_NE(after.find("\r\nLogFile=" + folder.Log().string() + "\r\n"), std::string::npos)
        << after;
    EXPECT_EQ(Entries(Slurp(folder.Log())), 2u);
    EXPECT_EQ(Slurp(folder.Output()).find("Fehler"), std::string::npos) << Slurp(folder.Output());
}

INSTANTIATE_TEST_SUITE_P(
    Names, ForeignProgramFolder, ::testing::Values("Загрузки", "Λήψεις", "ダウンロード"),
    [](const auto& info) {
        return std::string(info.index == 0 ? "Cyrillic" : info.index == 1 ? "Greek" : "Japanese");
    });

// The program's files are named after the program, as a copy of it is.
TEST(ProgramFiles, ACopyUnderAnotherNameHasFilesOfThatName) {
    TScratchFolder scratch("names");
    TProgramFolder folder(scratch.Path(), "prog", "kxpro");
    ASSERT_EQ(RunOnce(folder, 0), "");
    EXPECT_TRUE(fs::exists(folder.Prog() / "kxpro.INI"));
    EXPECT_TRUE(fs::exists(folder.Prog() / "kxpro.LOG"));
    EXPECT_FALSE(fs::exists(folder.Prog() / "kostolux.INI"));
    EXPECT_FALSE(fs::exists(folder.Prog() / "kostolux.LOG"));
    EXPECT_NE(Slurp(folder.Ini()).find("\r\nLogFile=" + folder.Log().string() + "\r\n"),
              std::string::npos);
}

// Another user's copy holding the lock in a runtime folder open to all must not keep this
// user's program from starting.
TEST(ProgramFiles, ALockInASharedRuntimeFolderDoesNotStopTheProgram) {
    TScratchFolder scratch("names");
    TProgramFolder folder(scratch.Path());
    const fs::path shared = scratch.Path() / "shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    const std::string lock = (shared / "Kostolux Pro.lock").string();
    const int planted = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(planted, 0);
    ASSERT_EQ((::flock)(planted, LOCK_EX | LOCK_NB), 0);

    TProgramProcess::TOptions options;
    options.environment = {"XDG_RUNTIME_DIR=" + shared.string()};
    EXPECT_EQ(RunOnce(folder, 0, options), "");
    // The lock it took instead lies in the user's own state folder.
    EXPECT_TRUE(fs::exists(folder.Home() / ".local" / "state" / "kostolux" / "Kostolux Pro.lock"));
    ::close(planted);
}

} // namespace
} // namespace kostolux::stress
