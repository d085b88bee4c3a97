// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Files that are not what a reader expects at a name: a folder, a FIFO nobody writes, a
// symlink to the endless /dev/zero, or a big regular file of many numbered lines.

#include "TempFolder.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace kostolux::test {

enum class TOddFile { Folder, Fifo, DevZero, Numbered };

// Makes one at path (which must not exist); Numbered writes count lines, each its number
// (from 1) followed by line.
inline bool MakeOddFile(const std::filesystem::path& path, TOddFile kind,
                        const std::string& line = {}, std::size_t count = 0) {
    std::error_code ec;
    switch (kind) {
    case TOddFile::Folder:
        return std::filesystem::create_directory(path, ec);
    case TOddFile::Fifo:
        return ::mkfifo(path.c_str(), 0600) == 0;
    case TOddFile::DevZero:
        std::filesystem::create_symlink("/dev/zero", path, ec);
        return !ec;
    case TOddFile::Numbered: {
        std::string text;
        text.reserve((line.size() + 7) * count);
        for (std::size_t i = 1; i <= count; ++i)
            text += std::to_string(i) + line;
        WriteBytes(path, text);
        return std::filesystem::file_size(path, ec) == text.size();
    }
    }
    return false;
}

// What is at path, without following a symlink: "missing", "symlink", "folder", "fifo",
// "device" or "file of N bytes".
inline std::string KindOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return "missing";
    if (S_ISLNK(info.st_mode))
        return "symlink";
    if (S_ISDIR(info.st_mode))
        return "folder";
    if (S_ISFIFO(info.st_mode))
        return "fifo";
    if (!S_ISREG(info.st_mode))
        return "device";
    return "file of " + std::to_string(info.st_size) + " bytes";
}

} // namespace kostolux::test
