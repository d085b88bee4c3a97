// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace kostolux {

// The modal question for the name of a manual connection.
class INamePrompt {
public:
    virtual ~INamePrompt() = default;
    // The text of the field when closed with OK, nullopt when closed any other way.
    virtual std::optional<std::string> AskConnectionName(const std::string& initial) = 0;
};

} // namespace kostolux
