// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialogs.h"

class QWidget;

namespace kostolux {

// Message boxes titled like the application; "\r" in a text is a line break.
class TQtMessages final : public IMessages {
public:
    explicit TQtMessages(QWidget* parent = nullptr) : parent_(parent) {}
    void Error(const std::string& text) override;
    void Information(const std::string& text) override;
    bool Confirm(const std::string& text) override;

private:
    QWidget* parent_;
};

} // namespace kostolux
