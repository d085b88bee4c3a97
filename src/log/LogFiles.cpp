// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogFiles.h"

#include "Cp1252.h"
#include "FileIo.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace kostolux {

namespace fs = std::filesystem;

namespace {

std::string LowerCp1252(std::string_view name) {
    std::string lower = Utf8ToCp1252(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), Cp1252ToLower);
    return lower;
}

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
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    };
    if (la != lb)
        return std::lexicographical_compare(la.begin(), la.end(), lb.begin(), lb.end(), byteLess);
    // Names that differ in case only (possible here, not on Windows) keep a fixed order.
    return a < b;
}

std::vector<fs::path> AllExtensionCaseVariants(const fs::path& path) {
    std::vector<fs::path> variants;
    const fs::path folder = FolderOf(path);
    const std::string stem = path.stem().string();
    const std::string extension = path.extension().string();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsPlainFile(*it))
            continue;
        const fs::path name = it->path().filename();
        if (name.stem().string() == stem &&
            FileNameEqualsNoCase(name.extension().string(), extension))
            variants.push_back(path.parent_path() / name);
    }
    std::sort(variants.begin(), variants.end());
    return variants;
}

fs::path FindFileAnyExtensionCase(const fs::path& path) {
    std::error_code ec;
    if (fs::exists(path, ec))
        return path;
    const std::vector<fs::path> variants = AllExtensionCaseVariants(path);
    return variants.empty() ? path : variants.front();
}

bool AppendToFile(const fs::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    return WriteSyncClose(fd, bytes);
}

fs::path TemporaryPathFor(const fs::path& path) {
    fs::path temporary = path;
    temporary += ".tmp";
    return temporary;
}

bool ReplaceFile(const fs::path& path, std::string_view bytes) {
    const fs::path temporary = TemporaryPathFor(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (!WriteSyncClose(fd, bytes) || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

bool RemoveFile(const fs::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return false;
    SyncFolderOf(path);
    return true;
}

std::optional<std::string> ReadFirstLine(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string line;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        const std::string_view chunk(buffer, static_cast<std::size_t>(n));
        const std::size_t end = chunk.find_first_of("\r\n");
        line.append(chunk.substr(0, end));
        if (n == 0 || end != std::string_view::npos)
            break;
    }
    ::close(fd);
    return line;
}

std::optional<std::string> ReadFileEnd(const fs::path& path, std::size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    const off_t from =
        size > static_cast<off_t>(maxBytes) ? size - static_cast<off_t>(maxBytes) : 0;
    std::string bytes(static_cast<std::size_t>(size < 0 ? 0 : size - from), '\0');
    std::size_t got = 0;
    while (size >= 0 && got < bytes.size()) {
        const ssize_t n =
            ::pread(fd, bytes.data() + got, bytes.size() - got, from + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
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
        if (name.size() > 4 && FileNameEqualsNoCase(name.substr(name.size() - 4), ".LOG"))
            baseNames.push_back(name.substr(0, name.size() - 4));
    }
    return baseNames;
}

} // namespace kostolux
