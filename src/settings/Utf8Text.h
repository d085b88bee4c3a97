// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the INI file needs of UTF-8 text: comparing names without regard to case, cutting
// values by characters, telling whether Windows-1252 can hold it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kostolux {

// Lower case for comparing names: ASCII, Latin-1, Latin Extended-A, Greek (final sigma
// folds with sigma), Cyrillic and the full-width Latin letters. Everything else, also
// broken UTF-8, stays as it is. Windows-1252 letters fold as in that code page.
std::string Utf8FoldCase(std::string_view utf8);

// The length in bytes of the first maxChars characters; a broken byte counts as one.
std::size_t Utf8PrefixBytes(std::string_view utf8, std::size_t maxChars);

// The text in Windows-1252, or nullopt when it holds a character the code page lacks (or is
// no UTF-8).
std::optional<std::string> Utf8ToCp1252Exactly(std::string_view utf8);

} // namespace kostolux
