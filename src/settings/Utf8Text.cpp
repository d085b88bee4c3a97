// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Utf8Text.h"

#include "core/Cp1252.h"

namespace kostolux {

namespace {

// Length of the well-formed sequence at `at`, 0 when it is broken.
std::size_t SequenceLength(std::string_view s, std::size_t at, char32_t& cp) {
    // Callers pass an index inside the text. On a 0 return `cp` may hold a half-built number, so
    // they look at the length first.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are missing here because they could only start an overlong form of an ASCII
    // character.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        // Only the second byte has a narrower range: after E0 it shuts out overlong forms, after
        // ED the surrogates D800 to DFFF. Below, F0 and F4 do the same for overlong forms and for
        // numbers above 10FFFF.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char b = byte(at + k);
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF))
            return 0;
        // Each following byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC, the euro
        // sign.
        cp = (cp << 6) | (b & 0x3F);
    }
    return length;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // The lead byte takes the bits above the lowest six: 0xFF becomes C3 BF.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool Between(char32_t cp, char32_t first, char32_t last) {
    return cp >= first && cp <= last;
}

// Pairs of capital and small letter side by side; `capitalOdd` when the capital has the odd
// number.
char32_t PairLower(char32_t cp, bool capitalOdd) {
    // With `capitalOdd` false, 0x100 moves to 0x101 and 0x101 stays, so folding twice changes
    // nothing more.
    return ((cp & 1) != 0) == capitalOdd ? cp + 1 : cp;
}

char32_t FoldCodePoint(char32_t cp) {
    if (Between(cp, 'A', 'Z'))
        return cp + 0x20;
    if (cp < 0x80)
        return cp;
    // 0xD7 is the multiplication sign, which has no small form; 0xDF, the sharp s, lies just past
    // the range.
    if (Between(cp, 0xC0, 0xDE) && cp != 0xD7)
        return cp + 0x20;
    if (cp == 0x178) // Ÿ
        return 0xFF;
    // The gaps matter: 0x130 and 0x131 are the dotted capital and the dotless small i, no pair of
    // each other, and 0x138 has no capital. From 0x139 on the capitals are the odd numbers.
    if (Between(cp, 0x100, 0x12F) || Between(cp, 0x132, 0x137) || Between(cp, 0x14A, 0x177))
        return PairLower(cp, false);
    if (Between(cp, 0x139, 0x148) || Between(cp, 0x179, 0x17E))
        return PairLower(cp, true);
    // Greek
    if (Between(cp, 0x391, 0x3AB) && cp != 0x3A2)
        return cp + 0x20;
    if (cp == 0x3C2) // final sigma
        return 0x3C3;
    if (cp == 0x386)
        return 0x3AC;
    if (Between(cp, 0x388, 0x38A))
        return cp + 0x25;
    if (cp == 0x38C)
        return 0x3CC;
    if (Between(cp, 0x38E, 0x38F))
        return cp + 0x3F;
    // Cyrillic
    if (Between(cp, 0x400, 0x40F))
        return cp + 0x50;
    if (Between(cp, 0x410, 0x42F))
        return cp + 0x20;
    // 0x482 to 0x489 are a sign and combining marks, not letter pairs.
    if (Between(cp, 0x460, 0x481) || Between(cp, 0x48A, 0x4BF) || Between(cp, 0x4D0, 0x52F))
        return PairLower(cp, false);
    // The small form of this letter stands behind the pairs that follow it, which therefore begin
    // with an odd capital.
    if (cp == 0x4C0)
        return 0x4CF;
    if (Between(cp, 0x4C1, 0x4CE))
        return PairLower(cp, true);
    // Full-width Latin
    if (Between(cp, 0xFF21, 0xFF3A))
        return cp + 0x20;
    return cp;
}

} // namespace

std::string Utf8FoldCase(std::string_view utf8) {
    std::string out;
    // Every folding here stays within the same UTF-8 length, so the result is as long as the
    // input.
    out.reserve(utf8.size());
    char32_t cp = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const char c = utf8[at];
        if (static_cast<unsigned char>(c) < 0x80) {
            out += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
            ++at;
            continue;
        }
        const std::size_t length = SequenceLength(utf8, at, cp);
        if (length == 0) {
            // A broken byte is copied alone and reading resumes at the next one, so a valid
            // character behind it is still folded.
            out += utf8[at++];
            continue;
        }
        AppendUtf8(out, FoldCodePoint(cp));
        at += length;
    }
    return out;
}

std::size_t Utf8PrefixBytes(std::string_view utf8, std::size_t maxChars) {
    std::size_t at = 0;
    char32_t cp = 0;
    // With "aäb" and maxChars 2 the result is 3, as the second character takes two bytes; a
    // sequence is never cut in half.
    for (std::size_t chars = 0; chars < maxChars && at < utf8.size(); ++chars) {
        const std::size_t length = SequenceLength(utf8, at, cp);
        at += length == 0 ? 1 : length;
    }
    return at;
}

std::optional<std::string> Utf8ToCp1252Exactly(std::string_view utf8) {
    std::string cp1252 = Utf8ToCp1252(utf8);
    // The way back shows any loss: a character that was replaced or dropped no longer matches the
    // input.
    if (Cp1252ToUtf8(cp1252) != utf8)
        return std::nullopt;
    return cp1252;
}

} // namespace kostolux
