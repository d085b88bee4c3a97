// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

namespace kostolux {

// The pictures the display and the tray icon show from the start, decoded from their PNGs when
// the program is built (EmbedImages.cpp): showing them needs no PNG decoder at start.
enum class TBuiltInImage {
    StartGlyph,
    StartDisabledGlyph,
    StopGlyph,
    StopDisabledGlyph,
    IconBlack16,
    IconBlack,
    IconRed16,
    IconRed,
};

// The picture over the program's read-only data, in the format a decoded PNG has.
QImage BuiltInImage(TBuiltInImage which);

} // namespace kostolux
