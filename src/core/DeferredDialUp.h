// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/DialUp.h"

#include <functional>
#include <memory>

namespace kostolux {

// The dial-up service, connected after the display is up: reaching it may wait on the system
// bus. Those that poll or dial hold this one from the start. Whoever uses it before it is
// there has it connected first, so that nobody sees a service that is not there yet.
class TDeferredDialUp final : public IDialUp {
public:
    // connect hands the service to Attach; it runs once, at the first use before that.
    explicit TDeferredDialUp(std::function<void()> connect) : connect_(std::move(connect)) {}

    void Attach(std::unique_ptr<IDialUp> service);
    bool Attached() const { return service_ != nullptr; }

    std::optional<std::vector<std::string>> Entries() override { return Service().Entries(); }
    std::vector<TActiveConnection> ActiveConnections() override {
        return Service().ActiveConnections();
    }
    TConnectionStatus Status(TConnectionHandle handle) override { return Service().Status(handle); }
    void Dial(const std::string& entry, const std::string& user,
              const std::string& password) override {
        Service().Dial(entry, user, password);
    }
    THangUpResult HangUp(TConnectionHandle handle) override { return Service().HangUp(handle); }
    std::string ErrorText(int code) const override;
    bool ServiceRunning() override { return Service().ServiceRunning(); }

private:
    IDialUp& Service();

    std::function<void()> connect_;
    std::unique_ptr<IDialUp> service_;
    // What a connect that attached nothing leaves.
    TNoDialUp noService_;
};

} // namespace kostolux
