// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QStringList>

namespace kostolux {

// The faces the windows and the printout were laid out with.
enum class TDesignFace { Arial, MsSansSerif, TimesNewRoman, Courier };

// The face's own names first, then the free faces made with the same widths (Liberation,
// the Croscore fonts), so that the layouts fit wherever those are installed.
QStringList DesignFamilies(TDesignFace face);

// A font asking for those families in order, with the face's style hint for machines that
// have none of them.
QFont DesignFont(TDesignFace face);

} // namespace kostolux
