// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

namespace kostolux {

class IShell {
public:
    virtual ~IShell() = default;
    // Opens a document, a web or mail link with the desktop's default handler, or starts a
    // program file; false when that could not be started.
    virtual bool Open(const std::string& target) = 0;
};

std::unique_ptr<IShell> CreateDesktopShell();

} // namespace kostolux
