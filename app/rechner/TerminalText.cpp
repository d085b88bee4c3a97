// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalText.h"

#include <cstdint>

namespace kostolux {

namespace {

void AppendEscaped(std::string& out, std::uint32_t value) {
    static constexpr char Hex[] = "0123456789abcdef";
    out += "\\x";
    out += Hex[(value >> 4) & 0xF];
    out += Hex[value & 0xF];
}

// Length of the UTF-8 sequence at s[i] and its code point; 0 when it is no UTF-8.
std::size_t SequenceAt(std::string_view s, std::size_t i, std::uint32_t& cp) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t follow = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        follow = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        follow = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        follow = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + follow >= s.size())
        return 0;
    for (std::size_t k = 1; k <= follow; ++k) {
        const auto f = static_cast<unsigned char>(s[i + k]);
        if ((f & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (f & 0x3F);
    }
    if ((follow == 2 && cp < 0x800) || (follow == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return follow + 1;
}

std::string Escaped(std::string_view utf8, bool keepTabAndLineFeed) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        std::uint32_t cp = 0;
        const std::size_t length = SequenceAt(utf8, i, cp);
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
