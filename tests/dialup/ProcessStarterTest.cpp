// SPDX-License-Identifier: GPL-3.0-or-later
// Programs of a connection as real processes: started in their folder with their arguments,
// the marked one ended, the other left running, and no process hit that was not ours.
#include "platform/ProcessStarter.h"

#include "FakeDialUpControl.h"
#include "TempFolder.h"
#include "dialup/ProgramLauncher.h"

#include <QCoreApplication>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs real shell scripts through the process starter and judges the outcome from the files a
// script leaves beside itself and from /proc. A recorder script writes its folder and arguments
// first and publishes its pid file last, so a test waits for the pid file and may then read the
// others. With keepProcess set, a started program comes back as an object whose Terminate is
// checked against the live process, while documents and missing files give null. Waiting pumps the
// Qt event loop.
extern char** environ;

namespace kostolux::test {
namespace {

namespace fs = std::filesystem;

class TRecordingShell final : public IShell {
public:
    bool Open(const std::string& target) override {
        opened.push_back(target);
        return true;
    }
    std::vector<std::string> opened;
};

// Polls up to 1000 times with 10 ms sleeps, so a condition that stays false costs at least ten
// seconds. Events are processed before each check, because work queued on the Qt event loop would
// otherwise stand still while the test waits. The check after the loop catches a condition that
// came true during the last sleep.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
        QCoreApplication::processEvents();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// The state letter of /proc/<pid>/stat, or nullopt when there is no such process.
std::optional<char> ProcessState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return std::nullopt;
    // The program name in the parentheses may itself hold blanks or a ')', so the last ')' is the
    // anchor. In "42 (a) b) S 1" the state letter is S, two characters behind it.
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return std::nullopt;
    return stat[close + 2];
}

bool Ended(pid_t pid) {
    const auto state = ProcessState(pid);
    // A zombie ('Z') has ended but still has its /proc entry until its parent collects it. Tests
    // that also want it collected check ProcessState for nullopt instead.
    return !state || *state == 'Z' || *state == 'X';
}

pid_t ParentOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // Reading starts at the state letter, two characters behind the last ')'; the number after it
    // is the parent.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

pid_t PidFrom(const fs::path& file) {
    const auto lines = Lines(file);
    // A missing or empty file gives 0, which is no process number, so callers can test for it.
    return lines.empty() ? 0 : static_cast<pid_t>(std::stol(lines[0]));
}

// Ends a process we did not start as a child, by descriptor, so a stray number is safe.
void KillDetached(pid_t pid) {
    // The descriptor stands for one process: once it is open, a reuse of the number cannot
    // redirect the signal. If the process is already gone the call gives -1 and nothing is sent.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
        ::close(fd);
    }
}

class ProcessStarterTest : public ::testing::Test {
protected:
    fs::path Script(const std::string& name, const std::string& body) {
        // The blanks in the folder name make every script path a check that file names are not
        // split.
        const fs::path dir = folder.Path() / "Programme mit Leerzeichen";
        fs::create_directories(dir);
        const fs::path file = dir / name;
        WriteBytes(file, "#!/bin/sh\n" + body);
        // Without the execute bit the script could not be run as a program through its first line.
        fs::permissions(file, fs::perms::owner_all);
        return file;
    }
    // Writes its number, folder and arguments beside itself, then stays or ends.
    fs::path Recorder(const std::string& name, bool stay) {
        // The number is written under a temporary name and renamed last, so once the .pid file
        // exists it is complete, and so are .cwd and .args. "exec" replaces the shell by sleep
        // under the same number, so a signal to the recorded number ends the sleep itself.
        return Script(name, "printf '%s\\n' \"$$\" > \"$0.pid.tmp\"\n"
                            "pwd > \"$0.cwd\"\n"
                            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
                            "mv \"$0.pid.tmp\" \"$0.pid\"\n" +
                                std::string(stay ? "exec sleep 60\n" : "exit 0\n"));
    }
    static pid_t WaitForPid(const fs::path& program) {
        const fs::path pidFile = program.string() + ".pid";
        // A timeout is reported but does not stop the test here; PidFrom then gives 0 and the
        // caller's own check of the number fails.
        EXPECT_TRUE(WaitFor([&] { return fs::exists(pidFile); })) << pidFile;
        return PidFrom(pidFile);
    }

    TTempFolder folder;
    // Declared before the starter, which is created with it, so it exists first and is destroyed
    // last.
    TRecordingShell shell;
    std::unique_ptr<IProcessStarter> starter = CreateProcessStarter(shell);
};

TEST_F(ProcessStarterTest, MarkedProgramIsEndedAndTheOtherOneKeepsRunning) {
    const fs::path a = Recorder("a.sh", true);
    const fs::path b = Recorder("b.sh", true);
    TProfileList profiles;
    // After the file name come the start moment, the window mode, the closing mark and the
    // parameters. A is due at dialling and marked; B is due after login and not marked. "geheim"
    // is the password looked for further down.
    profiles.entries = {
        {"Arcor",
         "arcor",
         "geheim",
         {{a.string(), "0", "1", "1", "-v \"zwei Worte\" drei"}, {b.string(), "1", "0", "0", ""}}}};
    TProgramLauncher launcher(profiles, *starter);

    launcher.StartPrograms("Arcor", StartAtDialling);
    const pid_t pidA = WaitForPid(a);
    ASSERT_GT(pidA, 0);
    // B has start moment "1", so the dialling step must leave it alone.
    EXPECT_FALSE(fs::exists(b.string() + ".pid"));
    launcher.StartPrograms("Arcor", StartAfterLogin);
    const pid_t pidB = WaitForPid(b);
    ASSERT_GT(pidB, 0);

    // The quotes join "zwei Worte" into one argument and are themselves removed, which makes three
    // arguments.
    EXPECT_EQ(Lines(a.string() + ".args"), (std::vector<std::string>{"-v", "zwei Worte", "drei"}));
    EXPECT_EQ(Lines(a.string() + ".cwd"), (std::vector<std::string>{a.parent_path().string()}));
    EXPECT_EQ(Lines(b.string() + ".cwd"), (std::vector<std::string>{b.parent_path().string()}));
    // Sessions not ours; B is not even our child, so our end does not touch it.
    EXPECT_EQ(::getsid(pidA), pidA);
    // B is compared with our session rather than with its own number, since it need not lead the
    // session it runs in.
    EXPECT_NE(::getsid(pidB), ::getsid(0));
    EXPECT_NE(ParentOf(pidB), ::getpid());
    // The password never reaches a started program.
    for (const fs::path& p : {a, b})
        for (const std::string& arg : Lines(p.string() + ".args"))
            EXPECT_EQ(arg.find("geheim"), std::string::npos);

    // The check below waits for the /proc entry to vanish, not just for the end: a program killed
    // but never collected would stay as a zombie and fail it.
    launcher.CloseStartedPrograms();
    EXPECT_TRUE(WaitFor([&] { return !ProcessState(pidA).has_value(); }))
        << "ended and reaped, no zombie left";
    EXPECT_FALSE(Ended(pidB));
    // B would otherwise sleep on for up to a minute after the test.
    KillDetached(pidB);
}

TEST_F(ProcessStarterTest, ParametersAreNeverInterpretedByAShell) {
    const fs::path p = Recorder("p.sh", false);
    TProcessRequest request;
    request.fileName = p.string();
    request.workingDirectory = ProgramFolder(p.string());
    // A shell would expand $HOME, run the backticks and create both files. Here the text is split
    // at blanks, so "`touch" and "geknackt`" arrive as two plain arguments; the quotes around a|b
    // are the only characters taken away.
    request.parameters = "$HOME `touch geknackt` ; touch geknackt2 \"a|b\"";
    request.keepProcess = true;
    const auto process = starter->Start(request);
    ASSERT_NE(WaitForPid(p), 0);
    EXPECT_EQ(Lines(p.string() + ".args"),
              (std::vector<std::string>{"$HOME", "`touch", "geknackt`", ";", "touch", "geknackt2",
                                        "a|b"}));
    EXPECT_FALSE(fs::exists(p.parent_path() / "geknackt"));
    EXPECT_FALSE(fs::exists(p.parent_path() / "geknackt2"));
}

TEST_F(ProcessStarterTest, DocumentsGoToTheDesktopHandler) {
    const fs::path text = folder.Path() / "liesmich.txt";
    WriteBytes(text, "Hallo\n");
    const fs::path flagged = folder.Path() / "daten.csv"; // execute bit, but no program
    WriteBytes(flagged, "a;b\n");
    fs::permissions(flagged, fs::perms::owner_all);
    for (const fs::path& doc : {text, flagged}) {
        TProcessRequest request;
        request.fileName = doc.string();
        request.keepProcess = true;
        // A document gives no process to hold, so the result is null even though keepProcess is
        // set.
        EXPECT_EQ(starter->Start(request), nullptr);
    }
    EXPECT_EQ(shell.opened, (std::vector<std::string>{text.string(), flagged.string()}));
}

TEST_F(ProcessStarterTest, MissingProgramStartsNothing) {
    TProcessRequest request;
    request.fileName = (folder.Path() / "fehlt").string();
    request.keepProcess = true;
    EXPECT_EQ(starter->Start(request), nullptr);
}

// Starts /bin/sleep as our own child, preferably with the number wanted.
pid_t SpawnSleeper(pid_t wanted) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        {
            // Linux gives the next process the number after the one written here, so wanted - 1
            // makes wanted the next. Writing needs privileges; without them the write fails
            // silently and numbering goes on as usual. The inner block closes the stream, so the
            // number is written before the spawn.
            std::ofstream lastPid("/proc/sys/kernel/ns_last_pid");
            lastPid << (wanted - 1);
        }
        char sleep[] = "/bin/sleep";
        char seconds[] = "30";
        char* argv[] = {sleep, seconds, nullptr};
        pid_t pid = 0;
        if (::posix_spawn(&pid, sleep, nullptr, nullptr, argv, environ) != 0)
            return 0;
        // Another process may take the number between the write and the spawn, hence the repeated
        // attempts.
        if (pid == wanted)
            return pid;
        ::kill(pid, SIGKILL); // our unreaped child: the number is still its own
        ::waitpid(pid, nullptr, 0);
    }
    return 0;
}

TEST_F(ProcessStarterTest, EndedMarkedProgramIsNotSignalledEvenWhenItsNumberIsTaken) {
    const fs::path quick = Recorder("quick.sh", false);
    TProcessRequest request;
    request.fileName = quick.string();
    request.workingDirectory = ProgramFolder(quick.string());
    request.keepProcess = true;
    const auto process = starter->Start(request);
    ASSERT_NE(process, nullptr);
    const pid_t pid = WaitForPid(quick);
    ASSERT_GT(pid, 0);
    // Ended by itself and collected: the number is free for others.
    ASSERT_TRUE(WaitFor([&] { return !ProcessState(pid).has_value(); }));

    const pid_t victim = SpawnSleeper(pid);
    // Asked before the possible skip, so the refusal is checked even where the number could not be
    // reassigned.
    EXPECT_FALSE(process->Terminate());
    if (victim == 0)
        GTEST_SKIP() << "the process number could not be handed to another process here";
    int status = 0;
    // With WNOHANG, 0 means the child is still running; a signalled victim would give its own
    // number.
    EXPECT_EQ(::waitpid(victim, &status, WNOHANG), 0) << "the new owner of the number lives";
    ::kill(victim, SIGKILL);
    ::waitpid(victim, nullptr, 0);
}

TEST_F(ProcessStarterTest, RunningMarkedProgramIsEndedOnce) {
    const fs::path stay = Recorder("stay.sh", true);
    TProcessRequest request;
    request.fileName = stay.string();
    request.keepProcess = true;
    const auto process = starter->Start(request);
    ASSERT_NE(process, nullptr);
    const pid_t pid = WaitForPid(stay);
    EXPECT_FALSE(Ended(pid));
    EXPECT_TRUE(process->Terminate());
    EXPECT_TRUE(WaitFor([&] { return !ProcessState(pid).has_value(); }));
    // The process has been collected by now, so a second call has nothing to end and reports
    // false.
    EXPECT_FALSE(process->Terminate());
}

} // namespace
} // namespace kostolux::test
