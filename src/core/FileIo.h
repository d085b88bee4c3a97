// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The low-level steps every careful file read and write here is made of.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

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

enum class TReadState { Read, Missing, NotAFile, TooLarge, Failed };

struct TReadResult final {
    TReadState state = TReadState::Failed;
    std::string bytes; // only when Read
    int error = 0;     // errno of a failed open or read
};

// Reads a regular file of at most maxBytes. A directory, FIFO or device is NotAFile (it is
// never read, and a FIFO never blocks the open); symlinks are followed.
TReadResult ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

// A file opened for reading, closed with the object; Get() is -1 when the open failed (errno
// tells why). Opened without blocking, so that a FIFO where a file is expected does not hold the
// open until something writes to it.
class TReadDescriptor final {
public:
    explicit TReadDescriptor(const std::filesystem::path& path);
    ~TReadDescriptor();
    TReadDescriptor(const TReadDescriptor&) = delete;
    TReadDescriptor& operator=(const TReadDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// A new file beside a target, for writing the target's next content and renaming it over.
struct TTemporaryFile final {
    int fd = -1;
    std::filesystem::path path;
};

// Creates it exclusively under an unpredictable name: "." + target's name + "." + our process
// id + "-" + six random letters, so that nothing placed there beforehand (a symlink, a file of
// another user) is ever written through. nullopt when the folder refuses.
std::optional<TTemporaryFile> CreateTemporaryBeside(const std::filesystem::path& target,
                                                    mode_t mode);

// Removes what writers killed in the middle of a write left beside target: nobody reads it,
// and it would pile up with every crash. A writer that still runs keeps its file.
void RemoveAbandonedTemporaries(const std::filesystem::path& target);

} // namespace kostolux
