// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A desktop without windows of other programs: nothing in front, no titles to show in.

#include "platform/WindowTitles.h"

#include <optional>
#include <string>

namespace kostolux::test {

class TNoWindows final : public IWindowTitles {
public:
    std::optional<TWindowId> ForegroundWindow() const override { return std::nullopt; }
    std::optional<TWindowId> Owner(TWindowId) const override { return std::nullopt; }
    std::string Title(TWindowId) const override { return {}; }
    void SetTitle(TWindowId, const std::string&) override {}
};

} // namespace kostolux::test
