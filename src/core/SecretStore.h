// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The user's keyring as a small store of named secrets, for the dial-up logic; the Secret
// Service backend lives in the platform layer.

#include <string>

namespace kostolux {

enum class TSecretState {
    Found,
    Missing,     // the keyring answered and holds no such secret
    Unavailable, // no keyring answered, it stayed locked, or the secret cannot be read
};

struct TSecretLookup final {
    TSecretState state = TSecretState::Unavailable;
    std::string secret; // only with Found
};

class ISecretStore {
public:
    virtual ~ISecretStore() = default;
    // Missing only when the keyring is sure there is no such item: a caller that creates
    // a new secret on Missing must never replace one it merely could not read.
    virtual TSecretLookup Lookup(const std::string& name) = 0;
    // Stores or replaces the secret; false when no keyring took it.
    virtual bool Store(const std::string& name, const std::string& label,
                       const std::string& secret) = 0;
};

} // namespace kostolux
