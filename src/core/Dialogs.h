// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace kostolux {

// Message boxes with the program's fixed German texts. "\r" in a text is a line break.
class IMessages {
public:
    virtual ~IMessages() = default;
    virtual void Error(const std::string& text) = 0;       // error symbol, OK
    virtual void Information(const std::string& text) = 0; // information symbol, OK
    virtual bool Confirm(const std::string& text) = 0;     // Yes and No; true for Yes
};

} // namespace kostolux
