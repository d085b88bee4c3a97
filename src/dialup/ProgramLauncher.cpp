// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/ProgramLauncher.h"

#include "core/Numbers.h"

namespace kostolux {

// Starts the programs of an entry's profile and records each one until the connection ends. Every
// StartPrograms call appends to started_, so programs started at dialling and after login share
// the list that CloseStartedPrograms works through and empties.
std::string ProgramFolder(const std::string& fileName) {
    const auto slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

void TProgramLauncher::StartPrograms(const std::string& entryName, int moment) {
    const int index = profiles_.FindProfile(entryName);
    if (index < 0)
        return;
    const std::string wanted = std::to_string(moment);
    for (const TProgramEntry& program : profiles_.Programs(index)) {
        if (program.StartMoment != wanted)
            continue;
        TProcessRequest request;
        request.fileName = program.FileName;
        request.parameters = program.Parameters;
        request.workingDirectory = ProgramFolder(program.FileName);
        // Window modes "0", "1" and "2" become 1, 2 and 3; text that is no number gives 1.
        request.showCommand = ParseWholeNumber(program.WindowMode).value_or(0) + 1;
        request.keepProcess = program.CloseAtEnd == "1";
        started_.push_back({starter_.Start(request), program.CloseAtEnd});
    }
}

void TProgramLauncher::CloseStartedPrograms() {
    for (TStartedProgram& program : started_) {
        if (program.CloseAtEnd == "1" && program.process)
            program.process->Terminate();
    }
    // Emptying the list keeps a later call from terminating the same programs again.
    started_.clear();
}

} // namespace kostolux
