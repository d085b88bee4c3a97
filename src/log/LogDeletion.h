// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Deleting the marked entries from the viewed log file ("&Löschen").
//
// The file is never rewritten in place: the new content goes to a temporary file beside it,
// is synced, and replaces the log by a rename, while the scratch copy ".OLD" keeps the old
// content until the new file is complete. Whenever the program stops, the log's name holds
// either the old file or the complete new one.

#include "log/LogDocument.h"

#include <filesystem>
#include <functional>
#include <string>

namespace kostolux {

inline constexpr const char* DeleteQuestion = "Sollen die markierten Zeilen gelöscht werden?";
// Nothing was changed.
inline constexpr const char* DeleteRowsFailed = "Zeilen konnten nicht gelöscht werden!";
// Logging ends for the run and the viewer closes.
inline constexpr const char* DeleteLogFailed = "Logdatei konnte nicht gelöscht werden!";
// The file is no longer the one shown; nothing was changed.
inline constexpr const char* DeleteLogChanged =
    "Die Logdatei wurde seit dem Einlesen verändert.\rEs wurden keine Zeilen gelöscht.";

enum class TDeleteOutcome {
    Deleted,     // reload the document (all entries marked again)
    NoEntries,   // the grid holds no entry: nothing to do, no question asked
    FileChanged, // DeleteLogChanged; reload the document and keep the marked rows
    RowsFailed,  // DeleteRowsFailed; nothing changed
    LogFailed    // DeleteLogFailed; TConnectionLog::DisableLogging(), close the viewer
};

struct TDeleteResult final {
    TDeleteOutcome outcome = TDeleteOutcome::Deleted;
    std::string message; // the error box's text, empty unless the deletion failed
    bool DisablesLogging() const { return outcome == TDeleteOutcome::LogFailed; }
};

// The steps of a deletion, in their order.
enum class TDeleteStep {
    MakeScratchCopy,   // ".OLD": a hard link to the log, or a copy where links are not possible
    ReadScratchCopy,   // read it whole
    WriteTemporary,    // the new content beside the log, synced to the disk
    ReplaceLog,        // rename it over the log
    SyncFolder,        // make the rename durable
    RemoveScratchCopy, // the new log is complete: the scratch copy goes
};
// Called before each step; false makes that step fail as a refused system call would. Tests
// use it to inject failures and crashes; production code passes none.
using TDeleteStepHook = std::function<bool(TDeleteStep)>;

// The viewed file's path with the extension replaced by ".OLD".
std::filesystem::path ScratchCopyPath(const std::filesystem::path& logFile);

// BtnLoeschClick after the question was answered with Yes: drops the lines of the marked rows
// from doc's file; the header, the lines before and everything behind the block (a last line
// without line end among it) stay as they are, the lines before ended with CR LF. With nothing
// marked no line is dropped. Refuses when the file differs from what doc read (size, time of
// the last change, identity).
TDeleteResult DeleteMarkedRows(const TLogDocument& doc, TRowBlock block,
                               const TDeleteStepHook& hook = {});

} // namespace kostolux
