// SPDX-License-Identifier: GPL-3.0-or-later
// A connection password with a real keyring: gnome-keyring-daemon on a private session bus.
// The password is stored the way the options dialog and the settings save store it (the
// Secret Service backend, the protected form, the entry list's INI section); the real
// program, a second process, then finds it there and dials with it on the simulated line,
// which connects only with the right user name and password.
#include "ComponentRig.h"
#include "PrivateKeyring.h"
#include "core/Cp1252.h"
#include "dialup/EntryList.h"
#include "dialup/Passwords.h"
#include "platform/SecretServiceStore.h"
#include "settings/IniFile.h"

#include <gtest/gtest.h>
#include <regex>

namespace kostolux::test {
namespace {

constexpr const char* Password = "Sesam öffne dich";
constexpr const char* User = "kunde";

class Keyring : public ::testing::Test {
protected:
    // GLib keeps a process's first session bus: one keyring for all tests of the process.
    static void SetUpTestSuite() { keyring = new TPrivateKeyring(true); }
    static void TearDownTestSuite() {
        delete keyring;
        keyring = nullptr;
    }

    void SetUp() override {
        if (!keyring->Problem().empty())
            GTEST_SKIP() << keyring->Problem();
        ASSERT_EQ(screen_.Problem(), "");
        x_ = std::make_unique<TX11>(screen_.DisplayName());
        ASSERT_TRUE(x_->Connected());
        WriteBytes(lineFolder_.Path() / "entries",
                   std::string("Demo\tconnect=1\tuser=") + User + "\tpassword=" + Password + "\n");
    }

    std::filesystem::path Ini(const TProgramRun& program) const {
        return program.File("kostolux.INI");
    }

    // The program on the simulated line, its session bus the keyring's, or none at all.
    bool StartProgram(TProgramRun& program, bool withKeyring,
                      const std::vector<std::string>& arguments = {}) {
        TEnvironment environment{{"KOSTOLUX_DFUE", "sim:" + lineFolder_.Path().string()}};
        if (withKeyring)
            environment["DBUS_SESSION_BUS_ADDRESS"] = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        return program.Start(screen_.DisplayName(), environment, arguments) &&
               program.WaitForDisplay(*x_).has_value();
    }

    bool Connected() const {
        for (const std::string& line : Lines(lineFolder_.Path() / "connections"))
            if (line.rfind("Demo\tconnected\t0", 0) == 0)
                return true;
        return false;
    }

    // Key "1" of the entry's section: the stored password.
    static std::string StoredPassword(const std::filesystem::path& ini) {
        return TIniFile(ini.string()).ReadString("Demo", "1", "");
    }

    static void ExpectOnlyTheProtectedForm(const std::filesystem::path& ini) {
        const std::string stored = StoredPassword(ini);
        EXPECT_TRUE(std::regex_match(stored, std::regex("K1:[0-9a-f]{48}[0-9a-f]+"))) << stored;
        const std::string bytes = ReadBytes(ini);
        for (const std::string& form : {std::string(Password), Utf8ToCp1252(Password),
                                        ScramblePassword(Utf8ToCp1252(Password))})
            EXPECT_EQ(bytes.find(form), std::string::npos) << "a readable password in\n" << bytes;
    }

    static TPrivateKeyring* keyring;
    TVirtualScreen screen_;
    std::unique_ptr<TX11> x_;
    TTempFolder lineFolder_;
};

TPrivateKeyring* Keyring::keyring = nullptr;

// What the options dialog does with a typed password and what saving the settings writes.
void StoreThroughTheKeyring(const std::filesystem::path& ini) {
    const auto secrets = CreateSecretServiceStore();
    TPasswordProtection passwords(*secrets);
    ASSERT_TRUE(passwords.KeyringAvailable());
    TEntryList entries(passwords);
    entries.SetEntries({"Demo"});
    entries.Profile(0).SetField(pfUserId, User);
    entries.Profile(0).SetField(pfPassword, passwords.ProtectPassword(Password));
    TIniFile file(ini.string());
    ASSERT_TRUE(entries.SaveProfiles(file));
}

TEST_F(Keyring, APasswordStoredInOneRunDialsInTheNext) {
    TProgramRun program;
    StoreThroughTheKeyring(Ini(program));
    ExpectOnlyTheProtectedForm(Ini(program));

    ASSERT_TRUE(StartProgram(program, true, {"/V:Demo"})) << program.Output();
    EXPECT_TRUE(WaitFor([&] { return Connected(); }))
        << ReadBytes(lineFolder_.Path() / "connections") << program.Output();
    EXPECT_TRUE(program.Dialogs(*x_).empty()) << "the program asked for the password";
    EXPECT_TRUE(program.Stop());
    // Its own save at the end keeps the protected form.
    ExpectOnlyTheProtectedForm(Ini(program));
}

TEST_F(Keyring, WithoutTheKeyringTheStoredFormOpensNothingAndThePasswordIsAsked) {
    TProgramRun program;
    StoreThroughTheKeyring(Ini(program));
    const std::string stored = StoredPassword(Ini(program));

    ASSERT_TRUE(StartProgram(program, false, {"/V:Demo"})) << program.Output();
    // The password prompt instead of a dial; cancelled, nothing is dialled.
    std::vector<TWindow> dialogs;
    ASSERT_TRUE(WaitFor([&] {
        dialogs = program.Dialogs(*x_);
        return !dialogs.empty();
    })) << program.Output();
    EXPECT_EQ(x_->Name(dialogs[0]).rfind("Paßwort eingeben", 0), 0u) << x_->Name(dialogs[0]);
    ASSERT_TRUE(XdoTool(screen_.DisplayName(), {"key", "Escape"}));
    EXPECT_TRUE(WaitFor([&] { return program.Dialogs(*x_).empty(); }));
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(Connected());
    EXPECT_EQ(ReadBytes(lineFolder_.Path() / "connections"), "");
    EXPECT_TRUE(program.Stop());
    // Nothing is lost for the next run with the keyring.
    EXPECT_EQ(StoredPassword(Ini(program)), stored);
}

TEST_F(Keyring, AnOlderScrambledPasswordIsRewrittenProtectedByTheProgram) {
    TProgramRun program;
    WriteBytes(Ini(program), std::string("[Demo]\r\n0=") + User +
                                 "\r\n1=" + ScramblePassword(Utf8ToCp1252(Password)) + "\r\n");
    // A run without dialling; its save at the end rewrites the section.
    ASSERT_TRUE(StartProgram(program, true)) << program.Output();
    ASSERT_TRUE(program.Stop());
    ExpectOnlyTheProtectedForm(Ini(program));
    EXPECT_EQ(ReadBytes(lineFolder_.Path() / "connections"), "");

    ASSERT_TRUE(StartProgram(program, true, {"/V:Demo"})) << program.Output();
    EXPECT_TRUE(WaitFor([&] { return Connected(); }))
        << ReadBytes(lineFolder_.Path() / "connections") << program.Output();
}

} // namespace
} // namespace kostolux::test
