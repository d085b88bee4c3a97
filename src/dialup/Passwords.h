// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The stored form of the dial-up passwords.
//
// Protected form: "K1:" followed by lower-case hex digits of nonce (24 bytes) and
// ciphertext (XSalsa20-Poly1305, libsodium's secretbox) of the password's UTF-8 bytes. The
// 32-byte key is made at the first protection and lives in the user's keyring, never in a
// file. Any other non-empty value is the scrambled form of older INI files: the password's
// Windows-1252 bytes, each combined by exclusive-or with PasswordMaskByte, held like any
// other text of the file. The mask 0x80 keeps every printable ASCII character a printable
// byte that an INI value holds unchanged (no blank, quote, control character or NUL).
//
// Where no keyring answers nothing is protected: the password is then not stored at all and
// is asked for at each dial. A password is never written to a log, a message, the standard
// output or a command line.

#include "core/SecretStore.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kostolux {

inline constexpr std::string_view ProtectedPasswordMarker = "K1:";
inline constexpr unsigned char PasswordMaskByte = 0x80;
// The key's name in the keyring.
inline constexpr const char* PasswordKeyName = "connection-passwords";

// Every byte combined with the mask byte; its own inverse.
std::string ScramblePassword(std::string_view text);

bool IsProtectedPassword(std::string_view stored);

class TPasswordProtection final {
public:
    explicit TPasswordProtection(ISecretStore& secrets);
    ~TPasswordProtection();
    TPasswordProtection(const TPasswordProtection&) = delete;
    TPasswordProtection& operator=(const TPasswordProtection&) = delete;

    // "" for an empty text, and when no keyring can hold the key.
    std::string ProtectPassword(std::string_view text);
    // The password of either form; "" when the value cannot be opened (no keyring, another
    // key, altered digits).
    std::string RevealPassword(std::string_view stored);
    // Whether a password typed now would be stored: a key is there, or the keyring answers
    // and holds none yet (the first protection makes it).
    bool KeyringAvailable();
    // The value to write to the file: the scrambled form rewritten protected when possible,
    // else left as it is so that nothing is lost.
    std::string StoredForSaving(const std::string& stored);

private:
    using TKey = std::array<unsigned char, 32>;

    static bool SodiumReady();
    // The key from the keyring, made and stored on first use when create is set.
    const TKey* Key(bool create);

    ISecretStore& secrets_;
    bool keyRefused_ = false; // the keyring would not take a new key
    std::optional<TKey> key_;
};

} // namespace kostolux
