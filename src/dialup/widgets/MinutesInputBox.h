// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialup/AutoHangUp.h"

#include <functional>
#include <optional>
#include <string>

class QInputDialog;
class QWidget;

namespace kostolux {

// The standard input box "Automatisch Auflegen" with "Nach wieviel Minuten?".
class TMinutesInputBox final : public IMinutesInput {
public:
    explicit TMinutesInputBox(QWidget* parent = nullptr) : parent_(parent) {}
    std::optional<std::string> AskMinutes(const std::string& preset) override;
    // Runs the box; tests replace it to answer for the user.
    std::function<int(QInputDialog&)> exec;

private:
    QWidget* parent_;
};

} // namespace kostolux
