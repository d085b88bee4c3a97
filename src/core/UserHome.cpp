// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/UserHome.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kostolux {

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string UserHome() {
    if (std::string home = EnvironmentValue("HOME"); !home.empty())
        return home;
    // sysconf gives -1 when the system names no size, and then 16384 bytes are used.
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // An unknown user is no error to getpwuid_r: it returns 0 and leaves found null, so both are
    // tested.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr)
        return {};
    // pw_dir points into buffer, so it is copied into the result before buffer goes.
    return found->pw_dir;
}

} // namespace kostolux
