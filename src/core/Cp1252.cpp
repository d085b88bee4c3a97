// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Cp1252.h"

#include <array>

namespace kostolux {

namespace {

// Code points of the bytes 0x80 to 0x9F; the undefined ones keep their own number.
constexpr std::array<char32_t, 32> High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

constexpr char Replacement = '?';

// Writes one to three bytes by the size of the code point: U+20AC becomes E2 82 AC, carrying the
// bits in groups of 4, 6 and 6.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Nothing in the code page lies beyond the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// -1 when the code point has no byte in the code page.
int ToCp1252Byte(char32_t cp) {
    // These code points equal their byte values, so only the range 0x80 to 0x9F needs the table.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // The position in the table gives the byte: U+20AC is at index 0 and yields 0x80.
    for (std::size_t i = 0; i < High.size(); ++i) {
        if (High[i] == cp)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

// The defaults fit an ordinary continuation byte; the caller narrows them for the second byte of a
// sequence.
bool IsContinuation(unsigned char b, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return b >= low && b <= high;
}

} // namespace

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    // Each pass reads at least one byte and writes exactly one, so the output never outgrows this.
    out.reserve(utf8.size());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
    while (i < n) {
        const unsigned char lead = at(i);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte (which excludes overlong forms,
        // surrogates and code points beyond U+10FFFF).
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // C0 and C1 are left out because they could only begin overlong forms of ASCII characters.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // After E0 a second byte below A0 would be overlong; after ED one above 9F would give
            // a surrogate.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            // A stray continuation byte or an impossible lead is replaced singly, and reading
            // resumes at the next byte.
            out += Replacement;
            ++i;
            continue;
        }
        // Strips the length marker from the lead: the mask is 1F for two bytes, 0F for three and
        // 07 for four.
        char32_t cp = lead & (0x7F >> length);
        std::size_t used = 1;
        bool valid = true;
        for (; used < length; ++used) {
            // The bounds test comes first, so text cut off in mid-sequence counts as broken and is
            // not read past its end.
            const bool ok = i + used < n && (used == 1 ? IsContinuation(at(i + used), low, high)
                                                       : IsContinuation(at(i + used)));
            if (!ok) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (at(i + used) & 0x3F);
        }
        // A broken sequence counts once, up to the byte that broke it.
        i += used;
        // For E2 82 41 the loop stops with two bytes used, so one '?' is written and the 41 is
        // read afresh as 'A'. A valid character without a byte in the code page also gives one
        // '?'.
        const int byte = valid ? ToCp1252Byte(cp) : -1;
        out += byte < 0 ? Replacement : static_cast<char>(byte);
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    // The extra quarter is only an estimate, since bytes from 0x80 up take two or three bytes; the
    // string grows if it falls short.
    out.reserve(cp1252.size() + cp1252.size() / 4);
    for (const char c : cp1252) {
        // Without the cast, a signed char would make the upper half negative and spoil the
        // comparisons and the table index.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b <= 0x9F)
            AppendUtf8(out, High[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

char Cp1252ToLower(char c) {
    const auto b = static_cast<unsigned char>(c);
    // Both blocks have their lower case 0x20 higher, as C4 (Ä) and E4 (ä). D7 is the
    // multiplication sign and has none.
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7))
        return static_cast<char>(b + 0x20);
    switch (b) {
    case 0x8A: // Š
    case 0x8C: // Œ
    case 0x8E: // Ž
        // These three have their lower case only 0x10 higher: 8A becomes 9A.
        return static_cast<char>(b + 0x10);
    case 0x9F: // Ÿ
        return static_cast<char>(0xFF);
    default:
        return c;
    }
}

bool Cp1252EqualsNoCase(std::string_view a, std::string_view b) {
    // Lower-casing maps one byte to one byte, so texts of different length cannot match; ß never
    // equals SS.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Cp1252ToLower(a[i]) != Cp1252ToLower(b[i]))
            return false;
    }
    return true;
}

} // namespace kostolux
