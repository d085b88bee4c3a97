// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialup/Dialer.h"
#include "log/LogFileMenu.h"

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;

namespace kostolux {

class TPopupMenu;

// The parts of the popup menu that change at run time: the dial submenu or the hang-up item
// in its place, the automatic hang-up item and the log-file submenu. What their items do is
// handed in once the objects that do it exist.
class TMenuController final : public QObject, public IDialMenu, public ILogFileMenu {
    Q_OBJECT
public:
    explicit TMenuController(TPopupMenu& menu);

    std::function<void(const std::string& entry)> onDial;
    std::function<void()> onHangUp;
    std::function<void(const std::string& baseName)> onLogFileChosen;
    // The connection profiles' log-file choices changed.
    std::function<void(const std::vector<std::string>& choices)> onProfileLogChoices;

    // "Verbinden" with one item for each entry, and the hang-up item that takes its place.
    void BuildDialMenu(const std::vector<std::string>& entries);

    // IDialMenu
    void SetHangUpItemShown(bool shown) override;
    void SetDialSubmenuEnabled(bool enabled) override;
    void SetAutoHangVisible(bool visible) override;
    void SetAutoHangChecked(bool checked) override;
    void SetAutoHangCaption(const std::string& caption) override;

    // ILogFileMenu
    void SetLogFileItems(const std::vector<std::string>& sortedBaseNames,
                         int checkedIndex) override;
    void SetProfileLogChoices(const std::vector<std::string>& choices) override;

private:
    TPopupMenu& menu_;
    QMenu* dialMenu_ = nullptr;     // "Verbinden"; none without dial-up entries
    QAction* hangUpItem_ = nullptr; // "Verbindung beenden"
    QActionGroup* logFileGroup_ = nullptr;
};

} // namespace kostolux
