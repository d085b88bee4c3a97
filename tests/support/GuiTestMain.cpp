// SPDX-License-Identifier: GPL-3.0-or-later
// main() of the widget tests: a QApplication on the offscreen platform unless another one
// (an X server under test) is asked for, with Qt's German translations as the program has them.
#include "resources/Translations.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication app(argc, argv);
    kostolux::InstallGermanQtTranslations(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
