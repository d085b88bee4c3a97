// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

namespace kostolux {

// A per-user lock named like the application's title, held while the program runs and
// released by the system when it ends or crashes.
class TSingleInstance final {
public:
    // Takes the lock; Acquired() tells whether this copy is the only one.
    explicit TSingleInstance(const std::string& name);
    // The same with the lock in the given folder.
    TSingleInstance(const std::string& name, const std::string& folder);
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;
    // False only when another copy holds the lock. A lock that cannot be set up at all (no
    // folder to trust, no file) lets the program run unguarded rather than never.
    bool Acquired() const { return fd_ >= 0 || !heldElsewhere_; }
    // The lock is really held by this copy.
    bool Locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    bool heldElsewhere_ = false;
};

// The folder for per-user locks: $XDG_RUNTIME_DIR when it is a folder of the user's own
// with mode 0700; otherwise <stateHome>/kostolux, created private (0700), where nobody else
// can prepare anything (a folder under /tmp could be taken by another user first). A
// folder there that is not ours, or not a real folder, is refused. Empty when there is no
// folder to trust.
std::string PrivateLockFolder(const std::string& runtimeDir, const std::string& stateHome);

// $XDG_STATE_HOME when it is absolute, else <home>/.local/state; empty without either.
std::string StateHome(const std::string& xdgStateHome, const std::string& home);

// The lock file's name for an application title: '/' cannot be part of it.
std::string LockFileName(const std::string& name);

} // namespace kostolux
