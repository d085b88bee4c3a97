// SPDX-License-Identifier: GPL-3.0-or-later
// The real program as desktop users who are not root, against the real NetworkManager, which
// asks polkit whether they may control the network: one user the rules let dial, one they do
// not.
#include "ComponentRig.h"
#include "ProgramModules.h"
#include "RealNetworkManager.h"

#include <pwd.h>
#include <sstream>

namespace kostolux::test {
namespace {

// Under Rules() this user gets YES for each NetworkManager action, which polkit grants without
// asking for a password.
constexpr const char* Allowed = "nobody";
// Any name other than Allowed would fall into the NO branch of the rules; this one has to exist on
// the machine, or the tests are skipped.
constexpr const char* Refused = "daemon";

// The ids are kept as numbers because setpriv, chown and the uid= field of the audit lines all
// work with them.
struct TUser {
    uid_t uid = 0;
    gid_t gid = 0;
};

// Gives nothing for a name the machine does not know, and also for uid 0, since both cases are
// about users who are not root.
std::optional<TUser> LookUp(const char* name) {
    const passwd* entry = ::getpwnam(name);
    if (!entry || entry->pw_uid == 0)
        return std::nullopt;
    // getpwnam hands out storage that its next call may overwrite, so the ids are copied out here,
    // before the second user is looked up.
    return TUser{entry->pw_uid, entry->pw_gid};
}

// Network control for the one user, nothing for anyone else who is not root.
std::string Rules() {
    // Only action ids that begin with the NetworkManager prefix get an answer. For others the
    // function returns nothing, and polkit goes on to its remaining rules.
    return std::string("polkit.addRule(function(action, subject) {\n"
                       "    if (action.id.indexOf(\"org.freedesktop.NetworkManager.\") == 0)\n"
                       "        return subject.user == \"") +
           Allowed + "\" ? polkit.Result.YES : polkit.Result.NO;\n});\n";
}

// The program in a folder of a user's own, started as that user with /V: for the entry.
class TUserProgram final {
public:
    // Fills the folder first, hands it over to the user next and starts the program last. The
    // caller needs the right to change owners and to switch users, which normally means root.
    bool Start(const TUser& user, const std::string& display, const QString& systemBus,
               const std::string& entry) {
        namespace fs = std::filesystem;
        const fs::path base = folder_.Path();
        std::error_code ec;
        fs::copy_file(KOSTOLUX_PROGRAM, base / "kostolux", ec);
        test::CopyProgramModules(KOSTOLUX_PROGRAM, base, ec);
        for (const char* sub : {"home", "run", "home/.config", "home/.cache", "home/.local"})
            fs::create_directories(base / sub, ec);
        // A runtime directory must be open to its owner alone, and Qt checks this. The owner
        // becomes the user below.
        fs::permissions(base / "run", fs::perms::owner_all, fs::perm_options::replace, ec);
        // Monitoring on and errors shown, as the program's defaults are.
        WriteBytes(base / "kostolux.INI", "[Konfiguration]\r\n");
        // Runs after everything has been written, as a file created later would still belong to
        // the test's own user. The iterator does not yield the base folder itself, which therefore
        // gets its own call afterwards.
        for (const auto& item : fs::recursive_directory_iterator(base))
            if (::chown(item.path().c_str(), user.uid, user.gid) != 0)
                return false;
        if (::chown(base.c_str(), user.uid, user.gid) != 0)
            return false;
        const std::string b = base.string();
        // setpriv replaces itself with the program, so process_ holds the program and not a
        // wrapper. The session bus address names a socket that is not there, which keeps a keyring
        // out of reach and makes the password prompt appear.
        return process_.Start({"setpriv", "--reuid=" + std::to_string(user.uid),
                               "--regid=" + std::to_string(user.gid), "--clear-groups", "--",
                               b + "/kostolux", "/V:" + entry},
                              {{"DISPLAY", display},
                               {"QT_QPA_PLATFORM", "xcb"},
                               {"HOME", b + "/home"},
                               {"XDG_CONFIG_HOME", b + "/home/.config"},
                               {"XDG_CACHE_HOME", b + "/home/.cache"},
                               {"XDG_DATA_HOME", b + "/home/.local"},
                               {"XDG_RUNTIME_DIR", b + "/run"},
                               {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + b + "/no-session-bus"},
                               {"DBUS_SYSTEM_BUS_ADDRESS", systemBus.toStdString()},
                               {"KOSTOLUX_DFUE", "nm"},
                               {"LANG", "C.UTF-8"}},
                              base, base / "output.txt");
    }

    // The marker file exists while a count runs and is gone once the count has ended.
    bool Counting() const { return std::filesystem::exists(folder_.Path() / "kostolux.ERR"); }
    std::vector<std::string> Log() const { return Lines(folder_.Path() / "kostolux.LOG"); }
    std::string Output() const { return ReadBytes(folder_.Path() / "output.txt"); }
    TChildProcess& Process() { return process_; }

    // The program's viewable window of that title that is of the given kind.
    std::optional<TWindow> Window(const TX11& x, const std::string& title, bool dialog) const {
        // Override-redirect windows, such as popup menus, are passed over. An empty title matches
        // any window of the wanted kind, and the first match is returned.
        for (const TWindow w : x.TopLevels()) {
            if (x.Instance(w) != "kostolux" || !x.Viewable(w) || x.OverrideRedirect(w))
                continue;
            const auto types = x.AtomNames(w, "_NET_WM_WINDOW_TYPE");
            // The first type listed is the preferred one. A window that names no type counts as an
            // ordinary window, not as a dialog.
            const bool isDialog = !types.empty() && types.front() == "_NET_WM_WINDOW_TYPE_DIALOG";
            if (isDialog == dialog && (title.empty() || x.Name(w) == title))
                return w;
        }
        return std::nullopt;
    }

private:
    TTempFolder folder_;
    TChildProcess process_;
};

class PolkitLine : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, but TearDown still runs, so it has to cope with
        // members that were never set.
        for (const std::string& why :
             {TRealNetworkManager::Unavailable(), TRealNetworkManager::PolicyUnavailable()})
            if (!why.empty())
                GTEST_SKIP() << why;
        if (FindExecutable("xdotool").empty())
            GTEST_SKIP() << "needs xdotool (Debian package xdotool)";
        allowed_ = LookUp(Allowed);
        refused_ = LookUp(Refused);
        if (!allowed_ || !refused_)
            GTEST_SKIP() << "needs the users " << Allowed << " and " << Refused;
        // Taken before NetworkManager starts, so that TearDown can compare the machine's network
        // with its state before the test.
        networkBefore_ = MachineNetwork();
        nm_.UsePolicy(Rules());
        ASSERT_EQ(nm_.Start(), "");
        ASSERT_TRUE(nm_.AddMeteredVeth("Testnetz"));
        ASSERT_EQ(screen_.Problem(), "");
        x_ = std::make_unique<TX11>(screen_.DisplayName());
        ASSERT_TRUE(x_->Connected());
    }

    void TearDown() override {
        // The program ends before the NetworkManager it talks to, and the network is compared only
        // after both have stopped.
        program_.Process().Stop();
        nm_.Stop();
        // Empty when SetUp was left before the snapshot; there is nothing to compare then.
        if (!networkBefore_.empty()) {
            EXPECT_EQ(MachineNetwork(), networkBefore_);
        }
    }

    // The start-up dial asks for the password (no keyring here): an empty one is given.
    void StartAndGivePassword(const TUser& user) {
        // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to end the test too.
        ASSERT_TRUE(program_.Start(user, screen_.DisplayName(), nm_.Address(), "Testnetz"));
        std::optional<TWindow> prompt;
        ASSERT_TRUE(WaitFor([&] {
            prompt = program_.Window(*x_, "Paßwort eingeben", true);
            return prompt.has_value();
        })) << program_.Output();
        // No window manager hands out the focus here, so it is set explicitly, and --sync waits
        // for it before Return is sent.
        ASSERT_TRUE(XdoTool(screen_.DisplayName(),
                            {"windowfocus", "--sync", std::to_string(*prompt), "key", "Return"}));
    }

    // Collects the audit entries about connections for one user, each from its op= field to the
    // end of the line.
    std::string Audits(const char* uid) const {
        std::string found;
        std::size_t at = 0;
        const std::string log = nm_.Log();
        while ((at = log.find("op=\"connection-", at)) != std::string::npos) {
            const auto end = log.find('\n', at);
            const std::string line = log.substr(at, end - at);
            // The blank after the number keeps uid 1 from matching uid=1000.
            if (line.find(std::string("uid=") + uid + " ") != std::string::npos)
                found += line + "\n";
            // If the last line has no line break, end is npos: substr has then taken the rest, and
            // the next find stops the loop.
            at = end;
        }
        return found;
    }

    // Members are destroyed in reverse order: the program first, then the X connection, its screen
    // and finally NetworkManager.
    TRealNetworkManager nm_;
    std::string networkBefore_;
    std::optional<TUser> allowed_;
    std::optional<TUser> refused_;
    TVirtualScreen screen_;
    std::unique_ptr<TX11> x_;
    TUserProgram program_;
};

TEST_F(PolkitLine, AUserThePolicyLetsDialDialsCountsAndHangsUpFromTheMenu) {
    ASSERT_NO_FATAL_FAILURE(StartAndGivePassword(*allowed_));
    ASSERT_TRUE(WaitFor([&] { return program_.Counting(); }, 15s))
        << program_.Output() << nm_.Log();
    const std::string uid = std::to_string(allowed_->uid);
    EXPECT_NE(Audits(uid.c_str()).find("op=\"connection-activate\""), std::string::npos)
        << nm_.Log();
    EXPECT_EQ(Audits(uid.c_str()).find("result=\"fail\""), std::string::npos) << nm_.Log();

    // "Verbindung beenden" is the popup menu's first item while connected.
    const auto display = program_.Window(*x_, ProgramTitle, false);
    ASSERT_TRUE(display);
    std::this_thread::sleep_for(1500ms);
    // Ctrl+Space opens it from the keyboard.
    ASSERT_TRUE(XdoTool(screen_.DisplayName(),
                        {"windowfocus", "--sync", std::to_string(*display), "key", "ctrl+space",
                         "sleep", "0.5", "key", "Down", "key", "Return"}));
    // A snapshot for the failure message below. A menu still open would show up in it with or=1.
    std::string windows;
    for (const TWindow w : x_->TopLevels()) {
        if (!x_->Viewable(w))
            continue;
        std::ostringstream line;
        line << x_->Instance(w) << " [" << x_->Name(w) << "] or=" << x_->OverrideRedirect(w) << " "
             << x_->Geometry(w).value_or(TRect{}) << "\n";
        windows += line.str();
    }
    ASSERT_TRUE(WaitFor([&] { return !program_.Counting(); }, 10s)) << windows << program_.Output();
    // Asks NetworkManager itself, since the missing marker only shows that the program stopped
    // counting.
    EXPECT_FALSE(nm_.Active("Testnetz"));
    EXPECT_NE(Audits(uid.c_str()).find("op=\"connection-deactivate\""), std::string::npos)
        << nm_.Log();
    const auto log = program_.Log();
    // The heading and the line of one count make two.
    ASSERT_EQ(log.size(), 2u) << ReadBytes(program_.Output());
    EXPECT_NE(log[1].find("0,12 Testnetz"), std::string::npos) << log[1];
    EXPECT_TRUE(program_.Process().Running());
}

TEST_F(PolkitLine, AUserThePolicyRefusesGetsAnErrorBoxAndNoConnection) {
    ASSERT_NO_FATAL_FAILURE(StartAndGivePassword(*refused_));
    const std::string uid = std::to_string(refused_->uid);
    // Waiting for the refusal first gives the later checks meaning: before it, a missing count
    // would prove nothing.
    ASSERT_TRUE(WaitFor([&] {
        return Audits(uid.c_str()).find("result=\"fail\"") != std::string::npos;
    })) << nm_.Log();
    EXPECT_NE(Audits(uid.c_str()).find("Not authorized to control networking."), std::string::npos);
    // The program's own box (its text is checked in the tests in the program's process).
    EXPECT_TRUE(WaitFor([&] { return program_.Window(*x_, ProgramTitle, true).has_value(); }))
        << program_.Output();
    EXPECT_FALSE(program_.Counting());
    EXPECT_FALSE(nm_.Active("Testnetz"));
    EXPECT_TRUE(program_.Process().Running());
}

} // namespace
} // namespace kostolux::test
