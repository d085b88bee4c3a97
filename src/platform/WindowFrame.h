// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWindow;

namespace kostolux {

// Asks the window manager for a frame with a title and a border but no window menu and no
// minimise, maximise or close buttons, and for moving as the only action. Qt's own request
// for such a window names the allowed actions only, which window managers that draw by the
// requested decorations ignore. Call after the native window exists and before it is mapped
// (showEvent); outside X11 it does nothing. Some window managers keep a close box regardless.
void RequestFrameWithoutButtons(QWindow& window);

} // namespace kostolux
