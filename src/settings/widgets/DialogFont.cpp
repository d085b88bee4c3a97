// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogFont.h"

#include <QFontDatabase>

namespace kostolux {

QFont DialogFont() {
    // The first family present wins (children inherit one family, not a list); without
    // any of them the style hint finds a sans-serif.
    const char* const families[] = {"MS Sans Serif", "Microsoft Sans Serif", "Arial",
                                    "Liberation Sans", "DejaVu Sans Condensed"};
    QFont font;
    for (const char* family : families)
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
            font.setFamily(QString::fromLatin1(family));
            break;
        }
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

} // namespace kostolux
