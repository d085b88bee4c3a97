// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every fuzz target needs: one temporary folder for the whole process (a folder per
// input would cost more than the code under test), writing the input into files, cutting it
// into parts, and a check that turns a broken promise into a crash libFuzzer keeps.

#include "TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kostolux::fuzz {

// tools/fuzz names the folder in KOSTOLUX_FUZZ_FOLDER: the same path in every run, as a
// random name read by the code under test would steer the fuzzer elsewhere in each run.
class TProcessFolder final {
public:
    TProcessFolder() {
        const char* named = std::getenv("KOSTOLUX_FUZZ_FOLDER");
        if (named == nullptr || *named == '\0') {
            random_.emplace();
            path_ = random_->Path();
            return;
        }
        path_ = named;
        Clear();
        std::filesystem::create_directories(path_);
    }
    ~TProcessFolder() {
        if (!random_)
            Clear();
    }
    TProcessFolder(const TProcessFolder&) = delete;
    TProcessFolder& operator=(const TProcessFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    // Also what a target made read-only.
    void Clear() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ec))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }

    std::optional<test::TTempFolder> random_;
    std::filesystem::path path_;
};

inline const std::filesystem::path& ProcessFolder() {
    static const TProcessFolder folder;
    return folder.Path();
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The parts between NUL bytes; a text without NUL is one part.
inline std::vector<std::string> SplitAtNul(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto nul = text.find('\0', start);
        parts.emplace_back(text.substr(start, nul == std::string_view::npos ? nul : nul - start));
        if (nul == std::string_view::npos)
            return parts;
        start = nul + 1;
    }
}

// Reads every byte, so that the sanitizers see a view that reaches past its buffer.
inline std::size_t Touch(std::string_view text) {
    std::size_t sum = 0;
    for (const char c : text)
        sum += static_cast<unsigned char>(c);
    return sum;
}

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, what);
    std::abort();
}

} // namespace kostolux::fuzz

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::kostolux::fuzz::Fail(#condition, __FILE__, __LINE__);                                \
    } while (false)
