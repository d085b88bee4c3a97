// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProcessStarter.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kostolux {

namespace {

// Through the system calls: the C library's declarations of these lack C linkage in the
// version at hand.
int PidfdOpen(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}
int PidfdSendSignal(int pidfd, int signal) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// A child we keep: its process file descriptor stays valid after the child has ended and
// been reaped, and signals through it then fail instead of reaching a new process.
class TChild final {
public:
    TChild(pid_t pid, int pidfd) : pid_(pid), pidfd_(pidfd) {
        if (QCoreApplication::instance() != nullptr) {
            notifier_ = std::make_unique<QSocketNotifier>(pidfd_, QSocketNotifier::Read);
            QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                             [this] { Reap(); });
        }
    }
    ~TChild() { ::close(pidfd_); }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    // Collects the exit status once the child has ended, so no zombie is left behind.
    void Reap() {
        if (reaped_)
            return;
        siginfo_t info{};
        const int rc = ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd_), &info,
                                WEXITED | WNOHANG);
        if ((rc == 0 && info.si_pid != 0) || (rc != 0 && errno == ECHILD)) {
            reaped_ = true;
            if (notifier_)
                notifier_->setEnabled(false);
        }
    }
    bool Reaped() const { return reaped_; }

    bool Kill() {
        Reap();
        if (reaped_)
            return false;
        return PidfdSendSignal(pidfd_, SIGKILL) == 0;
    }

    pid_t Pid() const { return pid_; }

private:
    pid_t pid_;
    int pidfd_;
    bool reaped_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
};

class TKeptProcess final : public IStartedProcess {
public:
    explicit TKeptProcess(std::shared_ptr<TChild> child) : child_(std::move(child)) {}
    bool Terminate() override { return child_->Kill(); }

private:
    std::shared_ptr<TChild> child_;
};

class TSpawnAttributes final {
public:
    TSpawnAttributes() {
        ::posix_spawnattr_init(&attr_);
        ::posix_spawn_file_actions_init(&actions_);
    }
    ~TSpawnAttributes() {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attr_);
    }
    TSpawnAttributes(const TSpawnAttributes&) = delete;
    TSpawnAttributes& operator=(const TSpawnAttributes&) = delete;
    posix_spawnattr_t attr_;
    posix_spawn_file_actions_t actions_;
};

class TProcessStarter final : public IProcessStarter {
public:
    explicit TProcessStarter(IShell& shell) : shell_(shell) {}
    ~TProcessStarter() override {
        for (const auto& child : children_)
            child->Reap();
    }

    std::unique_ptr<IStartedProcess> Start(const TProcessRequest& request) override {
        SweepReaped();
        if (request.fileName.empty())
            return nullptr;
        if (!IsProgramFile(request.fileName)) {
            shell_.Open(request.fileName);
            return nullptr;
        }
        const std::vector<std::string> arguments = SplitParameters(request.parameters);
        if (!request.keepProcess) {
            // Forgotten at once: detached, so it is neither our child nor ended with us.
            QStringList list;
            for (const std::string& a : arguments)
                list << QString::fromStdString(a);
            QProcess::startDetached(QString::fromStdString(request.fileName), list,
                                    QString::fromStdString(request.workingDirectory));
            return nullptr;
        }
        return Spawn(request, arguments);
    }

private:
    std::unique_ptr<IStartedProcess> Spawn(const TProcessRequest& request,
                                           const std::vector<std::string>& arguments) {
        TSpawnAttributes spawn;
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        // A session of its own: a terminal hang-up or our end does not take it along.
        ::posix_spawnattr_setflags(&spawn.attr_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                     POSIX_SPAWN_SETSIGDEF);
        ::posix_spawnattr_setsigmask(&spawn.attr_, &none);
        ::posix_spawnattr_setsigdefault(&spawn.attr_, &all);
        if (!request.workingDirectory.empty())
            ::posix_spawn_file_actions_addchdir_np(&spawn.actions_,
                                                   request.workingDirectory.c_str());

        std::vector<char*> argv;
        std::string program = request.fileName;
        argv.push_back(program.data());
        std::vector<std::string> args = arguments;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        pid_t pid = 0;
        if (::posix_spawn(&pid, program.c_str(), &spawn.actions_, &spawn.attr_, argv.data(),
                          environ) != 0)
            return nullptr;
        // Our unreaped child keeps its number, so opening its descriptor here cannot race.
        const int pidfd = PidfdOpen(pid);
        if (pidfd < 0) {
            // No process descriptors (a kernel before 5.3): it runs, but cannot be ended
            // safely later; it is left running like an unmarked program.
            return nullptr;
        }
        auto child = std::make_shared<TChild>(pid, pidfd);
        children_.push_back(child);
        return std::make_unique<TKeptProcess>(std::move(child));
    }

    void SweepReaped() {
        std::erase_if(children_, [](const std::shared_ptr<TChild>& child) {
            child->Reap();
            return child->Reaped();
        });
    }

    IShell& shell_;
    std::vector<std::shared_ptr<TChild>> children_;
};

} // namespace

std::vector<std::string> SplitParameters(const std::string& text) {
    std::vector<std::string> result;
    for (const QString& word : QProcess::splitCommand(QString::fromStdString(text)))
        result.push_back(word.toStdString());
    return result;
}

std::unique_ptr<IProcessStarter> CreateProcessStarter(IShell& shell) {
    return std::make_unique<TProcessStarter>(shell);
}

} // namespace kostolux
