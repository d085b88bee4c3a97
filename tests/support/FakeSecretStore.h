// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A keyring in memory that can be switched off, locked, or made to refuse writes.

#include "core/SecretStore.h"

#include <map>
#include <string>

namespace kostolux::test {

// Keeps secrets in a map, with mode deciding what works: Open reads and writes, ReadOnly just
// reads, Absent and Locked do neither, and the counters include refused calls.
class TMemorySecretStore final : public ISecretStore {
public:
    enum class TMode { Open, Absent, Locked, ReadOnly };

    TSecretLookup Lookup(const std::string& name) override {
        ++lookups;
        // Unavailable is answered before the map is looked at, so it does not tell whether the
        // name exists.
        if (mode == TMode::Absent || mode == TMode::Locked)
            return {TSecretState::Unavailable, {}};
        const auto found = secrets.find(name);
        if (found == secrets.end())
            return {TSecretState::Missing, {}};
        return {TSecretState::Found, found->second};
    }
    bool Store(const std::string& name, const std::string&, const std::string& secret) override {
        ++stores;
        // A refused write leaves a former secret of that name as it was.
        if (mode != TMode::Open)
            return false;
        secrets[name] = secret;
        return true;
    }

    TMode mode = TMode::Open;
    std::map<std::string, std::string> secrets;
    int lookups = 0;
    int stores = 0;
};

} // namespace kostolux::test
