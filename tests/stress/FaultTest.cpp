// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program in this process while its surroundings fail during a count: the disk
// fills up, the program folder turns read-only, the log file is deleted or replaced by a
// folder, the wall clock jumps by an hour, the keyring or NetworkManager goes away. The
// program keeps counting, says what went wrong with its own messages, and loses nothing it
// had written. A real process shows the read-only program folder at start-up.
#include "FakeDialogs.h"
#include "FakeSecretStore.h"
#include "NetworkManagerMock.h"
#include "NoWindowTitles.h"
#include "ProgramRun.h"
#include "StressSupport.h"
#include "TempFolder.h"
#include "core/MemoryPorts.h"
#include "dialup/Passwords.h"
#include "platform/NetworkManagerDialUp.h"
#include "platform/SimulatedDialUp.h"
#include "settings/IniFile.h"
#include "ui/FrmMain.h"
#include "ui/Kostolux.h"

#include <QLabel>
#include <csignal>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

namespace kostolux::stress {
namespace {

using test::TFakeMessages;
using test::TTempFolder;

constexpr const char* LogWriteError = "Fehler beim Schreiben der Logdatei!";
constexpr const char* LogUpdateError = "Fehler beim Aktualisieren der Logdatei!";
constexpr const char* IniWriteError = "Fehler beim Schreiben der Inidatei!";
constexpr const char* CrashNotice = "Der Kostolux wurde durch einen\rSystemabsturz vorzeitig "
                                    "beendet.\rDer letzte Eintrag in der Logdatei\rstimmt "
                                    "deshalb nur annähernd.";

// Mounts made here (a small disk, a read-only folder) stay private to this process and go
// with it. Taken before main, while the process has one thread.
const bool PrivateMounts = [] {
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0)
        return false;
    return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}();

// One run of the program on a folder, with a clock the test moves and message boxes that
// only record.
class TRun final {
public:
    TRun(const fs::path& folder, std::unique_ptr<IDialUp> dialUp,
         std::unique_ptr<test::TMemorySecretStore> secrets = nullptr,
         TDateTime start = EncodeDateTime(TDate{1999, 11, 15}, TTimeOfDay{10, 0, 0, 0})) {
        TDesktopServices services;
        auto clock = std::make_unique<TManualClock>(start);
        clock_ = clock.get();
        services.clock = std::move(clock);
        services.sound = std::make_unique<test::TScriptedSound>();
        services.shell = std::make_unique<test::TFakeShell>();
        services.windowTitles = std::make_unique<test::TNoWindows>();
        auto messages = std::make_unique<TFakeMessages>();
        messages_ = messages.get();
        services.messages = std::move(messages);
        services.trayAvailable = [] { return true; };
        services.dialUp = std::move(dialUp);
        if (!secrets)
            secrets = std::make_unique<test::TMemorySecretStore>();
        secrets_ = secrets.get();
        services.secrets = std::move(secrets);
        program_ = std::make_unique<TKostolux>(ProgramPathsIn(folder), std::vector<std::string>{},
                                               std::move(services));
        started_ = program_->StartUp();
        // The dial-up part of the start-up follows in the event loop once the display is drawn.
        if (started_)
            test::WaitUntil([this] { return program_->StartUpComplete(); }, 10000);
    }

    bool Started() const { return started_; }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock_->AdvanceMs(988);
            program_->Counter().Tick();
        }
    }
    // Ticks until the count runs; false after a minute of ticks.
    bool TickUntilCounting() {
        for (int i = 0; i < 60 && !Counting(); ++i)
            Tick();
        return Counting();
    }
    bool Counting() const { return program_->Counter().Counting(); }
    int Units() const { return std::stoi(Label("LblEinheiten")); }
    std::string Label(const char* name) const {
        return program_->FrmMain().Field(name)->text().toStdString();
    }
    std::vector<std::string> Errors() const {
        return messages_->Texts(TFakeMessages::TKind::Error);
    }
    std::vector<std::string> Informations() const {
        return messages_->Texts(TFakeMessages::TKind::Information);
    }
    void Shutdown() { program_->Shutdown(); }
    TManualClock& Clock() { return *clock_; }
    test::TMemorySecretStore& Secrets() { return *secrets_; }

private:
    TManualClock* clock_ = nullptr;
    TFakeMessages* messages_ = nullptr;
    test::TMemorySecretStore* secrets_ = nullptr;
    std::unique_ptr<TKostolux> program_;
    bool started_ = false;
};

// The simulated line with the entry "Demo", in a folder of its own (not on the disk that
// fails).
class TLine final {
public:
    TLine() { WriteAll(folder_.Path() / "entries", "Demo\n"); }
    std::unique_ptr<IDialUp> DialUp() const {
        return std::make_unique<TSimulatedDialUp>(folder_.Path());
    }
    void Up() const { WriteAll(folder_.Path() / "connections", "Demo\tconnected\t0\n"); }
    void Down() const { WriteAll(folder_.Path() / "connections", ""); }

private:
    TTempFolder folder_;
};

const std::string ServiceZoneIni = "[Konfiguration]\r\nZone=01908\r\n";

// " S S   4 ": zone, tariff and units of the service zone as the log writes them.
std::string UnitsColumn(const TRun& run) {
    char text[32];
    std::snprintf(text, sizeof text, " S S %3d ", run.Units());
    return text;
}

// ---- Full disk and read-only program folder ---------------------------------------------

enum class TStorageFault { FullDisk, ReadOnlyFolder };

// A program folder whose storage can be made to fail and to recover.
class TFailingStorage final {
public:
    explicit TFailingStorage(TStorageFault fault) : fault_(fault) {
        if (fault_ == TStorageFault::FullDisk && PrivateMounts)
            tmpfs_ = ::mount("tmpfs", folder_.Path().c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~TFailingStorage() {
        Recover();
        if (tmpfs_)
            ::umount2(folder_.Path().c_str(), MNT_DETACH);
    }
    const fs::path& Path() const { return folder_.Path(); }
    // How the fault is made here.
    std::string How() const {
        if (fault_ == TStorageFault::FullDisk)
            return tmpfs_ ? "tmpfs of 64 KiB filled up" : "file size limit (RLIMIT_FSIZE)";
        return PrivateMounts ? "read-only bind mount" : "folder without write permission";
    }

    void Fail() {
        if (fault_ == TStorageFault::FullDisk) {
            if (tmpfs_) {
                const int fd = ::open((Path() / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
                const std::string block(4096, 'x');
                while (::write(fd, block.data(), block.size()) > 0) {
                }
                ::close(fd);
            } else {
                // Every write that would make a file longer than one byte fails.
                ::signal(SIGXFSZ, SIG_IGN);
                ::getrlimit(RLIMIT_FSIZE, &saved_);
                rlimit limit = saved_;
                limit.rlim_cur = 1;
                limitSet_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
            }
        } else if (PrivateMounts) {
            bound_ = ::mount(Path().c_str(), Path().c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                     ::mount(nullptr, Path().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                             nullptr) == 0;
        } else {
            ::chmod(Path().c_str(), 0555);
        }
    }

    void Recover() {
        if (fault_ == TStorageFault::FullDisk) {
            ::unlink((Path() / "filler").c_str());
            if (limitSet_)
                ::setrlimit(RLIMIT_FSIZE, &saved_);
            limitSet_ = false;
        } else if (bound_) {
            ::umount2(Path().c_str(), MNT_DETACH);
            bound_ = false;
        } else {
            ::chmod(Path().c_str(), 0755);
        }
    }

    // Root writes into folders without write permission: that fault needs a mount.
    bool Possible() const {
        return fault_ == TStorageFault::FullDisk || PrivateMounts || ::geteuid() != 0;
    }

private:
    TStorageFault fault_;
    TTempFolder folder_;
    bool tmpfs_ = false;
    bool bound_ = false;
    bool limitSet_ = false;
    rlimit saved_{};
};

void PrintTo(TStorageFault fault, std::ostream* out) {
    *out << (fault == TStorageFault::FullDisk ? "FullDisk" : "ReadOnlyFolder");
}

class StorageFault : public ::testing::TestWithParam<TStorageFault> {};

TEST_P(StorageFault, DuringACountIsReportedOnceTheCountGoesOnAndNothingWrittenIsLost) {
    TFailingStorage storage(GetParam());
    if (!storage.Possible())
        GTEST_SKIP() << "a read-only folder for root needs a private mount namespace";
    std::printf("Fehler erzeugt durch: %s\n", storage.How().c_str());
    TLine line;
    WriteAll(storage.Path() / "kostolux.INI", ServiceZoneIni);
    std::string logBefore;
    std::string markerBefore;
    std::string iniBefore;
    {
        TRun run(storage.Path(), line.DialUp());
        ASSERT_TRUE(run.Started());
        line.Up();
        ASSERT_TRUE(run.TickUntilCounting());
        run.Tick(3);
        ASSERT_TRUE(run.Errors().empty());
        logBefore = ReadAll(storage.Path() / "kostolux.LOG");
        markerBefore = ReadAll(storage.Path() / "kostolux.ERR");
        iniBefore = ReadAll(storage.Path() / "kostolux.INI");
        ASSERT_FALSE(ShapeOf(logBefore).openHead.empty());

        storage.Fail();
        const int units = run.Units();
        run.Tick(3); // past the next unit boundary, which rewrites the marker
        EXPECT_EQ(run.Errors(), std::vector<std::string>{LogWriteError});
        EXPECT_TRUE(run.Counting());
        EXPECT_GT(run.Units(), units);
        run.Tick(10);
        EXPECT_GT(run.Units(), units + 3) << "the count goes on unlogged";
        line.Down();
        run.Tick();
        EXPECT_FALSE(run.Counting());
        run.Shutdown();
        EXPECT_EQ(run.Errors(), (std::vector<std::string>{LogWriteError, IniWriteError}));
    }
    EXPECT_EQ(ReadAll(storage.Path() / "kostolux.LOG"), logBefore);
    EXPECT_EQ(ReadAll(storage.Path() / "kostolux.ERR"), markerBefore);
    EXPECT_EQ(ReadAll(storage.Path() / "kostolux.INI"), iniBefore);

    // Once the disk is back, the next start completes the entry from the marker.
    storage.Recover();
    TRun next(storage.Path(), line.DialUp());
    ASSERT_TRUE(next.Started());
    EXPECT_EQ(next.Informations(), std::vector<std::string>{CrashNotice});
    EXPECT_TRUE(next.Errors().empty());
    EXPECT_EQ(ReadAll(storage.Path() / "kostolux.LOG"),
              logBefore + markerBefore.substr(0, markerBefore.find('\r')) + "\r\n");
    EXPECT_FALSE(fs::exists(storage.Path() / "kostolux.ERR"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StorageFault,
                         ::testing::Values(TStorageFault::FullDisk, TStorageFault::ReadOnlyFolder),
                         [](const auto& info) {
                             return info.param == TStorageFault::FullDisk ? "FullDisk"
                                                                          : "ReadOnlyFolder";
                         });

// The executable in a read-only folder is installed like one under /usr: its files go to
// the user's data folder, and the folder's own files stay untouched.
TEST(ReadOnlyProgramFolder, TheRealProgramCountsInTheDataFolderAndLeavesTheFolderAlone) {
    if (!PrivateMounts && ::geteuid() == 0)
        GTEST_SKIP() << "a read-only folder for root needs a private mount namespace";
    TScratchFolder root("readonly");
    TProgramFolder folder(root.Path() / "lane");
    TProgramFolder::WriteText(folder.Ini(), ServiceZoneIni);
    TProgramFolder::WriteText(folder.Log(), HeaderLine);
    const std::vector<std::string> before = FileNames(folder.Prog());
    const std::string prog = folder.Prog().string();
    const bool bound =
        PrivateMounts && ::mount(prog.c_str(), prog.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
        ::mount(nullptr, prog.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    if (!bound)
        ::chmod(prog.c_str(), 0555);
    const fs::path data = folder.Home() / "data" / "kostolux";
    {
        TProgramProcess program(folder);
        const auto start = TClock::now();
        while (!fs::exists(data / "kostolux.ERR") && MsSince(start) < 8000)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(fs::exists(data / "kostolux.ERR")) << "no count in the data folder";
        program.Terminate();
        EXPECT_TRUE(EndedNormally(program.Wait(10000)));
    }
    if (bound)
        ::umount2(prog.c_str(), MNT_DETACH);
    else
        ::chmod(prog.c_str(), 0755);
    EXPECT_EQ(FileNames(folder.Prog()), before);
    EXPECT_EQ(ReadAll(folder.Ini()), ServiceZoneIni);
    EXPECT_EQ(ReadAll(folder.Log()), HeaderLine);
    const TLogShape shape = ShapeOf(ReadAll(data / "kostolux.LOG"));
    EXPECT_TRUE(shape.Ok() && shape.openHead.empty() && shape.lines.size() == 1u)
        << ReadAll(data / "kostolux.LOG");
    EXPECT_TRUE(fs::exists(data / "kostolux.INI"));
    EXPECT_EQ(ReadAll(root.Path() / "lane" / "output.txt").find("Fehler"), std::string::npos);
}

// ---- The log file taken away while counting ---------------------------------------------

class LogTakenAway : public ::testing::Test {
protected:
    // A count runs; then `takeAway` does its harm; the count ends with the line gone.
    void CountWhile(const std::function<void()>& takeAway) {
        WriteAll(folder_.Path() / "kostolux.INI", ServiceZoneIni);
        TRun run(folder_.Path(), line_.DialUp());
        ASSERT_TRUE(run.Started());
        line_.Up();
        ASSERT_TRUE(run.TickUntilCounting());
        run.Tick(2);
        takeAway();
        const int units = run.Units();
        run.Tick(4);
        EXPECT_TRUE(run.Errors().empty()) << "the marker needs no log file";
        EXPECT_GT(run.Units(), units);
        line_.Down();
        run.Tick();
        EXPECT_FALSE(run.Counting());
        EXPECT_EQ(run.Errors(), std::vector<std::string>{LogWriteError});
        // The marker followed the count to its end.
        marker_ = ReadAll(folder_.Path() / "kostolux.ERR");
        EXPECT_NE(marker_.find(UnitsColumn(run)), std::string::npos) << marker_;
        // Logging is off for the rest of the run: a second count writes nothing, asks
        // nothing, and still counts.
        line_.Up();
        ASSERT_TRUE(run.TickUntilCounting());
        run.Tick(3);
        EXPECT_GE(run.Units(), 2);
        line_.Down();
        run.Tick();
        run.Shutdown();
        EXPECT_EQ(run.Errors(), std::vector<std::string>{LogWriteError});
        // The tail could not go to the log: the marker keeps it for the next start.
        EXPECT_EQ(ReadAll(folder_.Path() / "kostolux.ERR"), marker_);
    }

    TTempFolder folder_;
    TLine line_;
    std::string marker_;
};

TEST_F(LogTakenAway, ADeletedLogIsMadeAgainAtTheNextStartWithTheCountsLine) {
    CountWhile([&] { fs::remove(folder_.Path() / "kostolux.LOG"); });
    TRun next(folder_.Path(), line_.DialUp());
    ASSERT_TRUE(next.Started());
    EXPECT_EQ(next.Informations(), std::vector<std::string>{CrashNotice});
    EXPECT_EQ(ReadAll(folder_.Path() / "kostolux.LOG"),
              HeaderLine + marker_.substr(0, marker_.find('\r')) + "\r\n");
    EXPECT_FALSE(fs::exists(folder_.Path() / "kostolux.ERR"));
}

TEST_F(LogTakenAway, AFolderInPlaceOfTheLogKeepsTheMarkerUntilTheLogCanBeWritten) {
    std::string logBefore;
    CountWhile([&] {
        logBefore = ReadAll(folder_.Path() / "kostolux.LOG");
        fs::rename(folder_.Path() / "kostolux.LOG", folder_.Path() / "saved.txt");
        fs::create_directory(folder_.Path() / "kostolux.LOG");
    });
    {
        TRun next(folder_.Path(), line_.DialUp());
        ASSERT_TRUE(next.Started());
        EXPECT_EQ(next.Errors(), std::vector<std::string>{LogUpdateError});
        EXPECT_EQ(ReadAll(folder_.Path() / "kostolux.ERR"), marker_);
        next.Shutdown();
    }
    // The user puts the log back: its open entry is completed.
    fs::remove(folder_.Path() / "kostolux.LOG");
    fs::rename(folder_.Path() / "saved.txt", folder_.Path() / "kostolux.LOG");
    TRun again(folder_.Path(), line_.DialUp());
    ASSERT_TRUE(again.Started());
    EXPECT_TRUE(again.Errors().empty());
    EXPECT_EQ(ReadAll(folder_.Path() / "kostolux.LOG"),
              logBefore + marker_.substr(0, marker_.find('\r')) + "\r\n");
}

// ---- The wall clock jumps ----------------------------------------------------------------

struct TJumpCase {
    const char* label;
    std::string ini;
    int jumpMs;
};

void PrintTo(const TJumpCase& c, std::ostream* out) {
    *out << c.label;
}

class ClockJump : public ::testing::TestWithParam<TJumpCase> {};

// What the display shows after every tick of a count, and the log it leaves.
struct TCountRecord {
    std::vector<std::string> shown;
    std::string log;
};

TCountRecord CountWithJumps(const TJumpCase& c, bool jump) {
    TTempFolder folder;
    TLine line;
    WriteAll(folder.Path() / "kostolux.INI", c.ini);
    TCountRecord record;
    TRun run(folder.Path(), line.DialUp());
    EXPECT_TRUE(run.Started());
    line.Up();
    EXPECT_TRUE(run.TickUntilCounting());
    for (int tick = 0; tick < 400; ++tick) {
        // Forward and back again, in either order, while the count runs.
        if (jump && (tick == 100 || tick == 250)) {
            const TDateTime now = run.Clock().Now();
            const int sign = tick == 100 ? 1 : -1;
            run.Clock().SetWallClock(now + sign * c.jumpMs / 86400000.0);
        }
        run.Tick();
        record.shown.push_back(run.Label("LblEinheiten") + " " + run.Label("LblBetrag") + " " +
                               run.Label("LblZeit") + " " + run.Label("LblCountDown"));
    }
    line.Down();
    run.Tick();
    EXPECT_TRUE(run.Errors().empty());
    record.log = ReadAll(folder.Path() / "kostolux.LOG");
    return record;
}

TEST_P(ClockJump, NeitherBooksNorLosesAUnit) {
    const TCountRecord steady = CountWithJumps(GetParam(), false);
    const TCountRecord jumped = CountWithJumps(GetParam(), true);
    ASSERT_EQ(steady.shown.size(), jumped.shown.size());
    for (std::size_t tick = 0; tick < steady.shown.size(); ++tick)
        ASSERT_EQ(jumped.shown[tick], steady.shown[tick]) << "tick " << tick;
    EXPECT_EQ(jumped.log, steady.log);
    const TLogShape shape = ShapeOf(jumped.log);
    EXPECT_TRUE(shape.Ok() && shape.lines.size() == 1u) << jumped.log;
}

INSTANTIATE_TEST_SUITE_P(
    Jumps, ClockJump,
    ::testing::Values(TJumpCase{"ServiceForward", ServiceZoneIni, 3600000},
                      TJumpCase{"ServiceBack", ServiceZoneIni, -3600000},
                      TJumpCase{"CityForward", "[Konfiguration]\r\nZone=City\r\n", 3600000},
                      TJumpCase{"CityBack", "[Konfiguration]\r\nZone=City\r\n", -3600000}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- The keyring goes away ------------------------------------------------------------------

TEST(KeyringVanishes, DuringACountNothingStopsAndNoStoredPasswordIsLost) {
    TTempFolder folder;
    TLine line;
    auto secrets = std::make_unique<test::TMemorySecretStore>();
    const std::string stored = TPasswordProtection(*secrets).ProtectPassword("geheim");
    ASSERT_EQ(stored.rfind("K1:", 0), 0u);
    const std::string scrambled = ScramblePassword("alt");
    WriteAll(folder.Path() / "kostolux.INI",
             ServiceZoneIni + "[Demo]\r\n0=kunde\r\n1=" + stored + "\r\n");
    std::string iniAfter;
    {
        TRun run(folder.Path(), line.DialUp(), std::move(secrets));
        ASSERT_TRUE(run.Started());
        line.Up();
        ASSERT_TRUE(run.TickUntilCounting());
        run.Secrets().mode = test::TMemorySecretStore::TMode::Absent;
        const int units = run.Units();
        run.Tick(5);
        EXPECT_GT(run.Units(), units);
        // A password typed now cannot be protected: it is not kept at all.
        EXPECT_EQ(TPasswordProtection(run.Secrets()).ProtectPassword("neu"), "");
        EXPECT_EQ(TPasswordProtection(run.Secrets()).RevealPassword(stored), "");
        line.Down();
        run.Tick();
        run.Shutdown();
        EXPECT_TRUE(run.Errors().empty());
    }
    const TIniFile ini(folder.Path() / "kostolux.INI");
    EXPECT_EQ(ini.ReadString("Demo", "0", ""), "kunde");
    EXPECT_EQ(ini.ReadString("Demo", "1", ""), stored) << "the protected password is kept";
    const TLogShape shape = ShapeOf(ReadAll(folder.Path() / "kostolux.LOG"));
    EXPECT_TRUE(shape.Ok() && shape.lines.size() == 1u && shape.openHead.empty());
}

// ---- NetworkManager goes away -------------------------------------------------------------

class NetworkManagerVanishes : public ::testing::Test, protected test::TNetworkManagerMock {
protected:
    void TearDown() override {
        programBus_ = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(QStringLiteral("kostolux-stress-program"));
        Stop();
    }
    QDBusConnection programBus_{QString()};
};

TEST_F(NetworkManagerVanishes, DuringACountTheCountEndsWithItsLineAndTheProgramGoesOn) {
    ASSERT_TRUE(Start()) << StartError();
    programBus_ =
        QDBusConnection::connectToBus(Address(), QStringLiteral("kostolux-stress-program"));
    ASSERT_TRUE(programBus_.isConnected());
    const QString dsl = AddProfile(test::NmProfile("T-DSL", "pppoe"));
    TTempFolder folder;
    WriteAll(folder.Path() / "kostolux.INI", ServiceZoneIni);
    TRun run(folder.Path(), std::make_unique<TNetworkManagerDialUp>(programBus_, 2000));
    ASSERT_TRUE(run.Started());
    AddActive(dsl, "dsl0", nm::ActiveActivated);
    ASSERT_TRUE(run.TickUntilCounting());
    run.Tick(4);

    ASSERT_TRUE(StopNetworkManager());
    // An enumeration that lists nothing is no connection: the count ends and is logged
    // with the figures shown.
    run.Tick();
    EXPECT_FALSE(run.Counting());
    const TLogShape shape = ShapeOf(ReadAll(folder.Path() / "kostolux.LOG"));
    ASSERT_TRUE(shape.Ok() && shape.lines.size() == 1u && shape.openHead.empty())
        << ReadAll(folder.Path() / "kostolux.LOG");
    EXPECT_NE(shape.lines[0].text.find(UnitsColumn(run)), std::string::npos) << shape.lines[0].text;
    EXPECT_TRUE(shape.lines[0].text.ends_with(" " + run.Label("LblBetrag") + " T-DSL"))
        << shape.lines[0].text;
    EXPECT_FALSE(fs::exists(folder.Path() / "kostolux.ERR"));
    // Without NetworkManager the ticks go on quietly.
    run.Tick(5);
    EXPECT_TRUE(run.Errors().empty());
    run.Shutdown();
    EXPECT_TRUE(run.Errors().empty());
}

} // namespace
} // namespace kostolux::stress
