// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DeferredDialUp.h"

#include <utility>

namespace kostolux {

void TDeferredDialUp::Attach(std::unique_ptr<IDialUp> service) {
    connect_ = nullptr;
    service_ = std::move(service);
}

IDialUp& TDeferredDialUp::Service() {
    // Taken out first: the connect lists the entries through this object.
    if (!service_ && connect_)
        std::exchange(connect_, nullptr)();
    return service_ ? *service_ : noService_;
}

std::string TDeferredDialUp::ErrorText(int code) const {
    return service_ ? service_->ErrorText(code) : DialErrorText(code);
}

} // namespace kostolux
