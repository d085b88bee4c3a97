// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Processes.h"
#include "dialup/Profiles.h"

#include <memory>
#include <string>
#include <vector>

namespace kostolux {

// The folder a program is started in: everything up to and including the last "/".
std::string ProgramFolder(const std::string& fileName);

// Starts the programs of a connection's profile and ends the marked ones at its end.
class TProgramLauncher final {
public:
    struct TStartedProgram {
        std::unique_ptr<IStartedProcess> process; // none when nothing is kept
        std::string CloseAtEnd;                   // copied from the profile at the start
    };

    TProgramLauncher(const IProfileDirectory& profiles, IProcessStarter& starter)
        : profiles_(profiles), starter_(starter) {}

    // The programs of the entry's profile whose start moment is moment ("0" or "1"), in list
    // order. An entry without profile starts nothing.
    void StartPrograms(const std::string& entryName, int moment);
    // Terminates the programs marked for closing and forgets all started ones.
    void CloseStartedPrograms();

    const std::vector<TStartedProgram>& StartedPrograms() const { return started_; }

private:
    const IProfileDirectory& profiles_;
    IProcessStarter& starter_;
    std::vector<TStartedProgram> started_;
};

} // namespace kostolux
