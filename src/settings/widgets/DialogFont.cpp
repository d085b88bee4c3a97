// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/DialogFont.h"

#include "resources/DesignFonts.h"

namespace kostolux {

QFont DialogFont() {
    QFont font = DesignFont(TDesignFace::MsSansSerif);
    // Set in pixels, not points, so the screen's DPI does not change it.
    font.setPixelSize(11);
    return font;
}

} // namespace kostolux
