// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/ProgramFolder.h"

#include <string>
#include <string_view>
#include <vector>

namespace kostolux {

// Paths are UTF-8.
struct TStartupArguments final {
    std::string logFileName;
    std::string iniFileName;
    std::string startEntryName;
    bool logFileFromCommandLine = false;
};

// The file name with its extension replaced by `extension` (".LOG"), or with it added when
// the name has none. Only a dot inside the last path component that is not its first
// character starts an extension, so "sub.d/x" and ".x" get ".LOG" added.
std::string WithExtension(std::string_view fileName, std::string_view extension);

// `args` without the program name. "/L:" (log file), "/I:" (INI file) and "/V:" (dial-up
// entry to dial after start-up), the prefix compared without regard to case; anything else
// is ignored, and of repeated options the last one counts.
//
// A file value is always put behind the program's folder, even when it names a folder of
// its own ("/L:sub/x" gives <folder>/sub/x.LOG, "/L:/x" <folder>/x.LOG). A value with a ".."
// component is refused (the argument is ignored): whatever starts the program must not make it
// write its log or INI file outside its folder.
TStartupArguments ParseCommandLine(const TProgramPaths& paths,
                                   const std::vector<std::string>& args);

} // namespace kostolux
