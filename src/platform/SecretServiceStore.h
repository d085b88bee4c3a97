// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/SecretStore.h"

#include <memory>
#include <string>

namespace kostolux {

// The desktop's keyring through the Secret Service on the session bus (schema
// "org.kostolux.Pro.PasswordKey", the name in the attribute "name"), in its default
// collection. Calls block until the service answers; the service may ask the user to unlock
// the keyring. The backend is the module of that name, loaded at the first call; without the
// module the keyring is Unavailable.
std::unique_ptr<ISecretStore> CreateSecretServiceStore(const std::string& module = "keyring");

} // namespace kostolux
