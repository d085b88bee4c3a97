// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/MaskedText.h"

#include <vector>

namespace kostolux {

namespace {

// Works out, without a widget, what a masked digit field shows and turns stored settings into
// field input and back. Positions() splits the mask into one entry per shown character, and the
// functions below index that list, keeping no state between calls. A setting passes through
// MaskInputFromSetting, MaskDisplayAfterSetText and SettingFromMaskDisplay in turn: with
// "09:99:99;_", "1:00:00" becomes "_1:00:00" and finally " 1:00:00".
struct TPosition final {
    QChar ch;
    bool input = false;
    bool required = false;
};

// "90.;_" gives three positions: a required digit, an optional digit and a fixed '.'. The
// backslash is tested first, so that an escaped mask letter counts as a fixed character.
std::vector<TPosition> Positions(const TFieldMask& mask) {
    const QString pattern = QString::fromLatin1(mask.inputMask).section(u';', 0, 0);
    const QString requiredChars = QStringLiteral("ANX9DHB");
    const QString optionalChars = QStringLiteral("anx0dhb#");
    std::vector<TPosition> positions;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\\' && i + 1 < pattern.size())
            positions.push_back({pattern.at(++i), false, false});
        else if (c == u'>' || c == u'<' || c == u'!')
            continue; // case switches take no position
        else if (requiredChars.contains(c))
            positions.push_back({c, true, true});
        else if (optionalChars.contains(c))
            positions.push_back({c, true, false});
        else
            positions.push_back({c, false, false});
    }
    return positions;
}

QChar BlankOf(const TFieldMask& mask) {
    const QString blank = QString::fromLatin1(mask.inputMask).section(u';', 1, 1);
    return blank.isEmpty() ? QChar(u' ') : blank.at(0);
}

// What an empty field shows at a position: the separator, or the blank.
QChar Cleared(const TPosition& p, QChar blank) {
    return p.input ? blank : p.ch;
}

// A blank is accepted only where the digit is optional; a fixed position takes nothing here, as
// the caller handles it.
bool Takes(const TPosition& p, QChar c, QChar blank) {
    return p.input && (c.isDigit() || (!p.required && c == blank));
}

} // namespace

// Index k walks the input and at walks the mask; shown holds exactly one character for each
// position before at. Input left over after the last position is dropped.
QString MaskDisplayAfterSetText(const TFieldMask& mask, const QString& input) {
    const auto positions = Positions(mask);
    const QChar blank = BlankOf(mask);
    const std::size_t n = positions.size();
    QString shown;
    std::size_t at = 0;
    const auto clearUpTo = [&](std::size_t end) {
        for (; at < end; ++at)
            shown += Cleared(positions[at], blank);
    };
    qsizetype k = 0;
    while (k < input.size() && at < n) {
        const QChar c = input.at(k);
        const TPosition& p = positions[at];
        // A differing character stays unread for the next position, so "0500" in "99,99" shows as
        // "05,00".
        if (!p.input) {
            // A separator shows itself; typed as itself, it is used up.
            shown += p.ch;
            ++at;
            if (c == p.ch)
                ++k;
            continue;
        }
        // The character counts as read from here on, even if no position takes it; that keeps the
        // loop from hanging on it.
        ++k;
        if (Takes(p, c, blank)) {
            shown += c;
            ++at;
            continue;
        }
        // A separator typed where a digit belongs skips to that separator.
        std::size_t sep = at;
        // In "09:99:99", "1:00" shows as "1_:00:__": the first ':' leaves the second hour digit
        // blank.
        while (sep < n && (positions[sep].input || positions[sep].ch != c))
            ++sep;
        if (sep < n) {
            clearUpTo(sep + 1);
            continue;
        }
        // Anything else goes to the next position that takes it, if one does.
        std::size_t fit = at;
        // In "900", "_5" shows as "__5", since the required first place refuses the blank; the 'x'
        // of "4x0" fits nowhere and is dropped.
        while (fit < n && !Takes(positions[fit], c, blank))
            ++fit;
        if (fit < n) {
            clearUpTo(fit);
            shown += c;
            ++at;
        }
    }
    clearUpTo(n);
    return shown;
}

QString MaskInputFromSetting(const TFieldMask& mask, const QString& setting) {
    QString input = setting;
    input.replace(u' ', MaskBlank);
    // "1:00:00" from a hand-edited file still means one hour.
    const auto positions = Positions(mask);
    if (mask.leadingBlank && !positions.empty() && positions.front().input &&
        !positions.front().required && input.size() + 1 == static_cast<qsizetype>(positions.size()))
        input.prepend(MaskBlank);
    return input;
}

QString SettingFromMaskDisplay(const TFieldMask& mask, const QString& display) {
    QString setting;
    // Tracks digits separately because the collected text can be non-empty without them:
    // "__:__:__" with both flags set collects " ::".
    bool anyDigit = false;
    const auto positions = Positions(mask);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const auto& p = positions[i];
        const qsizetype at = static_cast<qsizetype>(i);
        // A display shorter than the mask counts as blank from its end on. The comparison is with
        // MaskBlank, so the mask must name '_' as its blank.
        const QChar shown = at < display.size() ? display.at(at) : MaskBlank;
        if (!p.input) {
            if (mask.keepLiterals)
                setting += p.ch;
        } else if (shown != MaskBlank) {
            setting += shown;
            anyDigit = true;
        } else if (mask.leadingBlank && setting.isEmpty()) {
            setting += u' ';
        }
    }
    // A field left empty holds an empty setting, not its bare separators.
    return anyDigit ? setting : QString();
}

bool IsOptionalPosition(const TFieldMask& mask, int position) {
    const auto positions = Positions(mask);
    // The range tests come first, as they guard the indexing after them. In "90.;_" only position
    // 1 qualifies.
    return position >= 0 && position < static_cast<int>(positions.size()) &&
           positions[static_cast<std::size_t>(position)].input &&
           !positions[static_cast<std::size_t>(position)].required;
}

} // namespace kostolux
