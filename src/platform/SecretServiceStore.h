// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SecretStore.h"

#include <memory>

namespace kostolux {

// The desktop's keyring through the Secret Service on the session bus (schema
// "org.kostolux.Pro.PasswordKey", the name in the attribute "name"), in its default
// collection. Calls block until the service answers; the service may ask the user to unlock
// the keyring.
std::unique_ptr<ISecretStore> CreateSecretServiceStore();

} // namespace kostolux
