// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FontSetUp.h"

#include <fontconfig/fontconfig.h>
#include <system_error>

namespace kostolux {

TFontSetUpAhead::TFontSetUpAhead() {
    try {
        // The configuration becomes fontconfig's current one, which every later user of
        // fontconfig in the process (Qt's font database) takes instead of reading its own.
        reader_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // Without a thread Qt reads the configuration itself when it first needs it.
    }
}

TFontSetUpAhead::~TFontSetUpAhead() {
    Wait();
}

void TFontSetUpAhead::Wait() {
    if (reader_.joinable())
        reader_.join();
}

} // namespace kostolux
