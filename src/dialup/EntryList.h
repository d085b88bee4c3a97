// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The dial-up entries listed at start-up, each with its connection profile, and their
// sections of the INI file.
//
// An entry's section is named like the entry. An entry has no section of its own, keeps the
// defaults and is never written when that name
// - is one of the program's own sections ("Fenster", "Konfiguration", "CityPlus",
//   "TOnline", "History"): sharing it would read settings as a profile, and the erase
//   before writing would wipe them;
// - was taken by an earlier entry (the names differ in case or surrounding blanks only):
//   both would share one section;
// - cannot be a section name (empty, or holding a line break).

#include "core/CounterPorts.h"
#include "dialup/ConnectionProfile.h"
#include "dialup/Passwords.h"
#include "dialup/Profiles.h"
#include "settings/IniFile.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kostolux {

// Names of entries and log files compared without regard to case, as the INI file compares
// its section names (Greek and Cyrillic letters included).
bool SameNameNoCase(std::string_view a, std::string_view b);

// The text to write so that the file's reader gives back exactly value: one pair of quotes
// around it where the reader would take off blanks or quotes.
std::string IniStorableValue(std::string_view value);

// The rule set of an entry, in its section beside the positional keys.
inline constexpr const char* ProfileRuleSetKey = "Regelsatz";

class TEntryList final : public IProfileDirectory, public IProfileLookup {
public:
    explicit TEntryList(TPasswordProtection& passwords) : passwords_(passwords) {}

    // Once at start-up, in the service's order; every entry gets the default profile.
    void SetEntries(const std::vector<std::string>& names);

    int Count() const override { return static_cast<int>(entries_.size()); }
    std::string EntryName(int index) const override { return At(index).name; }
    int FindProfile(const std::string& entryName) const override;
    std::string UserId(int index) const override { return At(index).profile.Field(pfUserId); }
    std::string RevealPassword(int index) const override;
    std::vector<TProgramEntry> Programs(int index) const override;

    // Zone index and lead time that are no whole numbers in their range count as 0, an
    // empty log file as "(Kontextmenü)".
    std::optional<TProfileFacts> FindProfileFacts(const std::string& entryName) const override;
    // The rule set an entry's counts go by ("Regelsatz" of its section); empty for none.
    std::string RuleSetFileOf(const std::string& entryName) const;

    TConnectionProfile& Profile(int index) { return At(index).profile; }
    const TConnectionProfile& Profile(int index) const { return At(index).profile; }
    // The section holding the entry's profile; nullopt when the entry has none (see above).
    std::optional<std::string> SectionName(int index) const;

    // Every profile read anew; entries without a section of their own get the defaults.
    void LoadProfiles(const TIniFile& ini);
    // Per entry its section erased and every line written as key; false at the first
    // failed write (the rest is not written). Passwords of the older scrambled form are
    // written protected when the keyring allows it.
    bool SaveProfiles(TIniFile& ini);

private:
    struct TEntry final {
        std::string name;
        TConnectionProfile profile;
    };

    const TEntry& At(int index) const { return entries_.at(static_cast<std::size_t>(index)); }
    TEntry& At(int index) { return entries_.at(static_cast<std::size_t>(index)); }

    TPasswordProtection& passwords_;
    std::vector<TEntry> entries_;
};

} // namespace kostolux
