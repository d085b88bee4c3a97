// SPDX-License-Identifier: GPL-3.0-or-later
#include "NameHistory.h"

#include "Cp1252.h"
#include "IniFile.h"

#include <algorithm>

namespace kostolux {

namespace {

constexpr const char* Section = "History";

} // namespace

std::vector<std::string> WithNameOnTop(std::vector<std::string> names, const std::string& name) {
    const std::string wanted = Utf8ToCp1252(name);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::string& n) {
                                   return Cp1252EqualsNoCase(Utf8ToCp1252(n), wanted);
                               }),
                names.end());
    names.insert(names.begin(), name);
    if (names.size() > TNameHistory::MaxNames)
        names.resize(TNameHistory::MaxNames);
    return names;
}

std::vector<std::string> TNameHistory::Read() const {
    std::vector<std::string> names;
    for (const auto& [key, value] : TIniFile(iniFile_).ReadSectionValues(Section))
        names.push_back(Cp1252ToUtf8(value));
    return names;
}

bool TNameHistory::Remember(const std::string& name) const {
    const std::vector<std::string> names = WithNameOnTop(Read(), name);
    TIniFile ini(iniFile_);
    if (!ini.EraseSection(Section))
        return false;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!ini.WriteString(Section, std::to_string(i), Utf8ToCp1252(names[i])))
            return false;
    return true;
}

} // namespace kostolux
