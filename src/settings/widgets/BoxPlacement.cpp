// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/BoxPlacement.h"

#include "platform/WindowFrame.h"

#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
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
    // Qt's record of a window's place may still be the one taken while the window manager
    // framed it; the X server knows where the user sees it. The box's record is put right
    // first: a move to where Qt believes the box already is would not reach the server.
    if (const QWindow* window = box.windowHandle(); window && window->isExposed())
        if (const auto seen = FramePlaceOnScreen(*window); seen && *seen != box.pos())
            box.move(*seen);
    const QMargins frame = ExpectedFrame(box);
    const QRect shown = box.geometry().marginsAdded(frame);
    // Under a framing window manager Qt's frame rectangle of the borderless display can be a
    // placeholder (1 x 1 at 0, 0) for a while; its own fixed size is the one the user sees.
    QRect covered = display->frameGeometry();
    if (covered.width() < display->minimumWidth() || covered.height() < display->minimumHeight())
        covered = QRect(display->pos(), display->size().expandedTo(display->minimumSize()));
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

void TDisplayClearance::Shown(QWidget& box, const QWidget* display) {
    shown_.start();
    KeepClearOfDisplay(box, display);
    // The frame's real size arrives with the window manager's extents, which Qt takes in
    // without a move of the box: look again while the box settles.
    const QPointer<const QWidget> shownOver(display);
    for (const int ms : {100, 400, 1000})
        QTimer::singleShot(ms, &box, [&box, shownOver] {
            if (shownOver)
                KeepClearOfDisplay(box, shownOver);
        });
}

void TDisplayClearance::Moved(QWidget& box, const QWidget* display) {
    // Long enough for a loaded window manager to place the box, short enough never to take
    // a box back that the user drags over the display on purpose.
    constexpr qint64 PlacingMs = 2000;
    if (shown_.isValid() && shown_.elapsed() < PlacingMs)
        KeepClearOfDisplay(box, display);
}

} // namespace kostolux
