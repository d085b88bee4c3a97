// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalText.h"

#include "core/Text.h"

#include <cstdint>

namespace kostolux {

namespace {

// Replaces control characters and stray bytes with "\xHH" so that text can be shown on a terminal.
// Escaped walks the input one UTF-8 sequence at a time; the two public functions differ only in
// whether tab and line feed survive.
void AppendEscaped(std::string& out, std::uint32_t value) {
    static constexpr char Hex[] = "0123456789abcdef";
    out += "\\x";
    out += Hex[(value >> 4) & 0xF];
    out += Hex[value & 0xF];
}

std::string Escaped(std::string_view utf8, bool keepTabAndLineFeed) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t length = Utf8SequenceAt(utf8, i, cp);
        // Length 0 means no valid sequence starts here; advancing one byte lets the scan pick up
        // again at the next.
        if (length == 0) {
            AppendEscaped(out, static_cast<unsigned char>(utf8[i]));
            ++i;
            continue;
        }
        const bool kept = keepTabAndLineFeed && (cp == '\t' || cp == '\n');
        if (!kept && (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)))
            AppendEscaped(out, cp);
        else
            out.append(utf8.substr(i, length));
        i += length;
    }
    return out;
}

} // namespace

std::string TerminalText(std::string_view utf8) {
    return Escaped(utf8, true);
}

std::string TerminalField(std::string_view utf8) {
    return Escaped(utf8, false);
}

} // namespace kostolux
