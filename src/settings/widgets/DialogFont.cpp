// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogFont.h"

#include "DesignFonts.h"

namespace kostolux {

QFont DialogFont() {
    QFont font = DesignFont(TDesignFace::MsSansSerif);
    font.setPixelSize(11);
    return font;
}

} // namespace kostolux
