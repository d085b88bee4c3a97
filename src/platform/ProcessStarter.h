// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Processes.h"
#include "platform/Shell.h"

#include <memory>
#include <string>
#include <vector>

namespace kostolux {

// Programs are started directly, never through a shell, in a session of their own and in
// the folder given; documents go to the desktop's default handler. A program that is to be
// ended later is held by a process file descriptor, so ending it can never hit another
// process that has taken over its number. The window mode is not passed on: the desktop
// places and sizes new windows itself.
std::unique_ptr<IProcessStarter> CreateProcessStarter(IShell& shell);

// The parameter text split into arguments as a shell splits words (quotes group, no
// expansion).
std::vector<std::string> SplitParameters(const std::string& text);

} // namespace kostolux
