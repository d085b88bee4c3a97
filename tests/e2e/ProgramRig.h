// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The whole program in the test's process on the offscreen platform: a clock the test moves,
// message boxes, sound and shell that record, a keyring in memory, real processes, and the
// dial-up line the test hands in. The tick is driven by the test alone.

#include "FakeDialogs.h"
#include "FakeSecretStore.h"
#include "NoWindowTitles.h"
#include "TempFolder.h"
#include "core/MemoryPorts.h"
#include "dialup/Passwords.h"
#include "ui/FrmMain.h"
#include "ui/Kostolux.h"
#include "ui/PopupMenu.h"
#include "ui/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kostolux::test {

// Answers the modal windows the program opens, in the order they come, from inside their own
// event loop. A window that comes unexpected, or under another name, is rejected and
// recorded, so that no test hangs on it.
class TModalAnswers final {
public:
    using TAnswer = std::function<void(QDialog&)>;

    TModalAnswers() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }

    void Expect(const std::string& objectName, TAnswer answer) {
        answers_.push_back({objectName, std::move(answer)});
    }
    // Object names of the modal windows in the order they were shown.
    const std::vector<std::string>& Seen() const { return seen_; }
    const std::vector<std::string>& Unexpected() const { return unexpected_; }
    bool AllAnswered() const { return answers_.empty(); }

private:
    struct TExpected {
        std::string objectName;
        TAnswer answer;
    };

    void Look() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog->property("answeredByTest").toBool())
            return;
        dialog->setProperty("answeredByTest", true);
        const std::string name = dialog->objectName().toStdString();
        seen_.push_back(name);
        if (answers_.empty() || answers_.front().objectName != name) {
            unexpected_.push_back(name);
            dialog->reject();
            return;
        }
        const TAnswer answer = std::move(answers_.front().answer);
        answers_.pop_front();
        answer(*dialog);
    }

    QTimer timer_;
    std::deque<TExpected> answers_;
    std::vector<std::string> seen_;
    std::vector<std::string> unexpected_;
};

// Runs the event loop until the condition holds, for at most timeoutMs (a deadline for a
// loaded machine: a test that passes never waits for it).
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Running and not a zombie waiting to be collected.
inline bool ProcessAlive(pid_t pid) {
    if (pid <= 0 || ::kill(pid, 0) != 0)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

// The numbers in a file, one a line.
inline std::vector<pid_t> ReadPids(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<pid_t> pids;
    for (pid_t pid = 0; in >> pid;)
        pids.push_back(pid);
    return pids;
}

// A program that appends its process number to the file named by its first argument (in
// its working directory) and then just runs for a while.
inline std::filesystem::path WritePidScript(const std::filesystem::path& path) {
    WriteBytes(path, "#!/bin/sh\necho $$ >> \"$1\"\nexec sleep 30\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
    return path;
}

class TProgramRig final {
public:
    static constexpr int TickMs = 988;

    TProgramRig() {
        auto secrets = std::make_unique<TMemorySecretStore>();
        secrets_ = secrets.get();
        secretsOwner_ = std::move(secrets);
        protection_ = std::make_unique<TPasswordProtection>(*secrets_);
    }

    ~TProgramRig() {
        protection_.reset();
        if (program_)
            program_->Shutdown();
        program_.reset();
        QCoreApplication::processEvents();
    }

    const std::filesystem::path& Folder() const { return folder_.Path(); }
    std::filesystem::path File(const std::string& name) const { return folder_.Path() / name; }
    TManualClock& Clock() { return *clock_; }
    // The date-time as seconds since 1970, for a line that goes with this clock.
    std::int64_t UnixSeconds() const {
        return static_cast<std::int64_t>(std::floor((clock_->Now() - 25569.0) * 86400.0 + 1e-6));
    }

    // The stored form of a password, as the options page would write it.
    std::string ProtectedPassword(const std::string& password) {
        return protection_->ProtectPassword(password);
    }

    // The program's INI file as it is before the start ("\n" become CR LF).
    void WriteIni(const std::string& text) {
        std::string crlf;
        for (const char c : text)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        WriteBytes(File("kostolux.INI"), crlf);
    }

    void Start(std::unique_ptr<IDialUp> dialUp, std::vector<std::string> args = {}) {
        TDesktopServices services;
        services.clock = std::move(clockOwner_);
        auto sound = std::make_unique<TScriptedSound>();
        sound_ = sound.get();
        services.sound = std::move(sound);
        services.shell = std::make_unique<TFakeShell>();
        services.windowTitles = std::make_unique<TNoWindows>();
        auto messages = std::make_unique<TFakeMessages>();
        messages_ = messages.get();
        services.messages = std::move(messages);
        services.trayAvailable = [] { return true; };
        services.dialUp = std::move(dialUp);
        services.secrets = std::move(secretsOwner_);
        program_ = std::make_unique<TKostolux>(ProgramPathsIn(folder_.Path()), std::move(args),
                                               std::move(services));
        ASSERT_TRUE(program_->StartUp());
        // The test ticks by itself: a tick of the real timer between two steps would move
        // nothing on the clock, but could poll before the test has set the line up.
        bool stopped = false;
        for (QTimer* timer : program_->findChildren<QTimer*>()) {
            if (timer->interval() == TickMs && timer->isActive()) {
                timer->stop();
                stopped = true;
            }
        }
        ASSERT_TRUE(stopped) << "no running tick timer found";
        // The dial-up part of the start-up follows in the event loop once the display is drawn.
        ASSERT_TRUE(WaitFor([this] { return program_->StartUpComplete(); }, 10000));
    }

    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock_->AdvanceMs(TickMs);
            program_->Counter().Tick();
        }
    }

    TKostolux& Program() const { return *program_; }
    TFrmMain& Main() const { return program_->FrmMain(); }
    TPopupMenu& Menu() const { return program_->FrmMain().PopupMenu(); }
    TFakeMessages& Messages() const { return *messages_; }
    TScriptedSound& Sound() const { return *sound_; }
    TModalAnswers& Modals() { return modals_; }

    std::string Label(const char* name) const {
        return program_->FrmMain().Field(name)->text().toStdString();
    }

    // The item of the popup menu (top level) with that caption, or null.
    QAction* TopItem(const QString& caption) const {
        for (QAction* a : Menu().Menu()->actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    }
    // The entry's item in the "Verbinden" submenu, or null while the submenu is not there.
    QAction* DialItem(const QString& entry) const {
        QAction* dial = TopItem(QStringLiteral("Verbinden"));
        if (!dial || !dial->menu())
            return nullptr;
        for (QAction* a : dial->menu()->actions())
            if (a->text() == entry)
                return a;
        return nullptr;
    }
    QAction* HangUpItem() const { return TopItem(QStringLiteral("Verbindung beenden")); }
    QTimer* TmrHangUp() const { return program_->findChild<QTimer*>(QStringLiteral("TmrHangUp")); }

    std::string Log() const { return ReadBytes(File("kostolux.LOG")); }

private:
    TTempFolder folder_;
    std::unique_ptr<TManualClock> clockOwner_ = std::make_unique<TManualClock>(
        EncodeDateTime(TDate{1999, 11, 15}, TTimeOfDay{10, 0, 0, 0}));
    TManualClock* clock_ = clockOwner_.get();
    std::unique_ptr<ISecretStore> secretsOwner_;
    TMemorySecretStore* secrets_ = nullptr;
    std::unique_ptr<TPasswordProtection> protection_;
    TScriptedSound* sound_ = nullptr;
    TFakeMessages* messages_ = nullptr;
    TModalAnswers modals_;
    std::unique_ptr<TKostolux> program_;
};

inline constexpr const char* LogHeaderLine =
    "WT: Datum:     Login:   Logout:  Dauer:   Z T TE: DM:    Verbindung:\r\n";

} // namespace kostolux::test
