// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TrayIcon.h"

#include "resources/BuiltInImages.h"

#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace kostolux {

namespace {

// Keeps a system tray icon in step with the state and tooltip it is given. The setters compare
// with icon_ and toolTip_ and touch the tray only on a change. Clicks go to onClick and
// onDblClick, which are looked up at each click and may therefore be empty or set after
// construction.
QIcon IconFor(TTrayState state) {
    const bool red = state == TTrayState::Red;
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(
        BuiltInImage(red ? TBuiltInImage::IconRed16 : TBuiltInImage::IconBlack16)));
    icon.addPixmap(
        QPixmap::fromImage(BuiltInImage(red ? TBuiltInImage::IconRed : TBuiltInImage::IconBlack)));
    return icon;
}

} // namespace

std::string CutToolTip(const std::string& text) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Count only the first byte of each UTF-8 sequence.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Tested at the first byte of the 63rd character, so the cut splits no sequence and a
            // text of exactly 62 characters stays whole.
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
    // Set directly, because SetIcon would return early for the state icon_ already holds.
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
    // The cut texts are compared, so a change beyond the limit causes no update.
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
