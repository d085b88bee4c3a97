// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QDialog;

namespace kostolux {

// For the small dialogs that have no system menu and no title bar buttons: each time the
// dialog is shown the window manager is asked for a frame with a title and no buttons.
void UseFrameWithoutButtons(QDialog& dialog);

} // namespace kostolux
