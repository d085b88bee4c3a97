// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/NameHistory.h"

#include "log/LogEntry.h"
#include "settings/IniFile.h"
#include "settings/Utf8Text.h"

#include <algorithm>

namespace kostolux {

namespace {

constexpr const char* Section = "History";

} // namespace

std::vector<std::string> WithNameOnTop(std::vector<std::string> names, const std::string& name) {
    const std::string wanted = Utf8FoldCase(name);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::string& n) { return Utf8FoldCase(n) == wanted; }),
                names.end());
    names.insert(names.begin(), name);
    if (names.size() > TNameHistory::MaxNames)
        names.resize(TNameHistory::MaxNames);
    return names;
}

std::vector<std::string> TNameHistory::Read() const {
    std::vector<std::string> names;
    for (const auto& [key, value] : TIniFile(iniFile_).ReadSectionValues(Section))
        names.push_back(value);
    return names;
}

bool TNameHistory::Remember(const std::string& name) const {
    // One read and one write of the file for the whole list.
    TIniFile ini(iniFile_, TIniFile::TAccess::Once);
    std::vector<std::string> names;
    for (const auto& [key, value] : ini.ReadSectionValues(Section))
        names.push_back(value);
    // Stored as the log line shows it, so that the history offers what the log holds.
    names = WithNameOnTop(std::move(names), WithoutControlCharacters(name));
    if (!ini.EraseSection(Section))
        return false;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!ini.WriteString(Section, std::to_string(i), names[i]))
            return false;
    return ini.Commit();
}

} // namespace kostolux
