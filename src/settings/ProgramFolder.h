// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the program keeps its INI file, log files and crash markers.

#include <filesystem>
#include <string>

namespace kostolux {

// The installed program's name: its folder under the data home and its help documents.
inline constexpr const char* ProgramStem = "kostolux";

struct TProgramPaths final {
    std::filesystem::path folder;
    // folder / the program's name: the INI file is this + ".INI", the log file this + ".LOG".
    std::filesystem::path programPath;
};

TProgramPaths ProgramPathsIn(const std::filesystem::path& folder,
                             const std::string& stem = ProgramStem);

// The executable's file name without its extension (a dot that is not its first character
// starts one): a copy named "kxpro" keeps kxpro.INI and kxpro.LOG. "kostolux" for an empty
// name.
std::string ProgramStemOf(const std::filesystem::path& executablePath);

// The files are named after the executable (ProgramStemOf), in the executable's folder when
// we may create files in it (the same test as access(W_OK), so root counts every folder
// writable that is not on a read-only mount) and it is not the bin folder of an
// installation (<bin>/../share/kostolux/doc exists). Otherwise $XDG_DATA_HOME/kostolux,
// or ~/.local/share/kostolux when XDG_DATA_HOME is unset or relative; that folder is created (mode
// 0700) when missing, and keeps the installed program's name whatever the copy is called. Empty
// strings stand for unset variables. Without any usable base the executable's folder is kept:
// saving then reports its error as for any unwritable file.
TProgramPaths ResolveProgramFolder(const std::filesystem::path& executablePath,
                                   const std::string& xdgDataHome, const std::string& home);

// The same with the process's XDG_DATA_HOME and HOME (the password database's home when
// HOME is unset).
TProgramPaths ResolveProgramFolder(const std::filesystem::path& executablePath);

} // namespace kostolux
