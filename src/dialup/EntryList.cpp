// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/EntryList.h"

#include "core/Numbers.h"
#include "settings/Utf8Text.h"

#include <array>

namespace kostolux {

namespace {

// Keeps the dial-up entries with their profiles in memory and moves the profiles to and from the
// INI file. SetEntries comes first, since loading and saving walk the list it builds, and calling
// it again drops the loaded profiles. Lookups by name go through FindProfile, while the methods
// taking an index rely on At, which throws for -1 or any other index outside the list.
// LoadProfiles and SaveProfiles both ask SectionName, so they agree on which entries have a
// section.
constexpr std::array<std::string_view, 5> OwnSections = {"Fenster", "Konfiguration", "CityPlus",
                                                         "TOnline", "History"};

bool UsableSectionName(std::string_view name) {
    const std::string_view trimmed = TrimIniBlanks(name);
    if (trimmed.empty() || trimmed.find_first_of("\r\n") != std::string_view::npos)
        return false;
    for (std::string_view own : OwnSections)
        if (IniNamesEqual(trimmed, own))
            return false;
    return true;
}

// Both limits are inclusive. Text that is no number and a number out of range give the same
// nullopt, so the caller chooses the fallback.
std::optional<int> NumberIn(const std::string& text, int lowest, int highest) {
    const auto value = ParseWholeNumber(text);
    if (!value || *value < lowest || *value > highest)
        return std::nullopt;
    return value;
}

} // namespace

bool SameNameNoCase(std::string_view a, std::string_view b) {
    return a == b || Utf8FoldCase(a) == Utf8FoldCase(b);
}

std::string IniStorableValue(std::string_view value) {
    // Quotes are added only when the reader would change the bare value, so ordinary text stays
    // unquoted in the file.
    if (IniValueAsRead(value) == value)
        return std::string(value);
    return "\"" + std::string(value) + "\"";
}

void TEntryList::SetEntries(const std::vector<std::string>& names) {
    entries_.clear();
    for (const std::string& name : names)
        entries_.push_back({name, TConnectionProfile()});
}

int TEntryList::FindProfile(const std::string& entryName) const {
    // With names equal but for case, the first in the list wins.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (SameNameNoCase(entries_[i].name, entryName))
            return static_cast<int>(i);
    return -1;
}

std::string TEntryList::RevealPassword(int index) const {
    return passwords_.RevealPassword(At(index).profile.Field(pfPassword));
}

std::vector<TProgramEntry> TEntryList::Programs(int index) const {
    const TConnectionProfile& profile = At(index).profile;
    std::vector<TProgramEntry> programs;
    for (int k = 0; k < profile.ProgramCount(); ++k)
        programs.push_back(profile.Program(k));
    return programs;
}

std::optional<TProfileFacts> TEntryList::FindProfileFacts(const std::string& entryName) const {
    const int index = FindProfile(entryName);
    if (index < 0)
        return std::nullopt;
    const TConnectionProfile& profile = At(index).profile;
    TProfileFacts facts;
    // Out-of-range values are not clamped: a zone index of "14" becomes 0, not 13, and a lead time
    // of "100" becomes 0, not 99.
    facts.zoneIndex = NumberIn(profile.Field(pfZoneIndex), 0, 13).value_or(0);
    facts.leadSeconds = NumberIn(profile.Field(pfLeadTime), 0, 99).value_or(0);
    // An empty base name names no file: the popup menu's file is used.
    if (!profile.Field(pfLogFile).empty())
        facts.logFile = profile.Field(pfLogFile);
    return facts;
}

std::string TEntryList::RuleSetFileOf(const std::string& entryName) const {
    const int index = FindProfile(entryName);
    return index < 0 ? std::string() : At(index).profile.RuleSetFile();
}

std::optional<std::string> TEntryList::SectionName(int index) const {
    const std::string& section = At(index).name;
    if (!UsableSectionName(section))
        return std::nullopt;
    // Only earlier entries are compared, so the first of several equal names keeps the section and
    // the later ones get none.
    for (int earlier = 0; earlier < index; ++earlier)
        if (IniNamesEqual(At(earlier).name, section))
            return std::nullopt;
    return section;
}

void TEntryList::LoadProfiles(const TIniFile& ini) {
    for (int index = 0; index < Count(); ++index) {
        TConnectionProfile& profile = At(index).profile;
        const auto section = SectionName(index);
        if (!section) {
            profile = TConnectionProfile();
            continue;
        }
        std::vector<std::string> lines;
        // The keys are "0", "1", "2" and so on. A missing fixed field takes its default, and the
        // first missing key after the fixed ones reads as the end mark, which ends the loop.
        for (int n = 0;; ++n) {
            const std::string fallback = n < ProfileFixedFields
                                             ? ProfileFieldDefault(static_cast<TProfileField>(n))
                                             : std::string(ProfileListEnd);
            std::string value = ini.ReadString(*section, std::to_string(n), fallback);
            if (n >= ProfileFixedFields && value == ProfileListEnd)
                break;
            lines.push_back(std::move(value));
        }
        profile = TConnectionProfile::FromLines(std::move(lines));
        profile.SetRuleSetFile(ini.ReadString(*section, ProfileRuleSetKey, ""));
    }
}

bool TEntryList::SaveProfiles(TIniFile& ini) {
    for (int index = 0; index < Count(); ++index) {
        const auto section = SectionName(index);
        if (!section)
            continue;
        TConnectionProfile& profile = At(index).profile;
        // The result also goes back into the profile in memory, so a password protected once is
        // passed through unchanged at the next save.
        profile.SetField(pfPassword, passwords_.StoredForSaving(profile.Field(pfPassword)));
        // Without the erase, a list that has become shorter would leave its old higher keys
        // behind, and the next load would read them as further lines. It also removes an old rule
        // set key, which is written again below only when one is set.
        if (!ini.EraseSection(*section))
            return false;
        const std::vector<std::string>& lines = profile.Lines();
        for (std::size_t n = 0; n < lines.size(); ++n)
            if (!ini.WriteString(*section, std::to_string(n), IniStorableValue(lines[n])))
                return false;
        if (!profile.RuleSetFile().empty() &&
            !ini.WriteString(*section, ProfileRuleSetKey, IniStorableValue(profile.RuleSetFile())))
            return false;
    }
    return true;
}

} // namespace kostolux
