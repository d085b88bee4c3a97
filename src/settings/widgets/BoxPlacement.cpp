// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/BoxPlacement.h"

#include "platform/WindowFrame.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace kostolux {

namespace {

// Room between the display and the box, so that the two do not look joined.
constexpr int Gap = 4;

int Clamp(int value, int low, int high) {
    return high < low ? low : std::clamp(value, low, high);
}

} // namespace

QPoint PlaceClearOf(const QRect& display, const QSize& box, const QRect& available) {
    const int centreX = display.x() + (display.width() - box.width()) / 2;
    const int centreY = display.y() + (display.height() - box.height()) / 2;
    const int x = Clamp(centreX, available.left(), available.right() + 1 - box.width());
    const int y = Clamp(centreY, available.top(), available.bottom() + 1 - box.height());
    const bool fitsAcross = box.width() <= available.width();
    const bool fitsUpright = box.height() <= available.height();
    if (fitsAcross && available.bottom() + 1 - (display.bottom() + 1 + Gap) >= box.height())
        return {x, display.bottom() + 1 + Gap};
    if (fitsAcross && display.top() - Gap - available.top() >= box.height())
        return {x, display.top() - Gap - box.height()};
    if (fitsUpright && available.right() + 1 - (display.right() + 1 + Gap) >= box.width())
        return {display.right() + 1 + Gap, y};
    if (fitsUpright && display.left() - Gap - available.left() >= box.width())
        return {display.left() - Gap - box.width(), y};
    return {available.x() + (available.width() - box.width()) / 2,
            available.y() + (available.height() - box.height()) / 2};
}

QMargins ExpectedFrame(const QWidget& box) {
    const QRect frame = box.frameGeometry();
    const QRect client = box.geometry();
    if (frame != client)
        return {client.left() - frame.left(), client.top() - frame.top(),
                frame.right() - client.right(), frame.bottom() - client.bottom()};
    // Qt assumes as much for a dialog it centres before the window manager framed it.
    return {10, 40, 10, 10};
}

void KeepClearOfDisplay(QWidget& box, const QWidget* display) {
    if (!display || !display->isVisible() || !box.isWindow())
        return;
    const QMargins frame = ExpectedFrame(box);
    const QRect shown = box.geometry().marginsAdded(frame);
    QRect covered = display->frameGeometry();
    // Qt's record of the display's place may still be the one taken while the window
    // manager framed it; the X server knows where the user sees it.
    if (const QWindow* window = display->windowHandle())
        if (const auto seen = FramePlaceOnScreen(*window))
            covered.moveTopLeft(*seen);
    if (!shown.intersects(covered))
        return;
    const QScreen* screen = display->screen();
    const QRect available = screen ? screen->availableGeometry() : shown.united(covered);
    const QPoint at = PlaceClearOf(covered, shown.size(), available);
    box.move(at + QPoint(frame.left(), frame.top()) - (box.geometry().topLeft() - box.pos()));
}

} // namespace kostolux
