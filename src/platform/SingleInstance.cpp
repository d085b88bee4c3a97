// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kostolux {

namespace {

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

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

} // namespace

std::string PrivateLockFolder(const std::string& runtimeDir, const std::string& tmpDir) {
    if (!runtimeDir.empty() && runtimeDir.front() == '/' && IsFolder(runtimeDir))
        return runtimeDir;
    const std::string fallback = tmpDir + "/kostolux-" + std::to_string(::geteuid());
    return MakePrivateFolder(fallback) ? fallback : std::string();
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
          const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
          return PrivateLockFolder(runtimeDir ? runtimeDir : "");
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
