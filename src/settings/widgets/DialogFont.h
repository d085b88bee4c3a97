// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

namespace kostolux {

// The font of the program's dialogs and the log viewer: the classic window font, or where it
// is missing a sans-serif of its size.
QFont DialogFont();

} // namespace kostolux
