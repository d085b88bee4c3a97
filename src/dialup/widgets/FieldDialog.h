// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QDialog;
class QWidget;

namespace kostolux {

// The layout of a one-field prompt: the field over "OK" (the default) and "&Abbrechen", of a
// fixed size, with the focus in the field.
void LayOutFieldOverOkCancel(QDialog& dialog, QWidget& field, int fieldMinimumWidth);

// Centres a dialog on the screen it is shown on.
void CentreOnScreen(QWidget& dialog);

} // namespace kostolux
