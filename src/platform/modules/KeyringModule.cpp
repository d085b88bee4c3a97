// SPDX-License-Identifier: GPL-3.0-or-later
// The Secret Service backend of the keyring, a module of its own: libsecret and GIO are
// loaded only when a stored password is first read or written.
#include "core/SecretStore.h"

#include <libsecret/secret.h>

namespace kostolux {

namespace {

const SecretSchema* Schema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.kostolux.Pro.PasswordKey";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = "name";
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

// Owns a GError and frees it; its text is never shown (it could name the keyring's items).
class TError final {
public:
    TError() = default;
    TError(const TError&) = delete;
    TError& operator=(const TError&) = delete;
    ~TError() {
        if (error_ != nullptr)
            g_error_free(error_);
    }
    GError** Out() { return &error_; }
    bool Failed() const { return error_ != nullptr; }

private:
    GError* error_ = nullptr;
};

class TSecretServiceStore final : public ISecretStore {
public:
    TSecretLookup Lookup(const std::string& name) override {
        TError error;
        gchar* found = secret_password_lookup_sync(Schema(), nullptr, error.Out(), "name",
                                                   name.c_str(), static_cast<char*>(nullptr));
        if (error.Failed())
            return {TSecretState::Unavailable, {}};
        if (found != nullptr) {
            TSecretLookup result{TSecretState::Found, found};
            secret_password_free(found); // wipes the copy in GLib's memory
            return result;
        }
        return {ExistsAtAll(name) ? TSecretState::Unavailable : TSecretState::Missing, {}};
    }

    bool Store(const std::string& name, const std::string& label,
               const std::string& secret) override {
        TError error;
        const gboolean stored = secret_password_store_sync(
            Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
            error.Out(), "name", name.c_str(), static_cast<char*>(nullptr));
        return stored && !error.Failed();
    }

private:
    // A lookup gives nothing also for an item in a keyring that stayed locked (the unlock
    // prompt dismissed): a search that does not unlock tells it apart from no item at all.
    static bool ExistsAtAll(const std::string& name) {
        TError error;
        GList* items =
            secret_password_search_sync(Schema(), SECRET_SEARCH_ALL, nullptr, error.Out(), "name",
                                        name.c_str(), static_cast<char*>(nullptr));
        const bool exists = error.Failed() || items != nullptr;
        g_list_free_full(items, g_object_unref);
        return exists;
    }
};

} // namespace

} // namespace kostolux

// The module's one entry; the caller owns the store.
extern "C" __attribute__((visibility("default"))) kostolux::ISecretStore*
KostoluxCreateSecretStore() {
    return new kostolux::TSecretServiceStore();
}
