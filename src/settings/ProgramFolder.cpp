// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ProgramFolder.h"

#include "core/UserHome.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kostolux {

namespace {

namespace fs = std::filesystem;

bool CanCreateFilesIn(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return false;
    // Effective ids, so that a set-uid start is judged by what it may really do.
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// An installation (a package, cmake --install): the help lies in <prefix>/share. Its bin
// folder belongs to the package manager even where we may write into it (root, the group
// of /usr/local), and files left there would outlive the program's removal.
bool IsInstalledLayout(const fs::path& exeFolder) {
    std::error_code ec;
    return exeFolder.filename() == "bin" &&
           fs::is_directory(exeFolder.parent_path() / "share" / ProgramStem / "doc", ec);
}

// Creates the missing folders of the path one by one with mode 0700, as the XDG base
// directory rules ask for.
bool CreatePrivateFolders(const fs::path& folder) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = folder; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return fs::is_directory(folder, ec);
}

fs::path DataHome(const std::string& xdgDataHome, const std::string& home) {
    if (!xdgDataHome.empty() && fs::path(xdgDataHome).is_absolute())
        return fs::path(xdgDataHome);
    if (!home.empty() && fs::path(home).is_absolute())
        return fs::path(home) / ".local" / "share";
    return {};
}

} // namespace

TProgramPaths ProgramPathsIn(const fs::path& folder, const std::string& stem) {
    return TProgramPaths{folder, folder / stem};
}

std::string ProgramStemOf(const fs::path& executablePath) {
    std::string name = executablePath.filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name.empty() ? std::string(ProgramStem) : name;
}

TProgramPaths ResolveProgramFolder(const fs::path& executablePath, const std::string& xdgDataHome,
                                   const std::string& home) {
    std::error_code ec;
    fs::path exe = fs::absolute(executablePath, ec);
    if (ec)
        exe = executablePath;
    const fs::path exeFolder = exe.lexically_normal().parent_path();
    const std::string stem = ProgramStemOf(exe);
    if (!IsInstalledLayout(exeFolder) && CanCreateFilesIn(exeFolder))
        return ProgramPathsIn(exeFolder, stem);

    const fs::path base = DataHome(xdgDataHome, home);
    if (base.empty())
        return ProgramPathsIn(exeFolder, stem);
    const fs::path folder = (base / ProgramStem).lexically_normal();
    CreatePrivateFolders(folder);
    return ProgramPathsIn(folder, stem);
}

TProgramPaths ResolveProgramFolder(const fs::path& executablePath) {
    const std::string home = UserHome();
    return ResolveProgramFolder(executablePath, EnvironmentValue("XDG_DATA_HOME"), home);
}

} // namespace kostolux
