// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's own small modules that pull in big libraries (the keyring, sound, printing):
// they are loaded when a feature first needs them, so that the first window does not wait for
// their libraries. A module that cannot be loaded gives null, and the feature says so.

#include <string>

namespace kostolux {

// A module is looked for in $KOSTOLUX_MODULE_DIR when set (only there), else beside the
// program, on its run path, and in the installed module folder next to the program's.
// Returns the symbol, or null with the loader's reason in *error.
void* OnDemandSymbol(const std::string& module, const char* symbol, std::string* error = nullptr);

// The file name of a module: "keyring" -> "libkostolux-keyring.so".
std::string OnDemandFileName(const std::string& module);

} // namespace kostolux
