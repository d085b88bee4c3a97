// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Text from files (names in a log, a rule set's name and currency, the pieces an error message
// quotes) on its way to a terminal. A control character there would move the cursor, retitle the
// window or ring the bell; it is shown as "\x1b" instead. The files themselves are not changed,
// and the CSV output, made for spreadsheets, is written as it is.

#include <string>
#include <string_view>

namespace kostolux {

// C0 controls but tab and line feed, DEL, the C1 controls U+0080 to U+009F and bytes that are
// no UTF-8 become "\xHH" (the code point, or the byte).
std::string TerminalText(std::string_view utf8);

// One field of a tab-separated line: tab and line feed escaped as well, so the columns stay.
std::string TerminalField(std::string_view utf8);

} // namespace kostolux
