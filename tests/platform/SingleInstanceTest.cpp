// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SingleInstance.h"

#include "ScopedEnvironment.h"
#include "TempFolder.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kostolux {
namespace {

using test::TTempFolder;
namespace fs = std::filesystem;

// Checks the guard that keeps a second copy of the program from running, using a lock file named
// after the program's title. Forked children play the other copies: they take the lock, answer
// through a pipe and then hold it until the parent kills or releases them. Acquired tells whether
// the program may run and Locked whether it really holds the lock, so a copy without a usable
// folder has the first without the second. The later tests check where the lock file goes: the
// runtime folder if it is private, otherwise a folder under the user's state folder, otherwise
// nowhere.
constexpr const char* AppTitle = "Kostolux Pro";

char ReadByte(int fd) {
    char c = 0;
    // The read waits for the child's answer. End of file or an error gives '?', so a child that
    // died without answering matches neither '1' nor '0'.
    return ::read(fd, &c, 1) == 1 ? c : '?';
}

void WaitFor(pid_t pid) {
    // A signal may interrupt the wait, which is then repeated. Returning early would let a test go
    // on while the child still holds the lock.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Another copy of the program: takes the lock, tells whether it got it ('1' or '0'), and
// keeps running until it is killed.
pid_t StartOtherCopy(const std::string& folder, char& acquired) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        TSingleInstance guard(AppTitle, folder);
        const char c = guard.Locked() ? '1' : '0';
        (void)::write(pipeFds[1], &c, 1);
        // The guard must not be destroyed here, as that would release the lock. The caller has to
        // kill the child and wait for it.
        for (;;)
            ::pause();
    }
    ::close(pipeFds[1]);
    // Returns once the child has tried for the lock, so the caller needs no delay. The parent's
    // write end is already closed; otherwise a dead child would leave this read waiting.
    acquired = ReadByte(pipeFds[0]);
    ::close(pipeFds[0]);
    return pid;
}

class SingleInstance : public ::testing::Test {
protected:
    std::string Folder() const { return folder.Path().string(); }
    TTempFolder folder;
};

TEST_F(SingleInstance, SecondCopyIsRefusedUntilTheFirstIsKilled) {
    char first = 0;
    const pid_t running = StartOtherCopy(Folder(), first);
    ASSERT_GT(running, 0);
    ASSERT_EQ(first, '1');
    EXPECT_TRUE(fs::exists(folder.Path() / "Kostolux Pro.lock"));

    {
        TSingleInstance second(AppTitle, Folder());
        EXPECT_FALSE(second.Acquired());
        EXPECT_FALSE(second.Locked());
    }

    // A crash leaves no cleanup behind; the system must release the lock by itself.
    ::kill(running, SIGKILL);
    // kill only sends the signal. The lock is sure to be free once the process has ended, and that
    // is what this waits for.
    WaitFor(running);
    TSingleInstance next(AppTitle, Folder());
    EXPECT_TRUE(next.Acquired());
    EXPECT_TRUE(next.Locked());
}

TEST_F(SingleInstance, SameProcessAndOtherNamesAndRelease) {
    // Held by pointer so that reset can release the lock in the middle of the test. The unnamed
    // guards below release theirs at the end of their own statement.
    auto first = std::make_unique<TSingleInstance>(AppTitle, Folder());
    ASSERT_TRUE(first->Locked());
    EXPECT_FALSE(TSingleInstance(AppTitle, Folder()).Acquired());
    EXPECT_TRUE(TSingleInstance("Kostolux Rechner", Folder()).Locked())
        << "another title is another program";
    first.reset();
    EXPECT_TRUE(TSingleInstance(AppTitle, Folder()).Locked());
}

// A program started by the running copy (the launcher starts some) must not inherit the
// lock: it would keep every later start of ours away after we ended.
TEST_F(SingleInstance, StartedProgramDoesNotKeepTheLock) {
    int pipeFds[2];
    // With O_CLOEXEC a successful exec closes the child's write end, which the parent sees as end
    // of file.
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        TSingleInstance guard(AppTitle, Folder());
        const char c = guard.Locked() ? '1' : '0';
        (void)::write(pipeFds[1], &c, 1);
        ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    EXPECT_EQ(ReadByte(pipeFds[0]), '1');
    // End of file once the exec has closed the child's end.
    char rest = 0;
    // Waits for the exec itself. The '1' was sent before it, when the child still rightly held the
    // lock, so checking straight after that byte would be too early.
    EXPECT_EQ(::read(pipeFds[0], &rest, 1), 0);
    ::close(pipeFds[0]);

    EXPECT_TRUE(TSingleInstance(AppTitle, Folder()).Locked());
    ::kill(pid, SIGKILL);
    WaitFor(pid);
}

TEST_F(SingleInstance, OfManyCopiesStartedAtOnceExactlyOneRuns) {
    constexpr int Copies = 12;
    // Closing go starts the children together, results carries one byte from each, and closing
    // release lets them end.
    int go[2], results[2], release[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(results), 0);
    ASSERT_EQ(::pipe(release), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < Copies; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(go[1]);
            ::close(release[1]);
            char c = 0;
            (void)::read(go[0], &c, 1); // all start when the parent closes its end
            TSingleInstance guard(AppTitle, Folder());
            // The 'u' marks a copy that would run without holding the lock. It counts as neither
            // winner nor refused, so the sums below would not add up.
            c = guard.Locked() ? '1' : guard.Acquired() ? 'u' : '0';
            (void)::write(results[1], &c, 1);
            (void)::read(release[0], &c, 1); // hold the lock until all have tried
            ::_exit(0);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    ::close(go[0]);
    ::close(results[1]);
    ::close(release[0]);
    ::close(go[1]);

    std::string answers;
    // The answers arrive in any order, so they are counted and not matched to children. Release is
    // closed after the last of them; otherwise the winner could end early and a late copy would
    // get the lock as well.
    for (int i = 0; i < Copies; ++i)
        answers += ReadByte(results[0]);
    ::close(release[1]);
    ::close(results[0]);
    for (const pid_t pid : children)
        WaitFor(pid);

    EXPECT_EQ(std::count(answers.begin(), answers.end(), '1'), 1) << answers;
    EXPECT_EQ(std::count(answers.begin(), answers.end(), '0'), Copies - 1) << answers;
}

TEST_F(SingleInstance, UsesTheUsersRuntimeFolder) {
    const test::TScopedEnvironment runtime("XDG_RUNTIME_DIR", Folder());
    TSingleInstance guard(AppTitle);
    EXPECT_TRUE(guard.Locked());
    EXPECT_TRUE(fs::exists(folder.Path() / "Kostolux Pro.lock"));
    // Naming the folder outright meets the same lock, which shows that the guard without a folder
    // took it from the variable.
    EXPECT_FALSE(TSingleInstance(AppTitle, Folder()).Acquired());
}

TEST_F(SingleInstance, WithoutATrustedFolderTheProgramRunsUnguarded) {
    TSingleInstance guard(AppTitle, "");
    // Having no place for the lock must not keep the program from starting: it may run, but it
    // holds nothing.
    EXPECT_TRUE(guard.Acquired());
    EXPECT_FALSE(guard.Locked());
    TSingleInstance missing(AppTitle, Folder() + "/does-not-exist");
    EXPECT_TRUE(missing.Acquired());
    EXPECT_FALSE(missing.Locked());
}

TEST(LockFileName, IsTheTitleWithoutSlashes) {
    EXPECT_EQ(LockFileName("Kostolux Pro"), "Kostolux Pro.lock");
    // Each slash becomes an underscore while the dots stay, so the title remains a single file
    // name and cannot lead to another folder.
    EXPECT_EQ(LockFileName("a/b/../c"), "a_b_.._c.lock");
    EXPECT_EQ(LockFileName(""), "kostolux.lock");
}

// --- The folder of the lock ------------------------------------------------------------

class LockFolder : public ::testing::Test {
protected:
    // Sets the mode outright, so each test starts from a private runtime folder and loosens it
    // itself if it needs to.
    void SetUp() override { ::chmod(runtime.Path().c_str(), 0700); }
    std::string State() const { return (home.Path() / ".local" / "state").string(); }
    fs::path Fallback() const { return home.Path() / ".local" / "state" / "kostolux"; }
    std::string Runtime() const { return runtime.Path().string(); }
    static unsigned Mode(const fs::path& p) {
        // Zeroed first, so a path that does not exist gives mode 0. lstat describes a link itself
        // and not what it points to.
        struct stat st {};
        ::lstat(p.c_str(), &st);
        // Keeps the permission bits together with the sticky bit, so 01777 can be compared whole,
        // and drops the file type.
        return st.st_mode & 07777;
    }
    TTempFolder home;
    TTempFolder runtime;
};

TEST_F(LockFolder, RuntimeFolderWhenItIsTheUsersAndPrivate) {
    EXPECT_EQ(PrivateLockFolder(Runtime(), State()), Runtime());
    EXPECT_FALSE(fs::exists(Fallback()));
}

// Anybody may put a lock into a shared folder, and the copy that finds it ends at once.
TEST_F(LockFolder, SharedOrLooseRuntimeFolderIsNotUsed) {
    // Any right for group or others rules the folder out, even 0701. 0500 is private but gives its
    // owner no right to write.
    for (const unsigned mode : {01777u, 0777u, 0755u, 0750u, 0701u, 0500u}) {
        SCOPED_TRACE(mode);
        ::chmod(runtime.Path().c_str(), mode);
        EXPECT_EQ(PrivateLockFolder(Runtime(), State()), Fallback().string());
        EXPECT_EQ(Mode(runtime.Path()), mode) << "another's folder is none of our business";
    }
}

TEST_F(LockFolder, RuntimeFolderOfAnotherUserIsNotUsed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can hand a folder to another user";
    ASSERT_EQ(::chown(runtime.Path().c_str(), 12345, 12345), 0);
    EXPECT_EQ(PrivateLockFolder(Runtime(), State()), Fallback().string());
}

TEST_F(LockFolder, FallbackIsCreatedPrivate) {
    // The three unusable values are an empty one, a relative path and a folder that does not
    // exist. The first round creates the fallback, the later ones find it in place.
    for (const std::string& runtimeDir :
         {std::string(), std::string("relative/run"), Runtime() + "/missing"}) {
        SCOPED_TRACE(runtimeDir);
        EXPECT_EQ(PrivateLockFolder(runtimeDir, State()), Fallback().string());
        EXPECT_EQ(Mode(Fallback()), 0700u);
        EXPECT_EQ(Mode(Fallback().parent_path()), 0700u);
    }
    // Without an absolute state folder there is no fallback either, and the empty answer means
    // that no folder was found.
    EXPECT_EQ(PrivateLockFolder("", ""), "");
    EXPECT_EQ(PrivateLockFolder("", "relative/state"), "");
}

TEST_F(LockFolder, OwnFolderWithLooseModeIsMadePrivate) {
    fs::create_directories(Fallback());
    ::chmod(Fallback().c_str(), 0777);
    // The user's own fallback is tightened and then used, whereas a loose runtime folder is left
    // alone and passed over.
    EXPECT_EQ(PrivateLockFolder("", State()), Fallback().string());
    EXPECT_EQ(Mode(Fallback()), 0700u);
}

TEST_F(LockFolder, PlantedLinkOrFileIsRefused) {
    fs::create_directories(Fallback().parent_path());
    // The link leads to a folder that is private and the user's own, so it can be refused only for
    // being a link.
    fs::create_directory_symlink(runtime.Path(), Fallback());
    EXPECT_EQ(PrivateLockFolder("", State()), "");
    fs::remove(Fallback());
    test::WriteBytes(Fallback(), "");
    EXPECT_EQ(PrivateLockFolder("", State()), "");
}

TEST_F(LockFolder, FolderOfAnotherUserIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can hand a folder to another user";
    fs::create_directories(Fallback());
    ::chmod(Fallback().c_str(), 0700);
    ASSERT_EQ(::chown(Fallback().c_str(), 12345, 12345), 0);
    // The mode is already 0700, which leaves the owner as the reason for the refusal.
    EXPECT_EQ(PrivateLockFolder("", State()), "");
}

TEST(StateHome, FromTheEnvironmentLikeTheXdgRules) {
    // A state folder counts only as an absolute path; otherwise .local/state under the home folder
    // is used, and if that is not absolute either the answer is empty.
    EXPECT_EQ(StateHome("/x/state", "/home/u"), "/x/state");
    EXPECT_EQ(StateHome("", "/home/u"), "/home/u/.local/state");
    EXPECT_EQ(StateHome("relative", "/home/u"), "/home/u/.local/state");
    EXPECT_EQ(StateHome("", "relative"), "");
    EXPECT_EQ(StateHome("", ""), "");
}

// The guard as the program builds it: with the runtime folder unusable, copies of the same
// user still meet in the folder under their home.
TEST_F(LockFolder, CopiesMeetInTheFallbackWhenTheRuntimeFolderIsShared) {
    ::chmod(runtime.Path().c_str(), 01777);
    const test::TScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", Runtime());
    const test::TScopedEnvironment homeDir("HOME", home.Path().string());
    // Unset so that the state folder is worked out from HOME, which points into this test's own
    // folder.
    const test::TScopedEnvironment noState("XDG_STATE_HOME", std::nullopt);
    // Another user's copy holds the lock in the shared folder.
    TSingleInstance planted(AppTitle, Runtime());
    ASSERT_TRUE(planted.Locked());

    TSingleInstance first(AppTitle);
    // The planted guard still holds the lock of the same title in the shared folder, and this copy
    // gets its own all the same.
    EXPECT_TRUE(first.Locked());
    EXPECT_TRUE(fs::exists(Fallback() / "Kostolux Pro.lock"));
    EXPECT_FALSE(TSingleInstance(AppTitle).Acquired());
}

} // namespace
} // namespace kostolux
