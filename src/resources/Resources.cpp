// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/Resources.h"

#include <QtCore/QtGlobal>

// Registers the resources from the global namespace, as Q_INIT_RESOURCE does not work inside
// another.
static void InitKostoluxResources() {
    Q_INIT_RESOURCE(kostolux);
}

namespace kostolux {

void InitResources() {
    InitKostoluxResources();
}

} // namespace kostolux
