// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kostolux {

// Reads files with a size limit and provides the steps for replacing a file through a temporary
// one, on plain POSIX calls. A writer takes a descriptor from CreateTemporaryBeside, fills and
// closes it with WriteSyncClose, renames the file over the target itself and can then call
// SyncFolderOf. RemoveAbandonedTemporaries clears up after writers that died on the way. It
// recognises their files by name alone, so TemporaryPrefix, CreateTemporaryBeside and
// TemporaryWriter must agree on one name format.
TReadDescriptor::TReadDescriptor(const std::filesystem::path& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {}

TReadDescriptor::~TReadDescriptor() {
    // A failed open leaves -1 here, and there is nothing to close then.
    if (fd_ >= 0)
        ::close(fd_);
}

namespace fs = std::filesystem;

namespace {

constexpr std::size_t RandomLetters = 6;
// Leaves room in a name for the dots, the process id and the letters.
constexpr std::size_t MaxBaseLength = 200;

std::string RandomLettersText() {
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[RandomLetters] = {};
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the loop
    // goes on behind what has already arrived.
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got < sizeof bytes) {
        // No kernel randomness: still a name nobody can write down ahead of time cheaply.
        std::uint64_t x = static_cast<std::uint64_t>(::getpid()) ^
                          reinterpret_cast<std::uintptr_t>(&got) ^
                          static_cast<std::uint64_t>(::clock());
        // Every byte is filled again, also those getrandom did deliver; each round mixes x further
        // and takes its top eight bits.
        for (unsigned char& b : bytes) {
            x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9;
            b = static_cast<unsigned char>(x >> 56);
        }
    }
    std::string letters;
    for (const unsigned char b : bytes)
        letters += alphabet[b % alphabet.size()];
    return letters;
}

// For "/etc/rates.txt" this gives ".rates.txt."; only the file name counts, the folder is added by
// the caller.
std::string TemporaryPrefix(const fs::path& target) {
    std::string prefix = ".";
    prefix += target.filename().string().substr(0, MaxBaseLength);
    prefix += '.';
    return prefix;
}

// The process id in the name of a temporary file of ours, 0 when it is none.
pid_t TemporaryWriter(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
        return 0;
    name.remove_prefix(prefix.size());
    const std::size_t dash = name.find('-');
    // Exactly six characters must follow the dash: in "1234-aB3xYz" the dash is at 4 and 11 - 4 -
    // 1 = 6.
    if (dash == std::string_view::npos || dash == 0 || name.size() - dash - 1 != RandomLetters)
        return 0;
    long pid = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + dash, pid);
    // The number must reach right up to the dash, so "12x-aB3xYz" is not taken for process 12.
    if (ec != std::errc() || end != name.data() + dash || pid <= 0)
        return 0;
    return static_cast<pid_t>(pid);
}

// Seconds since 1970 at which the process started, from /proc; nullopt when unknown.
std::optional<std::int64_t> ProcessStartSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return std::nullopt;
    // The command name in parentheses may hold blanks; the fields follow its last ")".
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    unsigned long long startTicks = 0;
    // The first field behind the ")" is number 3 of the stat line, the state; number 22 is the
    // start time in clock ticks since boot.
    for (int n = 3; n <= 22 && fields >> field; ++n)
        if (n == 22)
            startTicks = std::strtoull(field.c_str(), nullptr, 10);
    std::ifstream procStat("/proc/stat");
    std::int64_t bootSeconds = -1;
    for (std::string key; procStat >> key;) {
        if (key == "btime") {
            procStat >> bootSeconds;
            break;
        }
        // Skips the rest of the line, so that the next key read is again the first word of a line.
        std::getline(procStat, key);
    }
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (bootSeconds < 0 || ticks <= 0 || startTicks == 0)
        return std::nullopt;
    // With a boot time of 1000, 250 start ticks and 100 ticks a second the process started at 1000
    // + 2 = 1002.
    return bootSeconds +
           static_cast<std::int64_t>(startTicks / static_cast<unsigned long long>(ticks));
}

// The writer of a temporary file still runs: its process exists and is not a newer one that
// was given the same number after the writer died (process numbers come round again).
bool WriterStillRuns(pid_t writer, std::int64_t fileChangedSeconds) {
    // Signal 0 sends nothing and only asks whether the process exists. Any error but ESRCH, such
    // as EPERM for another user's process, means that it does.
    if (::kill(writer, 0) != 0 && errno == ESRCH)
        return false;
    const auto started = ProcessStartSeconds(writer);
    // One second of slack: the boot time is given in whole seconds.
    return !started || *started <= fileChangedSeconds + 1;
}

} // namespace

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A short write is no error: the written part is dropped and the loop offers the
        // remainder.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool WriteSyncClose(int fd, std::string_view bytes) {
    bool ok = WriteAll(fd, bytes);
    ok = ok && ::fsync(fd) == 0;
    // close stands before "&& ok" so that it runs even after a failed write or sync; the other way
    // round the descriptor would leak.
    ok = ::close(fd) == 0 && ok;
    return ok;
}

fs::path FolderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

bool SyncFolderOf(const fs::path& path) {
    const fs::path folder = FolderOf(path);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

TReadResult ReadRegularFile(const fs::path& path, std::size_t maxBytes) {
    TReadResult result;
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        result.error = errno;
        // ENOTDIR means that something in the middle of the path is no folder, so the file cannot
        // exist either.
        result.state =
            errno == ENOENT || errno == ENOTDIR ? TReadState::Missing : TReadState::Failed;
        return result;
    }
    struct stat info {};
    // The branches that set only the error leave the state at its initial Failed.
    if (::fstat(fd, &info) != 0) {
        result.error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        result.state = TReadState::NotAFile;
    } else if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        result.state = TReadState::TooLarge;
    } else {
        // The size may change under us: never more than one byte past the limit is read.
        std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
        std::size_t used = 0;
        for (;;) {
            // Grows only when the buffer is full. As used is at most maxBytes here, the new size
            // is always larger, and read is never asked for zero bytes, which would look like the
            // end of the file. Ten bytes under a limit of 100 grow to min(101, 4096) = 101, and
            // the next read then returns 0.
            if (used == bytes.size())
                bytes.resize(std::min(maxBytes + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
            const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result.error = errno;
                break;
            }
            used += static_cast<std::size_t>(n);
            if (used > maxBytes) {
                result.state = TReadState::TooLarge;
                break;
            }
            if (n == 0) {
                // Cuts off the unused zero bytes of the buffer.
                bytes.resize(used);
                result.bytes = std::move(bytes);
                result.state = TReadState::Read;
                break;
            }
        }
    }
    ::close(fd);
    return result;
}

std::optional<TTemporaryFile> CreateTemporaryBeside(const fs::path& target, mode_t mode) {
    const std::string prefix = TemporaryPrefix(target) + std::to_string(::getpid()) + "-";
    const fs::path folder = FolderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path name = folder / (prefix + RandomLettersText());
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            return TTemporaryFile{fd, std::move(name)};
        // Only a name already taken is worth another try with new letters; any other error would
        // come back each time.
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

void RemoveAbandonedTemporaries(const fs::path& target) {
    const std::string prefix = TemporaryPrefix(target);
    std::error_code ec;
    // The error_code forms do not throw: a folder that cannot be listed just ends the loop.
    for (fs::directory_iterator it(FolderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const pid_t writer = TemporaryWriter(name, prefix);
        // Skips names that are not of our format, and files of this very process, which may still
        // be in use.
        if (writer == 0 || writer == ::getpid())
            continue;
        struct stat info {};
        // lstat looks at the entry itself, so a symlink with a fitting name is left alone and not
        // judged by its target.
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (!WriterStillRuns(writer, info.st_mtim.tv_sec))
            (void)::unlink(it->path().c_str());
    }
}

} // namespace kostolux
