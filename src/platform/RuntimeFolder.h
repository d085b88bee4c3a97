// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace kostolux {

// Where the session gives no $XDG_RUNTIME_DIR (a root shell, su, a plain SSH login), Qt
// warns in English on every start and falls back to a folder under /tmp that another user
// may have made first. This gives the process a private one instead (mode 0700, a name
// nobody can guess) for its life, and removes it at the end. A set variable stays as it is.
class TPrivateRuntimeFolder final {
public:
    TPrivateRuntimeFolder();
    ~TPrivateRuntimeFolder();
    TPrivateRuntimeFolder(const TPrivateRuntimeFolder&) = delete;
    TPrivateRuntimeFolder& operator=(const TPrivateRuntimeFolder&) = delete;

    // The folder this object made; empty when the session had one or none could be made.
    const std::string& Made() const { return made_; }

private:
    std::string made_;
};

} // namespace kostolux
