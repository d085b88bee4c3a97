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

// Only a real program is started: files on FAT media or unpacked archives often carry the
// execute bit without being one, and those are documents for their handler. True for an
// executable file that begins with "#!" or is an ELF binary.
bool IsProgramFile(const std::string& fileName);

} // namespace kostolux
