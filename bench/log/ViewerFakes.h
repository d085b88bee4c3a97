// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the log viewer's benchmarks give it in place of the display's boxes, menu and prompt.

#include "core/Dialogs.h"
#include "log/LogFileMenu.h"
#include "log/NamePrompt.h"

#include <optional>
#include <string>
#include <vector>

namespace kostolux::bench {

class TQuietMessages final : public IMessages {
public:
    void Error(const std::string&) override {}
    void Information(const std::string&) override {}
    bool Confirm(const std::string&) override { return false; }
};

class TNoLogFileMenu final : public ILogFileMenu {
public:
    void SetLogFileItems(const std::vector<std::string>&, int) override {}
    void SetProfileLogChoices(const std::vector<std::string>&) override {}
};

class TNoNamePrompt final : public INamePrompt {
public:
    std::optional<std::string> AskConnectionName(const std::string&) override {
        return std::nullopt;
    }
};

} // namespace kostolux::bench
