// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SingleInstance.h"

#include "core/UserHome.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kostolux {

namespace {

// Others could otherwise plant a lock (to keep us from starting) or a link in our folder.
bool MakePrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

// The runtime folder as the XDG rules describe it: the user's own, nobody else may enter.
// A folder shared with others (a 1777 one, another user's) would let them hold our lock.
bool IsPrivateRuntimeFolder(const std::string& path) {
    if (path.empty() || path.front() != '/')
        return false;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 0777) == 0700;
}

// The missing folders down to `folder`, each created 0700 as the XDG rules ask.
void CreateMissingFolders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1))
        (void)::mkdir(folder.substr(0, slash).c_str(), 0700);
}

} // namespace

std::string PrivateLockFolder(const std::string& runtimeDir, const std::string& stateHome) {
    if (IsPrivateRuntimeFolder(runtimeDir))
        return runtimeDir;
    if (stateHome.empty() || stateHome.front() != '/')
        return {};
    const std::string folder = stateHome + "/kostolux";
    CreateMissingFolders(folder);
    return MakePrivateFolder(folder) ? folder : std::string();
}

std::string StateHome(const std::string& xdgStateHome, const std::string& home) {
    if (!xdgStateHome.empty() && xdgStateHome.front() == '/')
        return xdgStateHome;
    if (!home.empty() && home.front() == '/')
        return home + "/.local/state";
    return {};
}

std::string LockFileName(const std::string& name) {
    std::string file = name.empty() ? std::string("kostolux") : name;
    for (char& c : file) {
        if (c == '/')
            c = '_';
    }
    return file + ".lock";
}

TSingleInstance::TSingleInstance(const std::string& name)
    : TSingleInstance(name, [] {
          const std::string home = UserHome();
          return PrivateLockFolder(EnvironmentValue("XDG_RUNTIME_DIR"),
                                   StateHome(EnvironmentValue("XDG_STATE_HOME"), home));
      }()) {}

TSingleInstance::TSingleInstance(const std::string& name, const std::string& folder) {
    if (folder.empty())
        return;
    // Close-on-exec: a program started by us must not keep the lock after we have ended.
    const std::string path = folder + "/" + LockFileName(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        fd_ = fd;
        return;
    }
    heldElsewhere_ = errno == EWOULDBLOCK;
    ::close(fd);
}

TSingleInstance::~TSingleInstance() {
    // The file stays: removing it would let a third copy lock a new file while a second
    // still holds the old one.
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace kostolux
