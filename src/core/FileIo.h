// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The low-level steps every careful file write here is made of.

#include <filesystem>
#include <string_view>

namespace kostolux {

// Writes all bytes, retrying after signals and short writes.
bool WriteAll(int fd, std::string_view bytes);

// Writes the bytes, syncs and closes; the descriptor is closed whatever fails.
bool WriteSyncClose(int fd, std::string_view bytes);

// The folder that holds path; "." for a bare file name.
std::filesystem::path FolderOf(const std::filesystem::path& path);

// Makes a rename or removal beside path durable. Not every file system can sync a folder;
// the data itself is on the disk already then, so most callers ignore a failure.
bool SyncFolderOf(const std::filesystem::path& path);

} // namespace kostolux
