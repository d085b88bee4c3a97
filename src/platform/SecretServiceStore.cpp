// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SecretServiceStore.h"

#include "platform/OnDemand.h"

namespace kostolux {

namespace {

// Loads the keyring module at the first lookup or store; without it the keyring is
// unavailable, which every caller already tells the user in German.
class TOnDemandSecretStore final : public ISecretStore {
public:
    explicit TOnDemandSecretStore(std::string module) : module_(std::move(module)) {}

    TSecretLookup Lookup(const std::string& name) override {
        ISecretStore* store = Load();
        return store ? store->Lookup(name) : TSecretLookup{TSecretState::Unavailable, {}};
    }

    bool Store(const std::string& name, const std::string& label,
               const std::string& secret) override {
        ISecretStore* store = Load();
        return store && store->Store(name, label, secret);
    }

private:
    ISecretStore* Load() {
        if (!store_ && !tried_) {
            tried_ = true;
            using TCreate = ISecretStore* (*)();
            if (auto create =
                    reinterpret_cast<TCreate>(OnDemandSymbol(module_, "KostoluxCreateSecretStore")))
                store_.reset(create());
        }
        return store_.get();
    }

    std::string module_;
    bool tried_ = false;
    std::unique_ptr<ISecretStore> store_;
};

} // namespace

std::unique_ptr<ISecretStore> CreateSecretServiceStore(const std::string& module) {
    return std::make_unique<TOnDemandSecretStore>(module);
}

} // namespace kostolux
