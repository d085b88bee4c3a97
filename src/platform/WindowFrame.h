// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <optional>

class QWindow;

namespace kostolux {

// Asks the window manager for a frame with a title and a border but no window menu and no
// minimise, maximise or close buttons, and for moving as the only action. Qt's own request
// for such a window names the allowed actions only, which window managers that draw by the
// requested decorations ignore. Call after the native window exists and before it is mapped
// (showEvent); outside X11 it does nothing. Some window managers keep a close box regardless.
void RequestFrameWithoutButtons(QWindow& window);

// Where the window's frame stands on the screen now, as the X server has it: the place the
// user sees, in the coordinates of QWidget::pos(). Qt's own record can be wrong under a window
// manager that frames the window (a position taken while the frame was still being put
// together). nullopt outside X11, before the native window is mapped, or when the server
// cannot tell.
std::optional<QPoint> FramePlaceOnScreen(const QWindow& window);

} // namespace kostolux
