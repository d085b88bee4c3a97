// SPDX-License-Identifier: GPL-3.0-or-later
// Runs under the widget tests' main(), which installs Qt's German texts as the program does.
#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

namespace {

bool CatalogueMapped() {
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("qtbase_de.qm");
}

// One test a process: the catalogue is read once in a process.
TEST(GermanQtTexts, TheCatalogueIsReadAtTheFirstTextQtAsksFor) {
    EXPECT_FALSE(CatalogueMapped());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Abbrechen");
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy").toStdString(), "&Kopieren");
    EXPECT_TRUE(CatalogueMapped());
}

} // namespace
