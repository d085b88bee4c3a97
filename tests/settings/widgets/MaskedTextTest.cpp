// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/MaskedText.h"

#include "settings/widgets/OptionFields.h"

#include <QLineEdit>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kostolux {
namespace {

// Every input of up to four characters from digits (also one of another script), the blank,
// the separators, a space and a letter, and some longer ones: the field worked out by hand
// shows what a QLineEdit with the same mask shows.
TEST(MaskedText, ShownAsAQLineEditWithTheMaskShowsIt) {
    const QString alphabet = QStringLiteral("05_ .:,a\u0663");
    std::vector<QString> inputs{QString()};
    for (std::size_t from = 0, length = 0; length < 4; ++length) {
        const std::size_t to = inputs.size();
        for (std::size_t i = from; i < to; ++i)
            for (const QChar c : alphabet)
                inputs.push_back(inputs[i] + c);
        from = to;
    }
    for (const char* longer :
         {"123456789", "01:00:00", "_1:30:00", "12,50", "15.", "1.5", "::::9", "9:9:9:9", ",,,,12"})
        inputs.push_back(QString::fromLatin1(longer));

    for (const TFieldMask* mask : {&StartDayMask, &AllowanceMask, &WarnTimeMask, &GridHeightMask,
                                   &AmountMask, &OnlineTimeMask, &RedialMask}) {
        QLineEdit field;
        field.setInputMask(QString::fromLatin1(mask->inputMask));
        EXPECT_EQ(MaskDisplayAfterSetText(*mask, QString()), field.displayText())
            << mask->inputMask;
        int differing = 0;
        for (const QString& input : inputs) {
            field.setText(input);
            if (MaskDisplayAfterSetText(*mask, input) != field.displayText() && ++differing <= 5)
                ADD_FAILURE() << mask->inputMask << " \"" << input.toStdString() << "\": \""
                              << MaskDisplayAfterSetText(*mask, input).toStdString()
                              << "\", the field shows \"" << field.displayText().toStdString()
                              << "\"";
        }
        EXPECT_EQ(differing, 0) << mask->inputMask << " of " << inputs.size() << " inputs";
    }
}

} // namespace
} // namespace kostolux
