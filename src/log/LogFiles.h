// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// File operations of the log writer. Each opens, writes and closes at once, and returns
// only after the data is on the disk, so that a power loss keeps every completed write.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kostolux {

// Equality and order of file names without regard to case (Windows-1252 letters).
bool FileNameEqualsNoCase(std::string_view a, std::string_view b);
bool FileNameLessNoCase(std::string_view a, std::string_view b);

// The path itself when something exists there, else the first plain file beside it whose
// name differs only in the case of its extension ("base.log" for "base.LOG"), else the
// path unchanged.
std::filesystem::path FindFileAnyExtensionCase(const std::filesystem::path& path);

// Every plain file whose name differs from the path's only in the case of its extension,
// the path itself included when it is one.
std::vector<std::filesystem::path> AllExtensionCaseVariants(const std::filesystem::path& path);

// Every reading and appending below takes plain files only: a FIFO, a device or a folder
// fails at once, never blocks.

// Appends to an existing file (never creates it); false on any failure.
bool AppendToFile(const std::filesystem::path& path, std::string_view bytes);
// The same, after a CR LF when the file does not end with a line end: what is appended
// starts a line of its own.
bool AppendOnLineOfItsOwn(const std::filesystem::path& path, std::string_view bytes);

// Puts a file with exactly these bytes at path through a temporary file beside it and a
// rename, so that path holds either its old or its new content, never a part of it. The
// temporary file is created exclusively under an unpredictable name; a new file gets the
// umask's permissions, never more than rw-r--r--.
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

// True when the file is gone afterwards (also when it was not there).
bool RemoveFile(const std::filesystem::path& path);

// The bytes up to the first CR or LF (all of them when there is none); nullopt when the
// file cannot be read or that line is longer than maxBytes (only so much is read).
std::optional<std::string> ReadFirstLine(const std::filesystem::path& path, std::size_t maxBytes);

// The last maxBytes bytes of the file (all of it when it is shorter); nullopt when it
// cannot be read.
std::optional<std::string> ReadFileEnd(const std::filesystem::path& path, std::size_t maxBytes);

// Base names (name less its last four characters) of the plain files that match "*.LOG",
// the extension compared without regard to case, in the order the folder lists them.
std::vector<std::string> FindLogFileBaseNames(const std::filesystem::path& folder);

} // namespace kostolux
