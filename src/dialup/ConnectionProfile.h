// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The profile of one dial-up entry, held as the positional list of strings that the INI
// file stores under the keys "0", "1", ...: five fixed fields, then five strings per
// program. Texts are UTF-8 here; the file's Windows-1252 is converted when it is read or
// written.

#include "core/CounterPorts.h"
#include "dialup/Profiles.h"

#include <string>
#include <string_view>
#include <vector>

namespace kostolux {

enum TProfileField : int {
    pfUserId = 0,
    pfPassword = 1,  // the stored form, see Passwords.h
    pfZoneIndex = 2, // "0" to "13", the position in the zone choice
    pfLeadTime = 3,  // seconds, "0" to "99"
    pfLogFile = 4,   // "(Kontextmenü)" or a log file's base name
};

// A program's fields, counted from its first position 5 + 5k.
enum TProgramField : int {
    prFileName = 0,
    prStartMoment = 1,
    prWindowMode = 2,
    prCloseAtEnd = 3,
    prParameters = 4,
};

inline constexpr int ProfileFixedFields = 5;
inline constexpr int ProgramFieldCount = 5;
// Read in place of a missing program key, and it ends the program list when stored too.
inline constexpr std::string_view ProfileListEnd = "~";

constexpr int ProgramPosition(int program, TProgramField field) {
    return ProfileFixedFields + ProgramFieldCount * program + field;
}

// The default of each fixed field, also what an entry without a section gets.
std::string ProfileFieldDefault(TProfileField field);

class TConnectionProfile final {
public:
    // The defaults, no programs.
    TConnectionProfile();
    // Lines as read from a file: missing fixed fields take their defaults, a program left
    // incomplete (its list ended inside it) is dropped, for it could be neither started
    // nor shown.
    static TConnectionProfile FromLines(std::vector<std::string> lines);

    // Position n is stored under key n.
    const std::vector<std::string>& Lines() const { return lines_; }

    const std::string& Field(TProfileField field) const { return lines_[field]; }
    void SetField(TProfileField field, std::string value);

    int ProgramCount() const;
    TProgramEntry Program(int index) const;
    const std::string& ProgramField(int index, TProgramField field) const;
    // Index must be valid. A parameter text of exactly "~" is held as "\"~\"": the same
    // single argument for the program, but not the list's end when read back.
    void SetProgramField(int index, TProgramField field, std::string value);
    void AddProgram(const TProgramEntry& program);
    // Nothing happens for an index that is no program.
    void RemoveProgram(int index);

    // The rule set that prices this entry's counts (key "Regelsatz" of the section, beside
    // the positional keys); empty: the zone decides.
    const std::string& RuleSetFile() const { return ruleSetFile_; }
    void SetRuleSetFile(std::string path) { ruleSetFile_ = std::move(path); }

private:
    std::vector<std::string> lines_;
    std::string ruleSetFile_;
};

} // namespace kostolux
