// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MenuController.h"

#include "ui/PopupMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace kostolux {

// Changes the popup menu while the program runs and passes clicks on the changing items to
// functions set from outside. BuildDialMenu creates both the dial submenu and the hang-up item,
// and SetHangUpItemShown then swaps them at the top of the menu. onDial, onHangUp and
// onLogFileChosen are called without a test, so they must be set before their items can be
// clicked; onProfileLogChoices may stay empty.
TMenuController::TMenuController(TPopupMenu& menu) : menu_(menu) {}

void TMenuController::BuildDialMenu(const std::vector<std::string>& entries) {
    dialMenu_ = new QMenu("Verbinden", menu_.Menu());
    dialMenu_->menuAction()->setObjectName("DialMenuItem");
    for (const std::string& entry : entries) {
        QString caption = QString::fromStdString(entry);
        // Qt reads a single & as the mark of a shortcut letter, so the entry "A&B" needs the
        // caption "A&&B". onDial still gets the unchanged name.
        caption.replace('&', "&&");
        QAction* item = dialMenu_->addAction(caption);
        connect(item, &QAction::triggered, this, [this, entry] { onDial(entry); });
    }
    // Created but not yet inserted; it appears when SetHangUpItemShown(true) takes the submenu
    // out.
    hangUpItem_ = new QAction("Verbindung beenden", menu_.Menu());
    hangUpItem_->setObjectName("HangUpMenuItem");
    connect(hangUpItem_, &QAction::triggered, this, [this] { onHangUp(); });
    menu_.Menu()->insertMenu(menu_.TopAction(), dialMenu_);
}

// Does nothing before BuildDialMenu. The items are taken out of the menu but not deleted, so the
// swap can be repeated in either direction.
void TMenuController::SetHangUpItemShown(bool shown) {
    if (!dialMenu_)
        return;
    QMenu* menu = menu_.Menu();
    QAction* top = menu_.TopAction();
    if (shown) {
        menu->removeAction(dialMenu_->menuAction());
        menu->insertAction(top, hangUpItem_);
    } else {
        menu->removeAction(hangUpItem_);
        menu->insertMenu(top, dialMenu_);
    }
}

void TMenuController::SetDialSubmenuEnabled(bool enabled) {
    if (dialMenu_)
        dialMenu_->menuAction()->setEnabled(enabled);
}

void TMenuController::SetAutoHangVisible(bool visible) {
    menu_.MnuAutoHang()->setVisible(visible);
}

void TMenuController::SetAutoHangChecked(bool checked) {
    menu_.MnuAutoHang()->setChecked(checked);
}

void TMenuController::SetAutoHangCaption(const std::string& caption) {
    menu_.MnuAutoHang()->setText(QString::fromStdString(caption));
}

// Keeps the two fixed items and rebuilds the rest. deleteLater leaves the old actions alive until
// control is back in the event loop, so a click handler that leads here does not destroy its own
// action. A checkedIndex outside the list, such as -1, leaves all files unchecked.
void TMenuController::SetLogFileItems(const std::vector<std::string>& sortedBaseNames,
                                      int checkedIndex) {
    QMenu* sub = menu_.MnuLogDateien();
    if (logFileGroup_)
        logFileGroup_->deleteLater();
    for (QAction* a : sub->actions())
        if (a != menu_.MnuBilanzo() && a != menu_.MnuNewLog())
            sub->removeAction(a), a->deleteLater();
    logFileGroup_ = new QActionGroup(sub);
    for (std::size_t i = 0; i < sortedBaseNames.size(); ++i) {
        const std::string base = sortedBaseNames[i];
        QAction* a = sub->addAction(QString::fromStdString(base));
        a->setCheckable(true);
        a->setChecked(static_cast<int>(i) == checkedIndex);
        logFileGroup_->addAction(a);
        connect(a, &QAction::triggered, this, [this, base] { onLogFileChosen(base); });
    }
}

void TMenuController::SetProfileLogChoices(const std::vector<std::string>& choices) {
    if (onProfileLogChoices)
        onProfileLogChoices(choices);
}

} // namespace kostolux
