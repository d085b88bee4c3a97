// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/CounterPorts.h"
#include "core/Dialogs.h"
#include "log/LogFileMenu.h"
#include "log/NamePrompt.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kostolux {

// The log file in effect, the log files of the program folder and the writing of entries:
// the head when a count starts, the crash marker at every unit boundary, the tail when it
// ends, and the completion of an entry that a crash left open.
class TConnectionLog final : public IConnectionLog {
public:
    // requestName reads ChkRequestName: ask for a name when a manual count ends.
    TConnectionLog(std::filesystem::path programFolder, IMessages& messages, ISound& sound,
                   ILogFileMenu& menu, INamePrompt& namePrompt, std::function<bool()> requestName);

    bool LogEnabled() const override { return logEnabled_; }
    // A failed deletion in the log viewer ends logging for the run as well.
    void DisableLogging() { logEnabled_ = false; }

    std::string LogFileName() const override { return logFileName_; }
    void SetLogFileName(const std::string& path) override { logFileName_ = path; }
    std::string LogFilePathFor(const std::string& baseName) const override;
    const std::filesystem::path& ProgramFolder() const { return programFolder_; }
    // Base names found by the last OpenLogFile, sorted without regard to case.
    const std::vector<std::string>& LogFileList() const { return logFileList_; }

    void OpenLogFile() override;
    void WriteCrashMarker(const TEntryTail& tail) override;
    void WriteEntryHead(TDateTime startTime) override;
    void WriteEntryTail(const TEntryTail& tail) override;

    // A log file item of the submenu was clicked.
    void LogFileItemClick(const std::string& baseName);
    // The new log file dialog closed with OK and this name; false when it gives no file
    // name, and nothing changes then.
    bool NewLogFile(const std::string& name);

private:
    std::filesystem::path LogPath() const;
    std::filesystem::path MarkerPathFor(const std::filesystem::path& logPath) const;
    bool EnsureLogFileExists();
    void RebuildLogFileList();
    void ApplyCrashMarker();
    bool AppendLine(const std::filesystem::path& logPath, const std::string& line);
    void WriteFailed();

    std::filesystem::path programFolder_;
    IMessages& messages_;
    ISound& sound_;
    ILogFileMenu& menu_;
    INamePrompt& namePrompt_;
    std::function<bool()> requestName_;

    std::string logFileName_;
    std::vector<std::string> logFileList_;
    bool logEnabled_ = true;
};

// The file name a name typed into the new log file dialog gives: its last path component
// with the extension, if any, replaced by ".LOG"; nullopt when nothing usable is left.
std::optional<std::string> NewLogFileName(const std::string& typed);

// EdtNameKeyPress: backspace, the digits and the letters A-Z, a-z only.
bool NewFileNameKeyAccepted(char32_t key);

} // namespace kostolux
