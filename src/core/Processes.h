// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Starting the programs that go with a connection, and ending them again. The logic hands
// over what the profile says; the platform decides how a program or a document is opened.

#include <memory>
#include <string>

namespace kostolux {

struct TProcessRequest final {
    std::string fileName;         // a program or a document, full path
    std::string parameters;       // command-line text as the profile holds it
    std::string workingDirectory; // the program's own folder
    int showCommand = 1;          // 1 normal, 2 minimised, 3 maximised
    // The process will be terminated at the connection's end: it must be kept hold of.
    bool keepProcess = false;
};

class IStartedProcess {
public:
    virtual ~IStartedProcess() = default;
    // Ends the process at once. False when it has already ended: nothing is signalled then,
    // so a process that has taken over its number is never hit.
    virtual bool Terminate() = 0;
};

class IProcessStarter {
public:
    virtual ~IProcessStarter() = default;
    // Never waits for the program. No process when nothing could be started, when the start
    // was not asked to keep it, or when a document went to a handler already running.
    virtual std::unique_ptr<IStartedProcess> Start(const TProcessRequest& request) = 0;
};

} // namespace kostolux
