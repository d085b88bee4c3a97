// SPDX-License-Identifier: GPL-3.0-or-later
// A stored password as an INI file may hold it: any text is revealed without harm, and what
// the protection writes is revealed as it was.
#include "FakeSecretStore.h"
#include "FuzzSupport.h"
#include "dialup/Passwords.h"

#include <cstddef>
#include <cstdint>
#include <sodium/randombytes.h>
#include <string>

namespace kostolux {
namespace {

// The key and every nonce from a fixed sequence instead of the kernel's randomness: a run
// with the same seed then sees the same boxes and tries the same inputs.
std::uint64_t NextRandom() {
    static std::uint64_t state = 0x4b6f73746f6c7578; // splitmix64
    std::uint64_t z = state += 0x9e3779b97f4a7c15;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

const randombytes_implementation FixedRandom = {
    [] { return "kostolux-fuzz"; },
    [] { return static_cast<std::uint32_t>(NextRandom() >> 32); },
    nullptr,
    nullptr,
    [](void* const buffer, const std::size_t size) {
        auto* bytes = static_cast<unsigned char*>(buffer);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(NextRandom() >> 56);
    },
    nullptr,
};

test::TMemorySecretStore KeyringWithAKey() {
    test::TMemorySecretStore secrets;
    TPasswordProtection passwords(secrets);
    passwords.ProtectPassword("x"); // makes the key
    return secrets;
}

} // namespace
} // namespace kostolux

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Only before libsodium starts.
    return randombytes_set_implementation(
        const_cast<randombytes_implementation*>(&kostolux::FixedRandom));
}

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
