// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/OnDemand.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace kostolux {

namespace {

void* Open(const std::string& file, std::string* error) {
    // Never unloaded: objects made by the module live until the program ends.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr && error != nullptr) {
        const char* reason = ::dlerror();
        *error = reason ? reason : file;
    }
    return handle;
}

} // namespace

std::string OnDemandFileName(const std::string& module) {
    return "libkostolux-" + module + ".so";
}

void* OnDemandSymbol(const std::string& module, const char* symbol, std::string* error) {
    const std::string file = OnDemandFileName(module);
    void* handle = nullptr;
    if (const char* dir = std::getenv("KOSTOLUX_MODULE_DIR"); dir != nullptr && *dir != '\0') {
        handle = Open(std::string(dir) + "/" + file, error);
    } else {
        // Beside the program (the build tree), through the run path (tests), then in the
        // installed folder, found from the program's own so that an unpacked or moved
        // installation finds its modules.
        std::error_code failed;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", failed);
        if (!failed)
            handle = Open((program.parent_path() / file).string(), nullptr);
        if (handle == nullptr)
            handle = Open(file, nullptr);
        if (handle == nullptr && !failed)
            handle = Open((program.parent_path() / KOSTOLUX_MODULE_DIR_FROM_PROGRAM / file)
                              .lexically_normal()
                              .string(),
                          error);
        else if (handle == nullptr && error != nullptr)
            *error = file + ": " + failed.message();
    }
    if (handle == nullptr)
        return nullptr;
    void* found = ::dlsym(handle, symbol);
    if (found == nullptr && error != nullptr)
        *error = std::string(symbol) + " missing in " + file;
    return found;
}

} // namespace kostolux
