// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

namespace kostolux {

// Qt's own dialogs, buttons and context menus in German: "qtbase_de" from Qt's translations
// folder (Debian's qt6-translations-l10n). False where it is not installed; the program's own
// texts are German regardless.
bool InstallGermanQtTranslations(QCoreApplication& app);

} // namespace kostolux
