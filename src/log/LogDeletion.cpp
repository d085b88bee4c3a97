// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogDeletion.h"

#include "core/FileIo.h"
#include "log/LogFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kostolux {

namespace fs = std::filesystem;

namespace {

// Gives a newly created file the log's permissions and puts exactly these bytes on the disk;
// the descriptor is closed whatever fails.
bool WriteSyncedFile(int fd, std::string_view bytes, mode_t mode) {
    if (::fchmod(fd, mode) != 0) {
        ::close(fd);
        return false;
    }
    return WriteSyncClose(fd, bytes);
}

// Every case variant of the scratch copy goes first, as one file of that name would on the
// file systems the log files come from.
bool RemoveScratchCopies(const fs::path& scratch) {
    bool ok = RemoveFile(scratch);
    for (const fs::path& variant : AllExtensionCaseVariants(scratch))
        ok = RemoveFile(variant) && ok;
    return ok;
}

bool MakeScratchCopy(const fs::path& log, const fs::path& scratch, mode_t mode) {
    if (!RemoveScratchCopies(scratch))
        return false;
    if (::link(log.c_str(), scratch.c_str()) == 0) {
        SyncFolderOf(scratch);
        return true;
    }
    if (errno == EEXIST)
        return false;
    // File systems without hard links get a real copy.
    const std::optional<TLogFileBytes> old = ReadLogFileBytes(log);
    if (!old)
        return false;
    // Created anew, never through whatever took the name since it was removed.
    const int fd = ::open(scratch.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (!WriteSyncedFile(fd, old->View(), mode)) {
        ::unlink(scratch.c_str());
        return false;
    }
    SyncFolderOf(scratch);
    return true;
}

// The header and the lines before the block with CR LF, the rest from behind the block byte
// for byte.
std::string NewContent(std::string_view old, int first, int last) {
    const TLineIndex lines = TLineIndex::Of(old);
    std::string text;
    text.reserve(old.size());
    if (first > 0)
        lines.ForEachLine(old, 0, static_cast<std::size_t>(first) - 1,
                          [&text](std::size_t, std::string_view line) {
                              text += line;
                              text += "\r\n";
                          });
    text += old.substr(lines.Start(static_cast<std::size_t>(last) + 1));
    return text;
}

TDeleteResult Failed(TDeleteOutcome outcome) {
    switch (outcome) {
    case TDeleteOutcome::FileChanged:
        return TDeleteResult{outcome, DeleteLogChanged};
    case TDeleteOutcome::RowsFailed:
        return TDeleteResult{outcome, DeleteRowsFailed};
    default:
        return TDeleteResult{TDeleteOutcome::LogFailed, DeleteLogFailed};
    }
}

} // namespace

fs::path ScratchCopyPath(const fs::path& logFile) {
    return fs::path(logFile).replace_extension(".OLD");
}

TDeleteResult DeleteMarkedRows(const TLogDocument& doc, TRowBlock block,
                               const TDeleteStepHook& hook) {
    if (!doc.HasEntries())
        return TDeleteResult{TDeleteOutcome::NoEntries, {}};
    const auto allowed = [&hook](TDeleteStep step) { return !hook || hook(step); };
    const fs::path& log = doc.Path();
    const fs::path scratch = ScratchCopyPath(log);

    // A count may have written to the file since it was read (the viewer stays open across
    // counts), or something else changed it: the rows shown are then not its lines.
    const std::optional<TFileStamp> now = StampOf(log);
    struct stat st {};
    if (!now || *now != doc.Stamp() || ::stat(log.c_str(), &st) != 0)
        return Failed(TDeleteOutcome::FileChanged);
    const mode_t mode = st.st_mode & 07777;

    // With nothing marked the block lies behind the last row and drops nothing.
    const std::optional<TRowBlock> marked = MarkedRows(doc, block);
    const int first = marked ? marked->first : doc.RowCount();
    const int last = marked ? marked->last : doc.RowCount() - 1;

    if (!allowed(TDeleteStep::MakeScratchCopy) || !MakeScratchCopy(log, scratch, mode))
        return Failed(TDeleteOutcome::RowsFailed);

    // From here on a failure leaves the log as it was and the scratch copy in place.
    std::optional<TLogFileBytes> old;
    if (allowed(TDeleteStep::ReadScratchCopy))
        old = ReadLogFileBytes(scratch);
    if (!old)
        return Failed(TDeleteOutcome::LogFailed);
    if (old->size != doc.Stamp().size) {
        RemoveFile(scratch);
        return Failed(TDeleteOutcome::FileChanged);
    }
    std::string content;
    try {
        content = NewContent(old->View(), first, last);
    } catch (const std::bad_alloc&) {
        return Failed(TDeleteOutcome::LogFailed);
    }
    old.reset();

    const std::optional<TTemporaryFile> temporary =
        allowed(TDeleteStep::WriteTemporary) ? CreateTemporaryBeside(log, 0600) : std::nullopt;
    if (!temporary)
        return Failed(TDeleteOutcome::LogFailed);
    if (!WriteSyncedFile(temporary->fd, content, mode)) {
        ::unlink(temporary->path.c_str());
        return Failed(TDeleteOutcome::LogFailed);
    }
    if (!allowed(TDeleteStep::ReplaceLog) || ::rename(temporary->path.c_str(), log.c_str()) != 0) {
        ::unlink(temporary->path.c_str());
        return Failed(TDeleteOutcome::LogFailed);
    }
    RemoveAbandonedTemporaries(log);
    // The new log is complete under its name. A folder that cannot be synced, or a scratch
    // copy that cannot be removed, does not undo that.
    if (allowed(TDeleteStep::SyncFolder))
        SyncFolderOf(log);
    if (allowed(TDeleteStep::RemoveScratchCopy))
        RemoveFile(scratch);
    return TDeleteResult{TDeleteOutcome::Deleted, {}};
}

} // namespace kostolux
