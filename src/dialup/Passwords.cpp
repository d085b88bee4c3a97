// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/Passwords.h"

#include "core/Cp1252.h"

#include <sodium.h>
#include <vector>

namespace kostolux {

namespace {

constexpr const char* KeyLabel = "Kostolux Pro: Schlüssel der DFÜ-Passwörter";

std::string ToHex(const unsigned char* bytes, std::size_t size) {
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    hex.pop_back();
    return hex;
}

// Only complete pairs of hex digits and nothing else.
std::optional<std::vector<unsigned char>> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0)
        return std::nullopt;
    // libsodium must not be handed the null buffer of an empty vector.
    if (hex.empty())
        return std::vector<unsigned char>{};
    std::vector<unsigned char> bytes(hex.size() / 2);
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_hex2bin(bytes.data(), bytes.size(), hex.data(), hex.size(), nullptr, &length,
                       &end) != 0 ||
        length != bytes.size() || end != hex.data() + hex.size())
        return std::nullopt;
    return bytes;
}

} // namespace

std::string ScramblePassword(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ PasswordMaskByte);
    return out;
}

bool IsProtectedPassword(std::string_view stored) {
    return stored.starts_with(ProtectedPasswordMarker);
}

TPasswordProtection::TPasswordProtection(ISecretStore& secrets) : secrets_(secrets) {}

// At the first use rather than at start-up: the library's set-up touches much of it, which
// a run without stored passwords never needs. Later calls only look at a flag.
bool TPasswordProtection::SodiumReady() {
    return sodium_init() >= 0;
}

TPasswordProtection::~TPasswordProtection() {
    if (key_)
        sodium_memzero(key_->data(), key_->size());
}

const TPasswordProtection::TKey* TPasswordProtection::Key(bool create) {
    if (key_)
        return &*key_;
    if (!SodiumReady())
        return nullptr;
    TSecretLookup found = secrets_.Lookup(PasswordKeyName);
    if (found.state == TSecretState::Found) {
        const auto bytes = FromHex(found.secret);
        sodium_memzero(found.secret.data(), found.secret.size());
        // A key of another form is not ours to replace.
        if (!bytes || bytes->size() != crypto_secretbox_KEYBYTES)
            return nullptr;
        key_.emplace();
        std::copy(bytes->begin(), bytes->end(), key_->begin());
        return &*key_;
    }
    // Only a keyring that surely holds no key gets a new one: replacing a key that is
    // merely unreadable at the moment would make every stored password useless.
    if (found.state != TSecretState::Missing || !create)
        return nullptr;
    TKey fresh;
    crypto_secretbox_keygen(fresh.data());
    std::string hex = ToHex(fresh.data(), fresh.size());
    const bool stored = secrets_.Store(PasswordKeyName, KeyLabel, hex);
    sodium_memzero(hex.data(), hex.size());
    if (stored)
        key_ = fresh;
    else
        keyRefused_ = true;
    sodium_memzero(fresh.data(), fresh.size());
    return key_ ? &*key_ : nullptr;
}

bool TPasswordProtection::KeyringAvailable() {
    // Asked whenever the page is shown: making the key here would have the keyring ask the
    // user to create a keyring before any password is typed. The first password stored
    // makes it.
    if (Key(false) != nullptr)
        return true;
    return SodiumReady() && !keyRefused_ &&
           secrets_.Lookup(PasswordKeyName).state == TSecretState::Missing;
}

std::string TPasswordProtection::ProtectPassword(std::string_view text) {
    if (text.empty())
        return {};
    const TKey* key = Key(true);
    if (key == nullptr)
        return {};
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                   text.size());
    unsigned char* nonce = box.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(text.data()), text.size(), nonce,
                          key->data());
    return std::string(ProtectedPasswordMarker) + ToHex(box.data(), box.size());
}

std::string TPasswordProtection::RevealPassword(std::string_view stored) {
    if (stored.empty())
        return {};
    if (!IsProtectedPassword(stored))
        return Cp1252ToUtf8(ScramblePassword(Utf8ToCp1252(stored)));
    const auto box = FromHex(stored.substr(ProtectedPasswordMarker.size()));
    if (!box || box->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return {};
    const TKey* key = Key(false);
    if (key == nullptr)
        return {};
    const unsigned char* nonce = box->data();
    const std::size_t cipherSize = box->size() - crypto_secretbox_NONCEBYTES;
    std::string text(cipherSize - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(text.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, cipherSize, nonce,
                                   key->data()) != 0)
        return {};
    return text;
}

std::string TPasswordProtection::StoredForSaving(const std::string& stored) {
    if (stored.empty() || IsProtectedPassword(stored))
        return stored;
    std::string text = RevealPassword(stored);
    std::string renewed = ProtectPassword(text);
    sodium_memzero(text.data(), text.size());
    return renewed.empty() ? stored : renewed;
}

} // namespace kostolux
