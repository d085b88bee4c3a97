// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a NetworkManager played by python3-dbusmock on a private bus: the
// program's system bus is that bus, so what it sees is only what the test puts there.
#include "ComponentRig.h"
#include "NetworkManagerMock.h"
#include "core/ChargeCounter.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

namespace kostolux::test {
namespace {

constexpr uint ActiveActivating = 1;
constexpr uint ActiveActivated = 2;

class NetworkManagerLine : public ::testing::Test {
protected:
    // The mock's control connection needs the application object.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "NetworkManagerComponentTest";
        static char* argv[] = {name, nullptr};
        static QCoreApplication* app = new QCoreApplication(argc, argv);
        (void)app;
    }

    void SetUp() override {
        ASSERT_TRUE(mock_.Start()) << mock_.StartError();
        ASSERT_EQ(screen_.Problem(), "");
        x_ = std::make_unique<TX11>(screen_.DisplayName());
        ASSERT_TRUE(x_->Connected());
    }

    void StartProgram() {
        ASSERT_TRUE(program_.Start(
            screen_.DisplayName(),
            {{"KOSTOLUX_DFUE", "nm"}, {"DBUS_SYSTEM_BUS_ADDRESS", mock_.Address().toStdString()}}));
        ASSERT_TRUE(program_.WaitForDisplay(*x_)) << program_.Output();
    }

    bool Counting() const { return std::filesystem::exists(program_.File("kostolux.ERR")); }
    // Two more polls of the program: the first of them began after what the test changed, and
    // its tick has ended once the second begins.
    void WaitForTwoPolls() {
        const std::size_t before = mock_.ActiveListReads();
        ASSERT_TRUE(WaitFor([&] { return mock_.ActiveListReads() >= before + 2; }, 20s))
            << program_.Output();
    }
    std::vector<std::string> Log() const { return Lines(program_.File("kostolux.LOG")); }

    TNetworkManagerMock mock_;
    TVirtualScreen screen_;
    std::unique_ptr<TX11> x_;
    TProgramRun program_;
};

TEST_F(NetworkManagerLine, ADialledConnectionIsCountedFromItsActivationAndLoggedWhenItEnds) {
    const QString lan = mock_.AddProfile(NmProfile("Büro-LAN", "802-3-ethernet"));
    const QString dsl = mock_.AddProfile(NmProfile("T-DSL", "pppoe"));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // A wired network is no dial-up connection.
    mock_.AddActive(lan, "eth0", ActiveActivated);
    ASSERT_NO_FATAL_FAILURE(WaitForTwoPolls());
    EXPECT_FALSE(Counting());

    // Being dialled is not yet counted; activated it is.
    const QString active = mock_.AddActive(dsl, "ppp0", ActiveActivating);
    ASSERT_NO_FATAL_FAILURE(WaitForTwoPolls());
    EXPECT_FALSE(Counting());
    const auto activated = std::chrono::steady_clock::now();
    mock_.SetProperty(active, ActiveInterface, "State", QVariant::fromValue(ActiveActivated));
    ASSERT_TRUE(WaitFor([&] { return Counting(); }, 20s)) << program_.Output();
    // The head of its line is written at the start (right after the crash marker the test
    // waits for), the rest at the end.
    const std::regex head(R"((Mo|Di|Mi|Do|Fr|Sa|So)\. \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d ?)");
    ASSERT_TRUE(WaitFor([&] { return Log().size() == 2u; }, 20s))
        << ReadBytes(program_.File("kostolux.LOG"));
    EXPECT_TRUE(std::regex_match(Log()[1], head)) << "[" << Log()[1] << "]";
    // The connection lasts two seconds at least.
    std::this_thread::sleep_for(2000ms);
    EXPECT_TRUE(program_.Process().Running());

    // NetworkManager takes the connection away: the count stops and writes its line.
    mock_.RemoveActive(active);
    ASSERT_TRUE(WaitFor([&] { return !Counting(); }, 20s));
    const auto lasted = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::steady_clock::now() - activated)
                            .count();
    const auto log = Log();
    ASSERT_EQ(log.size(), 2u) << ReadBytes(program_.File("kostolux.LOG"));
    std::smatch line;
    ASSERT_TRUE(
        std::regex_match(log[1], line,
                         std::regex(R"((Mo|Di|Mi|Do|Fr|Sa|So)\. \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d )"
                                    R"(\d\d:\d\d:\d\d 00:(\d\d):(\d\d) C [M$FVN] +1 +0,12 T-DSL)")))
        << log[1];
    // As long as the test saw it, however slowly the machine ran.
    const int seconds = std::stoi(line[2]) * 60 + std::stoi(line[3]);
    EXPECT_GE(seconds, 2) << log[1];
    EXPECT_LE(seconds, lasted + 1) << log[1];
    // And nothing more while the line is down.
    ASSERT_NO_FATAL_FAILURE(WaitForTwoPolls());
    EXPECT_FALSE(Counting());
    EXPECT_EQ(Log().size(), 2u);
    EXPECT_TRUE(program_.Stop());
    EXPECT_EQ(Log().size(), 2u);
}

// Reaching NetworkManager may take its time: the display is on the screen, drawn, before the
// program asks it for anything. The mock holds its list of profiles back until the test has
// looked (1.8 s at most, short of the program's bus timeout).
TEST_F(NetworkManagerLine, TheDisplayIsDrawnBeforeNetworkManagerIsAsked) {
    const TWindowManager openbox(screen_.DisplayName(), *x_);
    ASSERT_EQ(openbox.Problem(), "");
    mock_.AddProfile(NmProfile("T-DSL", "pppoe"));
    const TTempFolder marks;
    const auto mark = [&](const char* name) { return marks.Path() / name; };
    const QString held = QStringLiteral("import os, time\n"
                                        "open('%1', 'w').close()\n"
                                        "begun = time.time()\n"
                                        "while not os.path.exists('%2') and time.time() - begun < "
                                        "1.8:\n"
                                        "    time.sleep(0.01)\n"
                                        "ret = self.Get('%3', 'Connections')\n"
                                        "open('%4', 'w').close()\n")
                             .arg(QString::fromStdString(mark("asked").string()),
                                  QString::fromStdString(mark("release").string()),
                                  QString::fromLatin1(SettingsInterface),
                                  QString::fromStdString(mark("answered").string()));
    mock_.Mock(SettingsPath, QStringLiteral("AddMethod"),
               {QString::fromLatin1(SettingsInterface), QStringLiteral("ListConnections"),
                QString(), QStringLiteral("ao"), held});
    const auto launched = std::filesystem::file_time_type::clock::now();
    ASSERT_TRUE(program_.Start(
        screen_.DisplayName(),
        {{"KOSTOLUX_DFUE", "nm"}, {"DBUS_SYSTEM_BUS_ADDRESS", mock_.Address().toStdString()}}));

    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(mark("asked")); }, 15s))
        << program_.Output();
    const auto askedAfter = std::filesystem::last_write_time(mark("asked")) - launched;
    const auto display = program_.DisplayWindow(*x_);
    const bool viewable = display && x_->Viewable(*display);
    const auto whileAsked = viewable ? x_->Pixels(*display) : std::vector<unsigned long>{};
    const bool lookedInTime = !std::filesystem::exists(mark("answered"));
    WriteBytes(mark("release"), "");
    if (!lookedInTime)
        GTEST_SKIP() << "the machine let the test look at the display only after the 1.8 s the "
                        "mock could hold NetworkManager's answer back";
    // The first tick polls the line whether or not the display is drawn; a window manager
    // slower than that on a loaded machine lets the tick ask first.
    if (!viewable && askedAfter >= std::chrono::milliseconds(CounterTickMs))
        GTEST_SKIP() << "the window manager had not mapped the display by the first tick ("
                     << std::chrono::duration_cast<std::chrono::milliseconds>(askedAfter).count()
                     << " ms after the start), whose poll asks NetworkManager in any case";
    ASSERT_TRUE(viewable) << "the display waited for NetworkManager";
    ASSERT_FALSE(whileAsked.empty());

    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(mark("answered")); }, 20s));
    ASSERT_NO_FATAL_FAILURE(WaitForTwoPolls());
    const std::vector<unsigned long> after = x_->Pixels(*display);
    ASSERT_EQ(after.size(), whileAsked.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < after.size(); ++i)
        differing += after[i] != whileAsked[i];
    EXPECT_EQ(differing, 0u) << "the display was drawn only after NetworkManager answered";
    // The entry then came: its profile is saved at the end.
    EXPECT_TRUE(program_.Stop());
    EXPECT_NE(ReadBytes(program_.File("kostolux.INI")).find("[T-DSL]"), std::string::npos)
        << ReadBytes(program_.File("kostolux.INI"));
}

} // namespace
} // namespace kostolux::test
