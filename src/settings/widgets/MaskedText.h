// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kostolux {

// The input mask of an edit field and how the setting's text is taken from what it shows.
// The masks use Qt's syntax: '9' a required digit, '0' an optional one, anything else a
// fixed character; '_' marks a position not filled in.
struct TFieldMask final {
    const char* inputMask; // for QLineEdit::setInputMask
    bool keepLiterals;     // the setting's text includes the fixed characters
    bool leadingBlank;     // an optional first digit left out is a blank in the setting
};

inline constexpr QChar MaskBlank = u'_';

// What to give QLineEdit::setText so that the field shows a stored setting.
QString MaskInputFromSetting(const TFieldMask& mask, const QString& setting);
// The setting's text of a field that shows display (QLineEdit::displayText()); empty when
// no position is filled in.
QString SettingFromMaskDisplay(const TFieldMask& mask, const QString& display);
// What a field with the mask shows (QLineEdit::displayText()) once it is given input with
// setText: each character fills the next position that takes it, a separator typed skips to
// that separator. For masks of digits ('9' required, '0' optional) and separators, as the
// options use; worked out here so that the settings need no widget before their dialog is made.
QString MaskDisplayAfterSetText(const TFieldMask& mask, const QString& input);
// Whether the character at position of the shown text may be left out.
bool IsOptionalPosition(const TFieldMask& mask, int position);

} // namespace kostolux
