// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which rule set prices a count: the dial-up entry's own, else the one chosen in the zone
// menu. A file that cannot be read is reported, and the built-in tariff counts.

#include "core/CounterPorts.h"
#include "core/Dialogs.h"
#include "core/RuleSet.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kostolux {

// The folder of the user's rule sets beside the program's other files.
inline constexpr const char* RuleSetFolderName = "Regelsätze";

class TRuleSetChoice final : public IRuleSetChoice {
public:
    // entryRuleSet: the rule-set file of a dial-up entry's profile, empty for none.
    using TEntryRuleSet = std::function<std::string(const std::string& entryName)>;
    TRuleSetChoice(TEntryRuleSet entryRuleSet, IMessages& messages,
                   std::filesystem::path ruleSetFolder);

    std::shared_ptr<const TRuleSet> RuleSetForCount(const std::string& connectionName,
                                                    bool manualCount) const override;

    // The file chosen in the zone menu; empty: the menu's built-in zone.
    const std::string& MenuRuleSet() const { return menuRuleSet_; }
    void SetMenuRuleSet(std::string file) { menuRuleSet_ = std::move(file); }

    const std::filesystem::path& Folder() const { return folder_; }
    // A bare or relative name is taken from the rule-set folder.
    std::filesystem::path Resolve(const std::string& file) const;

private:
    std::shared_ptr<const TRuleSet> Load(const std::string& file) const;

    TEntryRuleSet entryRuleSet_;
    IMessages& messages_;
    std::filesystem::path folder_;
    std::string menuRuleSet_;
};

// The names of the rule sets (".rst", any case) in a folder, sorted; none when it is missing.
std::vector<std::string> RuleSetFilesIn(const std::filesystem::path& folder);

} // namespace kostolux
