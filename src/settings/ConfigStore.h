// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The INI file of the program's settings and billing-period counters. The settings live in
// the controls during a run; Load copies the file into them, Save copies them into the
// file (each reads the file once; a save writes it once).

#include "core/ChargeCounter.h"
#include "core/CounterPorts.h"
#include "core/DateTime.h"
#include "core/Dialogs.h"
#include "settings/CommandLine.h"
#include "settings/Controls.h"
#include "settings/IniFile.h"
#include "settings/ProgramFolder.h"

#include <functional>
#include <string>
#include <vector>

namespace kostolux {

inline constexpr const char* IniReadErrorText = "Fehler beim Lesen der Inidatei!";
inline constexpr const char* IniWriteErrorText = "Fehler beim Schreiben der Inidatei!";
inline constexpr int IniFileVersion = 752;

class TConfigStore final {
public:
    TConfigStore(IControlStore& controls, TChargeCounter& counter, IConnectionLog& log,
                 IMessages& messages, const IClock& clock, TProgramPaths paths);

    // Once, before anything is read; `args` without the program name. Sets the log's file.
    void ParseCommandLine(const std::vector<std::string>& args);

    // full: at start-up, also window position, menu items, counters, "Datum" and "LogFile";
    // otherwise only what the options dialog holds (its Cancel). False after "Fehler beim
    // Lesen der Inidatei!" has been shown: the caller ends the program without saving.
    bool Load(bool full);
    // False after "Fehler beim Schreiben der Inidatei!" has been shown (once): the file could
    // not be written and is left as it was, or a key was refused and the keys behind it are
    // not written.
    bool Save();

    // The per-entry profile sections, read at the end of every load and rewritten before
    // "DarstArt" at every save (false from `save`: a write failed).
    void SetProfileHooks(std::function<void(TIniFile&)> load, std::function<bool(TIniFile&)> save);

    const TProgramPaths& Paths() const { return paths_; }
    const std::string& IniFileName() const { return arguments_.iniFileName; }
    // The name history stays in the program's own INI file whatever "/I:" says.
    std::string HistoryIniFileName() const { return paths_.programPath.string() + ".INI"; }
    const std::string& StartEntryName() const { return arguments_.startEntryName; }
    bool LogFileFromCommandLine() const { return arguments_.logFileFromCommandLine; }
    // The whole number of EdtCPEinheiten as of the last load or save.
    int CityPlusAllowance() const { return cityPlusAllowance_; }
    // "Datum" of the full load: the start date of the previous run; the zero date until a
    // full load found a date.
    TDate CityPlusDate() const { return cityPlusDate_; }

private:
    void LoadStartUpOnly(const TIniFile& ini);
    void LoadZone(const std::string& code);
    bool LoadDialog(TIniFile& ini);

    IControlStore& controls_;
    TChargeCounter& counter_;
    IConnectionLog& log_;
    IMessages& messages_;
    const IClock& clock_;
    TProgramPaths paths_;
    TStartupArguments arguments_;
    int cityPlusAllowance_ = 0;
    TDate cityPlusDate_{};
    std::function<void(TIniFile&)> loadProfiles_;
    std::function<bool(TIniFile&)> saveProfiles_;
};

} // namespace kostolux
