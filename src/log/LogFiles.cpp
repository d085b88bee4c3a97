// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogFiles.h"

#include "core/Cp1252.h"
#include "core/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kostolux {

namespace fs = std::filesystem;

namespace {

// Finds, reads and changes log files through POSIX calls, comparing names as Windows-1252 text so
// that umlauts fold as well as ASCII letters. Reads and appends first get a descriptor from
// OpenPlainFile; the readers close it themselves, the appenders hand it to WriteSyncClose and do
// not touch it again. Replacing a file never opens the target but renames a finished temporary
// file over it. Nothing is kept between calls, and failed system calls come back as false, nullopt
// or a shorter list.
std::string LowerCp1252(std::string_view name) {
    std::string lower = Utf8ToCp1252(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), Cp1252ToLower);
    return lower;
}

// Follows symbolic links, so a link to a regular file counts. The error_code overload does not
// throw; an entry whose type cannot be read counts as not plain.
bool IsPlainFile(const fs::directory_entry& entry) {
    std::error_code ec;
    return entry.is_regular_file(ec);
}

} // namespace

bool FileNameEqualsNoCase(std::string_view a, std::string_view b) {
    return Cp1252EqualsNoCase(Utf8ToCp1252(a), Utf8ToCp1252(b));
}

bool FileNameLessNoCase(std::string_view a, std::string_view b) {
    const std::string la = LowerCp1252(a);
    const std::string lb = LowerCp1252(b);
    const auto byteLess = [](char x, char y) {
        // Where char is signed, bytes from 0x80 up are negative and umlauts would sort before the
        // ASCII letters without the casts.
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    };
    if (la != lb)
        return std::lexicographical_compare(la.begin(), la.end(), lb.begin(), lb.end(), byteLess);
    // Names that differ in case only (possible here, not on Windows) keep a fixed order.
    return a < b;
}

// Only the extension is folded; the stem must match byte for byte. For "Base.LOG" the file
// "Base.log" is a variant, "base.log" is not.
std::vector<fs::path> AllExtensionCaseVariants(const fs::path& path) {
    std::vector<fs::path> variants;
    const fs::path folder = FolderOf(path);
    const std::string stem = path.stem().string();
    const std::string extension = path.extension().string();
    std::error_code ec;
    // A folder that cannot be opened gives an empty result, and an error on the way ends the loop
    // with what was found so far; neither throws.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsPlainFile(*it))
            continue;
        const fs::path name = it->path().filename();
        // Joined to the parent path as the caller gave it, so a bare "base.LOG" yields "base.log"
        // with no folder in front.
        if (name.stem().string() == stem &&
            FileNameEqualsNoCase(name.extension().string(), extension))
            variants.push_back(path.parent_path() / name);
    }
    // The folder lists its entries in no fixed order; sorting makes FindFileAnyExtensionCase pick
    // the same variant each time.
    std::sort(variants.begin(), variants.end());
    return variants;
}

fs::path FindFileAnyExtensionCase(const fs::path& path) {
    std::error_code ec;
    // Anything of that exact name wins here, even a folder; only the variants below are limited to
    // plain files.
    if (fs::exists(path, ec))
        return path;
    const std::vector<fs::path> variants = AllExtensionCaseVariants(path);
    return variants.empty() ? path : variants.front();
}

namespace {

// Opens a file only when it is a plain file: a FIFO without a reader would block the open, a
// FIFO, a device or a folder would block or never end a read. -1 otherwise.
int OpenPlainFile(const fs::path& path, int flags) {
    // O_NOCTTY keeps a terminal from becoming the controlling one, O_CLOEXEC keeps the descriptor
    // out of programs started later. O_CREAT is not set, so a missing file fails.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    // Checks the opened descriptor rather than the path, so what was checked is what gets read or
    // written even if the name changes hands meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    // Plain files never block; the flag goes so that nothing below depends on it.
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0)
        (void)::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

} // namespace

bool AppendToFile(const fs::path& path, std::string_view bytes) {
    const int fd = OpenPlainFile(path, O_WRONLY | O_APPEND);
    if (fd < 0)
        return false;
    return WriteSyncClose(fd, bytes);
}

bool AppendOnLineOfItsOwn(const fs::path& path, std::string_view bytes) {
    // Read access is needed for the look at the last byte; O_APPEND still sends the writes to the
    // end.
    const int fd = OpenPlainFile(path, O_RDWR | O_APPEND);
    if (fd < 0)
        return false;
    struct stat info {};
    // Stands in for an empty file, where no byte is read, so that no blank line is put in front of
    // the first entry.
    char last = '\n';
    if (::fstat(fd, &info) != 0 ||
        (info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) != 1)) {
        ::close(fd);
        return false;
    }
    if (IsLineEnd(last))
        return WriteSyncClose(fd, bytes);
    // Line end and text go out in one call: "abc" plus "def" becomes "abc", CR LF, "def". A lone
    // CR or LF at the end already counts as a line end above.
    std::string onItsOwn = "\r\n";
    onItsOwn += bytes;
    return WriteSyncClose(fd, onItsOwn);
}

bool ReplaceFile(const fs::path& path, std::string_view bytes) {
    // Log files and markers are never more open than rw-r--r--, whatever the umask allows.
    const std::optional<TTemporaryFile> temporary = CreateTemporaryBeside(path, 0644);
    if (!temporary)
        return false;
    // The order matters: the bytes are written and synced before the rename, so the target's name
    // never points at half-written content. On failure only the temporary file is removed and the
    // target stays as it was.
    if (!WriteSyncClose(temporary->fd, bytes) ||
        ::rename(temporary->path.c_str(), path.c_str()) != 0) {
        ::unlink(temporary->path.c_str());
        return false;
    }
    RemoveAbandonedTemporaries(path);
    // A rename changes the folder, which has to be synced as well for the new name to survive a
    // power loss.
    SyncFolderOf(path);
    return true;
}

bool RemoveFile(const fs::path& path) {
    // A file that was not there counts as removed, and the folder is synced in that case too.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return false;
    SyncFolderOf(path);
    return true;
}

std::optional<std::string> ReadFirstLine(const fs::path& path, std::size_t maxBytes) {
    const int fd = OpenPlainFile(path, O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    std::string line;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal came before any byte was read; the same read is simply tried again.
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        const std::string_view chunk(buffer, static_cast<std::size_t>(n));
        const std::size_t end = chunk.find_first_of("\r\n");
        // Without a line end in the chunk, end is npos and the whole chunk is taken. At the end of
        // the file the chunk is empty, so an empty file gives an empty line, not nullopt.
        line.append(chunk.substr(0, end));
        // Tested after each chunk, so memory stays within maxBytes plus one buffer; a line of
        // exactly maxBytes passes.
        if (line.size() > maxBytes) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0 || end != std::string_view::npos)
            break;
    }
    ::close(fd);
    return line;
}

std::optional<std::string> ReadFileEnd(const fs::path& path, std::size_t maxBytes) {
    const int fd = OpenPlainFile(path, O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    // With 1000 bytes and maxBytes 300, reading starts at 700.
    const off_t from =
        size > static_cast<off_t>(maxBytes) ? size - static_cast<off_t>(maxBytes) : 0;
    std::string bytes(static_cast<std::size_t>(size < 0 ? 0 : size - from), '\0');
    std::size_t got = 0;
    // pread may deliver less than asked, so each round goes on behind the bytes already there.
    while (size >= 0 && got < bytes.size()) {
        const ssize_t n =
            ::pread(fd, bytes.data() + got, bytes.size() - got, from + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file became shorter since its size was taken; got then stays below the
        // expected size and the result is nullopt.
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (size < 0 || got != bytes.size())
        return std::nullopt;
    return bytes;
}

std::vector<std::string> FindLogFileBaseNames(const fs::path& folder) {
    std::vector<std::string> baseNames;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsPlainFile(*it))
            continue;
        const std::string name = it->path().filename().string();
        // A file named just ".LOG" is left out, since its base name would be empty. "a.LOG" and
        // "a.log" side by side both add "a".
        if (name.size() > 4 && FileNameEqualsNoCase(name.substr(name.size() - 4), ".LOG"))
            baseNames.push_back(name.substr(0, name.size() - 4));
    }
    return baseNames;
}

} // namespace kostolux
