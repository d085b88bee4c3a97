// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RuleSetChoice.h"

#include <algorithm>
#include <system_error>

namespace kostolux {

// Picks the rule set that prices a count and lists the files there are to pick from.
// RuleSetForCount asks the entry callback first unless the count is manual, then takes the menu's
// file. Load resolves the name against the folder and reads the file anew each time, so each call
// hands out its own const object. A null result leaves the built-in tariff to count, with an error
// message beforehand if a file failed to load.
TRuleSetChoice::TRuleSetChoice(TEntryRuleSet entryRuleSet, IMessages& messages,
                               std::filesystem::path ruleSetFolder)
    : entryRuleSet_(std::move(entryRuleSet)), messages_(messages),
      folder_(std::move(ruleSetFolder)) {}

std::filesystem::path TRuleSetChoice::Resolve(const std::string& file) const {
    const std::filesystem::path path(file);
    return path.is_absolute() ? path : folder_ / path;
}

std::shared_ptr<const TRuleSet> TRuleSetChoice::Load(const std::string& file) const {
    TRuleSetFile loaded = LoadRuleSetFile(Resolve(file).string());
    if (!loaded.ruleSet) {
        messages_.Error(loaded.error + "\rGezählt wird nach dem eingebauten Tarif.");
        return nullptr;
    }
    return std::make_shared<const TRuleSet>(std::move(*loaded.ruleSet));
}

std::shared_ptr<const TRuleSet> TRuleSetChoice::RuleSetForCount(const std::string& connectionName,
                                                                bool manualCount) const {
    // As with the zone, an entry's own choice counts only for the counts the monitor starts.
    if (!manualCount && entryRuleSet_) {
        // An entry's file that fails to load ends in null here; the menu's choice is not tried as
        // a second source.
        if (const std::string own = entryRuleSet_(connectionName); !own.empty())
            return Load(own);
    }
    if (menuRuleSet_.empty())
        return nullptr;
    return Load(menuRuleSet_);
}

std::vector<std::string> RuleSetFilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Keeps substr below in range and drops a file named just ".rst".
        if (name.size() <= 4)
            continue;
        std::string ext = name.substr(name.size() - 4);
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // A separate code, so that an entry whose type cannot be read is skipped without ending
        // the loop.
        std::error_code typeEc;
        if (ext == ".rst" && it->is_regular_file(typeEc))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kostolux
