// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/MaskedText.h"

#include <vector>

namespace kostolux {

namespace {

struct TPosition final {
    QChar ch;
    bool input = false;
    bool required = false;
};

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

} // namespace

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
    bool anyDigit = false;
    const auto positions = Positions(mask);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const auto& p = positions[i];
        const qsizetype at = static_cast<qsizetype>(i);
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
    return position >= 0 && position < static_cast<int>(positions.size()) &&
           positions[static_cast<std::size_t>(position)].input &&
           !positions[static_cast<std::size_t>(position)].required;
}

} // namespace kostolux
