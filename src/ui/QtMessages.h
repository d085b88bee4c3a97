// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Dialogs.h"

#include <QPointer>
#include <vector>

class QMessageBox;
class QWidget;

namespace kostolux {

// Message boxes titled like the application; "\r" in a text is a line break.
class TQtMessages final : public IMessages {
public:
    // display: the always-on-top window the boxes must come up in front of.
    explicit TQtMessages(QWidget* display = nullptr) : display_(display) {}
    void Error(const std::string& text) override;
    void Information(const std::string& text) override;
    bool Confirm(const std::string& text) override;

    // The window a box belongs to: the dialog open at the moment, else the display while it
    // is shown. A window manager keeps a box in front of the window it belongs to; a box of
    // no window would open behind the always-on-top display.
    QWidget* BoxParent() const;
    // Closes the box opened last of those still open, as if answered with OK.
    void CloseNewest();

private:
    int Run(int icon, const std::string& text, int buttons);

    QWidget* display_;
    std::vector<QPointer<QMessageBox>> open_;
};

} // namespace kostolux
