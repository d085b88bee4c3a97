// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/ConnectionLog.h"

#include "core/Cp1252.h"
#include "core/FileIo.h"
#include "log/LogEntry.h"
#include "log/LogFiles.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace kostolux {

namespace fs = std::filesystem;

namespace {

constexpr const char* WriteError = "Fehler beim Schreiben der Logdatei!";
constexpr const char* CreateError = "Fehler beim Anlegen der Logdatei!";
constexpr const char* UpdateError = "Fehler beim Aktualisieren der Logdatei!";
constexpr const char* CrashNotice = "Der Kostolux wurde durch einen\rSystemabsturz vorzeitig "
                                    "beendet.\rDer letzte Eintrag in der Logdatei\rstimmt "
                                    "deshalb nur annähernd.";
constexpr const char* LineEnd = "\r\n";
// A tail is some 60 characters and the connection name; what is longer is no marker of ours,
// and is not read further.
constexpr std::size_t MaxMarkerLine = 4096;

bool SomethingAt(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::status(path, ec));
}

} // namespace

TConnectionLog::TConnectionLog(fs::path programFolder, IMessages& messages, ISound& sound,
                               ILogFileMenu& menu, INamePrompt& namePrompt,
                               std::function<bool()> requestName)
    : programFolder_(std::move(programFolder)), messages_(messages), sound_(sound), menu_(menu),
      namePrompt_(namePrompt), requestName_(std::move(requestName)) {}

std::string TConnectionLog::LogFilePathFor(const std::string& baseName) const {
    // As with "/L:": a name stays below the program folder, and one that climbs out of it
    // is not followed, so the file in effect stays.
    for (const fs::path& part : fs::path(baseName))
        if (part == "..")
            return logFileName_;
    std::string_view name = baseName;
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    return (programFolder_ / (std::string(name) + ".LOG")).string();
}

// Linux tells "X.LOG" from "X.log"; the program knows one log per base name, so an existing
// file with the extension in other case is the one meant, not a reason for a second file.
fs::path TConnectionLog::LogPath() const {
    return FindFileAnyExtensionCase(logFileName_);
}

fs::path TConnectionLog::MarkerPathFor(const fs::path& logPath) const {
    return FindFileAnyExtensionCase(fs::path(logPath).replace_extension(".ERR"));
}

void TConnectionLog::OpenLogFile() {
    const bool present = EnsureLogFileExists();
    RebuildLogFileList();
    if (present && logEnabled_)
        ApplyCrashMarker();
}

bool TConnectionLog::EnsureLogFileExists() {
    std::error_code ec;
    if (fs::exists(LogPath(), ec)) {
        // What a creation or a deletion cut short left beside it.
        RemoveAbandonedTemporaries(LogPath());
        return true;
    }
    // Written whole or not at all: a half header would stay at the top of the file.
    const fs::path path = logFileName_;
    if (!path.filename().empty() && ReplaceFile(path, std::string(LogHeader) + LineEnd))
        return true;
    logEnabled_ = false;
    messages_.Error(CreateError);
    return false;
}

void TConnectionLog::RebuildLogFileList() {
    const std::vector<std::string> found = FindLogFileBaseNames(programFolder_);

    std::vector<std::string> choices{ProfileLogFileFromMenu};
    for (const std::string& base : found)
        if (std::find(choices.begin() + 1, choices.end(), base) == choices.end())
            choices.push_back(base);

    logFileList_.assign(choices.begin() + 1, choices.end());
    std::sort(logFileList_.begin(), logFileList_.end(),
              [](const std::string& a, const std::string& b) { return FileNameLessNoCase(a, b); });

    // Only one radio item can be checked; where base names differ in case only, the one
    // spelled like the file in effect wins.
    const std::string current = fs::path(logFileName_).filename().string();
    int checked = -1;
    for (int i = 0; i < static_cast<int>(logFileList_.size()); ++i) {
        const std::string itemFile = logFileList_[i] + ".LOG";
        if (!FileNameEqualsNoCase(itemFile, current))
            continue;
        if (checked < 0 || fs::path(current).stem() == logFileList_[i])
            checked = i;
    }

    menu_.SetProfileLogChoices(choices);
    menu_.SetLogFileItems(logFileList_, checked);
}

void TConnectionLog::ApplyCrashMarker() {
    const fs::path logPath = LogPath();
    const fs::path marker = MarkerPathFor(logPath);
    if (!SomethingAt(marker))
        return;
    // A FIFO, a device, a folder, an endless line or anything that is no tail is not used:
    // it would hang the start or put garbage into the log.
    std::optional<std::string> line = ReadFirstLine(marker, MaxMarkerLine);
    if (line && !IsEntryTail(*line))
        line.reset();
    // A crash after the tail went to the log but before the marker went, or in the middle
    // of an earlier repair, leaves the count's line complete: a second one would count it
    // twice, so only the marker goes.
    const std::optional<std::string> logEnd = line ? ReadFileEnd(logPath, 65536) : std::nullopt;
    const bool completed = logEnd && LogEndsWithCountOf(*logEnd, *line);
    if (!completed) {
        sound_.Beep();
        messages_.Information(CrashNotice);
    }
    // The marker goes only after its line is safely in the log.
    bool ok = line && (completed || AppendToFile(logPath, *line + LineEnd));
    for (const fs::path& variant : AllExtensionCaseVariants(marker))
        ok = ok && RemoveFile(variant);
    if (!ok) {
        logEnabled_ = false;
        messages_.Error(UpdateError);
    }
}

void TConnectionLog::WriteCrashMarker(const TEntryTail& tail) {
    if (!logEnabled_)
        return;
    const std::string line = Utf8ToCp1252(FormatEntryTail(tail)) + LineEnd;
    if (!ReplaceFile(MarkerPathFor(LogPath()), line))
        WriteFailed();
}

void TConnectionLog::WriteEntryHead(TDateTime startTime) {
    if (!logEnabled_)
        return;
    // Behind an entry that a crash left open without a usable marker the head would glue
    // onto it, and neither line could be read.
    if (!AppendOnLineOfItsOwn(LogPath(), Utf8ToCp1252(FormatEntryHead(startTime))))
        WriteFailed();
}

void TConnectionLog::WriteEntryTail(const TEntryTail& tail) {
    if (!logEnabled_)
        return;
    // The entry's head went to the file in effect now; the prompt below runs a nested
    // event loop, so the file is fixed before it opens.
    const fs::path logPath = LogPath();
    TEntryTail completed = tail;
    if (tail.manualCount && requestName_ && requestName_())
        completed.connectionName =
            namePrompt_.AskConnectionName(tail.connectionName).value_or(std::string());
    const std::string tailText = Utf8ToCp1252(FormatEntryTail(completed));
    // The marker first gets this very tail: a crash between the append and the removal below
    // then leaves a marker that the repair finds at the end of the log, and only that.
    const bool markerWritten = ReplaceFile(MarkerPathFor(logPath), tailText + LineEnd);
    if (!AppendToFile(logPath, tailText + LineEnd)) {
        WriteFailed();
        return;
    }
    // A marker left behind would add this tail a second time at the next start.
    bool removed = true;
    for (const fs::path& variant : AllExtensionCaseVariants(MarkerPathFor(logPath)))
        removed = RemoveFile(variant) && removed;
    if (!removed || !markerWritten)
        WriteFailed();
}

void TConnectionLog::WriteFailed() {
    logEnabled_ = false;
    messages_.Error(WriteError);
}

void TConnectionLog::LogFileItemClick(const std::string& baseName) {
    logFileName_ = LogFilePathFor(baseName);
    OpenLogFile();
}

bool TConnectionLog::NewLogFile(const std::string& name) {
    const std::optional<std::string> fileName = NewLogFileName(name);
    if (!fileName)
        return false;
    logFileName_ = (programFolder_ / *fileName).string();
    OpenLogFile();
    return true;
}

std::optional<std::string> NewLogFileName(const std::string& typed) {
    // The dialog filters typed keys, not pasted text: a path must not lead out of the
    // program folder.
    fs::path name = fs::path(typed).filename();
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    name.replace_extension(".LOG");
    return name.string();
}

bool NewFileNameKeyAccepted(char32_t key) {
    return key == U'\b' || (key >= U'0' && key <= U'9') || (key >= U'A' && key <= U'Z') ||
           (key >= U'a' && key <= U'z');
}

} // namespace kostolux
