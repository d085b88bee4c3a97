// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace kostolux {

// Where a box goes so that the display's running figures stay visible: below the display,
// else above it, else to its right, else to its left, centred on it along that side and kept
// inside the screen's available area. display and the result are frame rectangles (window
// manager's frame included); box is the box's frame size. A box too large for every side
// is centred on the screen, the one place left.
QPoint PlaceClearOf(const QRect& display, const QSize& box, const QRect& available);

// The frame a window manager will put around a box not yet mapped: the box's own once known,
// else as much as common frames take.
QMargins ExpectedFrame(const QWidget& box);

// Moves a box that is about to be shown (call it from its showEvent, when its size is final)
// clear of the display. Nothing while the display is hidden, or when the box's own place
// (centred on the dialog it belongs to) does not cover the display.
void KeepClearOfDisplay(QWidget& box, const QWidget* display);

// A box's place kept clear of the display from its show event and for a moment after it:
// a window manager may place a dialog anew when it maps it (openbox centres it on the window
// it belongs to), which the box sees as a move of its own.
class TDisplayClearance final {
public:
    void Shown(QWidget& box, const QWidget* display);
    void Moved(QWidget& box, const QWidget* display);

private:
    QElapsedTimer shown_;
};

} // namespace kostolux
