// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kostolux {

// The last ten names given to manual connections, most recent first, kept in the section
// "History" of the program's own INI file.
class TNameHistory final {
public:
    static constexpr std::size_t MaxNames = 10;

    explicit TNameHistory(std::filesystem::path iniFile) : iniFile_(std::move(iniFile)) {}

    // The names in file order; a missing file or section gives none.
    std::vector<std::string> Read() const;
    // Puts name at the top (a name equal without regard to case goes), keeps ten and
    // rewrites the section. False when the file could not be written.
    bool Remember(const std::string& name) const;

private:
    std::filesystem::path iniFile_;
};

// The history after name was used: name first, the others without its case-insensitive
// equal, at most ten.
std::vector<std::string> WithNameOnTop(std::vector<std::string> names, const std::string& name);

} // namespace kostolux
