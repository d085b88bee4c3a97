// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RuntimeFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kostolux {

// Sets XDG_RUNTIME_DIR to a fresh folder for the object's life when the environment gives none or
// an empty one; made_ stays empty otherwise, and the destructor then touches neither the disk nor
// the variable.
TPrivateRuntimeFolder::TPrivateRuntimeFolder() {
    const char* given = std::getenv("XDG_RUNTIME_DIR");
    if (given != nullptr && *given != '\0')
        return;
    const char* tmp = std::getenv("TMPDIR");
    // A TMPDIR that is not an absolute path is passed over for /tmp.
    std::string pattern = (tmp != nullptr && *tmp == '/') ? tmp : "/tmp";
    pattern += "/kostolux-runtime-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes the folder 0700 under a fresh name.
    if (::mkdtemp(name.data()) == nullptr)
        return;
    made_ = name.data();
    ::setenv("XDG_RUNTIME_DIR", made_.c_str(), 1);
}

TPrivateRuntimeFolder::~TPrivateRuntimeFolder() {
    if (made_.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(made_, ignored);
    ::unsetenv("XDG_RUNTIME_DIR");
}

} // namespace kostolux
