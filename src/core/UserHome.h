// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace kostolux {

// The variable's value; empty when it is unset.
std::string EnvironmentValue(const char* name);

// $HOME, or the password database's home of the effective user when HOME is unset or empty;
// empty without either.
std::string UserHome();

} // namespace kostolux
