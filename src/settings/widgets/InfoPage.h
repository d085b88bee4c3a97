// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <string>

namespace kostolux {

class IShell;

// A contact line that opens its target (web or mail address) when clicked.
class TLinkLabel final : public QLabel {
public:
    TLinkLabel(const QString& text, std::string target, IShell& shell, QWidget* parent);
    const std::string& Target() const { return target_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string target_;
    IShell& shell_;
};

// The page "&Info": program name and version, the analysis program, the contact lines.
QWidget* CreateInfoPage(IShell& shell, QWidget* parent);

} // namespace kostolux
