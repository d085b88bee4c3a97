// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The INI and log files hold Windows-1252 bytes; the rest of the program works in UTF-8.

#include <string>
#include <string_view>

namespace kostolux {

// Characters outside the code page, and each broken piece of invalid UTF-8, become '?'.
// U+0081, U+008D, U+008F, U+0090 and U+009D give back the five bytes the code page leaves
// undefined, so every byte survives the round trip through Cp1252ToUtf8.
std::string Utf8ToCp1252(std::string_view utf8);

// The five undefined bytes become the C1 control characters of the same number, as
// Windows does.
std::string Cp1252ToUtf8(std::string_view cp1252);

// Lower case of a Windows-1252 byte: A-Z, À-Þ (not ×) and Š Œ Ž Ÿ. Every other byte,
// ß among them, is returned as it is.
char Cp1252ToLower(char c);

// Equality without regard to case in Windows-1252.
bool Cp1252EqualsNoCase(std::string_view a, std::string_view b);

} // namespace kostolux
