// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/CounterPorts.h"

#include <QObject>
#include <functional>

class QMenu;
class QSystemTrayIcon;

namespace kostolux {

// The icon in the notification area: black while idle, red while a connection is being
// made or counted, the running figures as its tooltip.
class TTrayIcon final : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxToolTipLength = 62;

    TTrayIcon(QMenu* popupMenu, QObject* parent);

    void SetIcon(TTrayState icon);
    TTrayState Icon() const { return icon_; }
    void SetToolTip(const std::string& text);
    const std::string& ToolTip() const { return toolTip_; }
    // While a modal window from the menu is open, a right-click shows no menu.
    void DetachPopupMenu();
    void AttachPopupMenu();
    bool PopupMenuAttached() const { return attached_; }

    std::function<void()> onClick;
    std::function<void()> onDblClick;

private:
    QSystemTrayIcon* tray_;
    QMenu* popupMenu_;
    TTrayState icon_ = TTrayState::Black;
    std::string toolTip_;
    bool attached_ = true;
};

// The first 62 characters (not bytes) of a UTF-8 text.
std::string CutToolTip(const std::string& text);

} // namespace kostolux
