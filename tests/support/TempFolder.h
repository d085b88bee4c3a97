// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A fresh folder below the system's temporary folder, removed with everything in it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace kostolux::test {

// Gives a test its own folder, created in the constructor and deleted in the destructor, with two
// helpers that read and write whole files byte for byte. The object must outlive all use of the
// files below Path().
class TTempFolder final {
public:
    TTempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kostolux-test-XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs the writable buffer, which then holds
        // the real name.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TTempFolder() {
        std::error_code ec;
        // A test may have taken rights away. Each entry gets the owner's rights back before the
        // iterator steps into it, since deleting from a folder needs write and search rights
        // there.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ec))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the same folder a second time.
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A file that cannot be opened gives an empty string, just like an empty file.
inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace kostolux::test
