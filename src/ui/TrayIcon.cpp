// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TrayIcon.h"

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace kostolux {

namespace {

QIcon IconFor(TTrayState state) {
    QIcon icon;
    if (state == TTrayState::Red) {
        icon.addFile(":/icons/IconRed16.png");
        icon.addFile(":/icons/IconRed.png");
    } else {
        icon.addFile(":/icons/IconBlack16.png");
        icon.addFile(":/icons/IconBlack.png");
    }
    return icon;
}

} // namespace

std::string CutToolTip(const std::string& text) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Count only the first byte of each UTF-8 sequence.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == TTrayIcon::MaxToolTipLength)
                return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

TTrayIcon::TTrayIcon(QMenu* popupMenu, QObject* parent)
    : QObject(parent), tray_(new QSystemTrayIcon(this)), popupMenu_(popupMenu) {
    tray_->setObjectName("TrayIcon1");
    tray_->setIcon(IconFor(icon_));
    SetToolTip("Kostolux");
    tray_->setContextMenu(popupMenu_);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger && onClick)
                    onClick();
                else if (reason == QSystemTrayIcon::DoubleClick && onDblClick)
                    onDblClick();
            });
    tray_->show();
}

void TTrayIcon::SetIcon(TTrayState icon) {
    if (icon == icon_)
        return;
    icon_ = icon;
    tray_->setIcon(IconFor(icon));
}

void TTrayIcon::SetToolTip(const std::string& text) {
    const std::string cut = CutToolTip(text);
    if (cut == toolTip_)
        return;
    toolTip_ = cut;
    tray_->setToolTip(QString::fromStdString(cut));
}

void TTrayIcon::DetachPopupMenu() {
    attached_ = false;
    tray_->setContextMenu(nullptr);
}

void TTrayIcon::AttachPopupMenu() {
    attached_ = true;
    tray_->setContextMenu(popupMenu_);
}

} // namespace kostolux
