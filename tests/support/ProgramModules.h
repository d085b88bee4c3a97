// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A copy of the program in a folder of its own loads its keyring, sound and printing modules
// from beside itself: they are copied along (linked where the file system allows).

#include <filesystem>
#include <string>
#include <system_error>

namespace kostolux::test {

// The name of a module, which the copy brought along.
inline bool IsProgramModule(const std::string& name) {
    return name.rfind("libkostolux-", 0) == 0 && name.size() > 3 &&
           name.compare(name.size() - 3, 3, ".so") == 0;
}

inline void CopyProgramModules(const std::filesystem::path& builtProgram,
                               const std::filesystem::path& folder, std::error_code& ec) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(builtProgram.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (!IsProgramModule(name))
            continue;
        const fs::path target = folder / name;
        fs::create_hard_link(entry.path(), target, ec);
        if (ec)
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, ec);
    }
}

} // namespace kostolux::test
