// SPDX-License-Identifier: GPL-3.0-or-later
// A stored password as an INI file may hold it: any text is revealed without harm, and what
// the protection writes is revealed as it was.
#include "FakeSecretStore.h"
#include "FuzzSupport.h"
#include "dialup/Passwords.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kostolux {
namespace {

test::TMemorySecretStore KeyringWithAKey() {
    test::TMemorySecretStore secrets;
    TPasswordProtection passwords(secrets);
    passwords.ProtectPassword("x"); // makes the key
    return secrets;
}

} // namespace
} // namespace kostolux

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kostolux;
    static const test::TMemorySecretStore keyring = KeyringWithAKey();
    const std::string text(fuzz::AsText(data, size));

    test::TMemorySecretStore secrets = keyring;
    TPasswordProtection passwords(secrets);
    passwords.RevealPassword(text);
    passwords.RevealPassword(std::string(ProtectedPasswordMarker) + text);
    passwords.StoredForSaving(text);

    const std::string stored = passwords.ProtectPassword(text);
    FUZZ_CHECK(text.empty() ? stored.empty() : IsProtectedPassword(stored));
    FUZZ_CHECK(passwords.RevealPassword(stored) == text);
    return 0;
}
