// SPDX-License-Identifier: GPL-3.0-or-later
// The options page "Kostenlimit": typed with real keys, kept in its own INI section, the
// used amounts shown when the dialog opens.
#include "settings/widgets/CostLimitPage.h"

#include "FakeDialogs.h"
#include "TempFolder.h"
#include "settings/IniFile.h"
#include "settings/widgets/FrmOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace kostolux {
namespace {

// Runs the cost limit page inside a real options dialog that is built on fake messages, sound and
// shell. SetUp makes a fresh dialog and page for each test. The tests find widgets by object name,
// work them with key and mouse events or setters, and read the result through the page's Options()
// or the widgets themselves. Options also travel through an INI file and back into a second
// dialog. ShowPage has to come before simulated input, since focus needs an active window.
class CostLimitPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        dlg = std::make_unique<TFrmOptions>(messages, sound, shell, TOptionsHooks{});
        page = new TCostLimitPage(*dlg);
    }
    // Uses EXPECT because ASSERT cannot stand in a function that returns a value; a miss is
    // reported with the name and yields null.
    template <class T> T* W(const char* name) const {
        auto* widget = dlg->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void ShowPage() {
        dlg->show();
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        auto* pages = W<QTabWidget>("PageControl");
        pages->setCurrentWidget(W<QWidget>("TabKostenlimit"));
        QCoreApplication::processEvents();
    }
    // Selecting all first makes the first accepted key replace the old text. Key events pass
    // through the edit's input checks, which setText would bypass.
    void Type(const char* name, const char* keys) {
        auto* edit = W<QLineEdit>(name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(keys));
    }

    // Declared before dlg, so these are destroyed after the dialog built with them.
    test::TFakeMessages messages;
    test::TScriptedSound sound;
    test::TFakeShell shell;
    std::unique_ptr<TFrmOptions> dlg;
    TCostLimitPage* page = nullptr;
};

TEST_F(CostLimitPageTest, TypedLimitsGoIntoTheirSectionAndComeBack) {
    ShowPage();
    EXPECT_EQ(W<QTabWidget>("PageControl")->tabText(4), "&Kostenlimit");
    EXPECT_FALSE(W<QLineEdit>("EdtLimitMonatDM")->isEnabled());
    // Clicks near the left edge, on the indicator, because a check box ignores clicks in the empty
    // space beyond its label.
    QTest::mouseClick(W<QCheckBox>("ChkLimitMonat"), Qt::LeftButton, {},
                      QPoint(6, W<QCheckBox>("ChkLimitMonat")->height() / 2));
    ASSERT_TRUE(W<QLineEdit>("EdtLimitMonatDM")->isEnabled());
    // Letters and a third decimal are refused as they are typed.
    Type("EdtLimitMonatDM", "5x0,255");
    // The "a" is dropped, which leaves 400.
    Type("EdtLimitMonatEinheiten", "4a00");
    W<QCheckBox>("ChkLimitAuflegen")->setChecked(true);
    W<QCheckBox>("ChkEinheitAusnutzen")->setChecked(true);
    W<QSpinBox>("EdtVorlauf")->setValue(5);
    const TCostLimitOptions o = page->Options();
    // Index 1 is the month, 0 stays untouched, and 2 is the day, read from the key Tag.
    EXPECT_TRUE(o.periods[1].on);
    EXPECT_EQ(o.periods[1].dm, "50,25");
    EXPECT_EQ(o.periods[1].units, "400");
    EXPECT_FALSE(o.periods[0].on);
    EXPECT_EQ(o.warnPercent, 80);

    test::TTempFolder temp;
    const auto file = temp.Path() / "\xD0\x9A\xCE\xB1.INI";
    {
        TIniFile ini(file);
        ASSERT_TRUE(WriteCostLimitOptions(ini, o));
    }
    // Checks the raw text because a round trip alone would also pass if writer and reader shared a
    // wrong key name.
    const std::string text = test::ReadBytes(file);
    EXPECT_NE(text.find("[Kostenlimit]"), std::string::npos) << text;
    EXPECT_NE(text.find("MonatDM=50,25"), std::string::npos) << text;
    EXPECT_NE(text.find("EinheitAusnutzen=1"), std::string::npos) << text;
    // A new dialog, so the values can come only from the file and not from the first page's
    // widgets.
    TFrmOptions otherDialog(messages, sound, shell, TOptionsHooks{});
    auto* other = new TCostLimitPage(otherDialog); // owned by the dialog
    other->SetOptions(ReadCostLimitOptions(TIniFile(file)));
    EXPECT_EQ(other->Options(), o);
}

TEST_F(CostLimitPageTest, WithoutTheSectionAllIsOffAndHandEditsAreBroughtIntoRange) {
    test::TTempFolder temp;
    const auto none = temp.Path() / "LEER.INI";
    test::WriteBytes(none, "[Konfiguration]\r\nZone=City\r\n");
    EXPECT_EQ(ReadCostLimitOptions(TIniFile(none)), TCostLimitOptions{});
    const auto odd = temp.Path() / "ODD.INI";
    // Each number lies outside its range and moves to the nearest bound: 250 becomes 99, and 1
    // becomes 3.
    test::WriteBytes(odd, "[Kostenlimit]\r\nWarnstufe=250\r\nVorlauf=1\r\nTag=1\r\n");
    const TCostLimitOptions o = ReadCostLimitOptions(TIniFile(odd));
    EXPECT_EQ(o.warnPercent, 99);
    EXPECT_EQ(o.leadSeconds, 3);
    EXPECT_TRUE(o.periods[2].on);
}

TEST_F(CostLimitPageTest, UsedAmountsAreAskedForWhenTheDialogOpens) {
    int asked = 0;
    // Set before ShowPage, because opening the dialog is what triggers the call.
    page->usage = [&] {
        ++asked;
        return std::array<std::string, 3>{"1,20 DM, 10 Einheiten", "3,00 DM, 25 Einheiten",
                                          "0,12 DM, 1 Einheiten"};
    };
    ShowPage();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(W<QLabel>("LblLimitMonatVerbraucht")->text(), "3,00 DM, 25 Einheiten");
}

// With the further tab, Alt+A and Tab must still reach the first box of "Allgemein", not a
// scroll button.
TEST_F(CostLimitPageTest, KeyboardPathOfTheOtherPagesStays) {
    ShowPage();
    W<QTabWidget>("PageControl")->setCurrentIndex(0);
    QCoreApplication::processEvents();
    QTest::keyClick(dlg.get(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(W<QTabWidget>("PageControl")->currentIndex(), 1);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Tab goes to whichever widget holds the focus after Alt+A, so the check covers where the
    // shortcut left it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "ChkImmerVorne");
}

} // namespace
} // namespace kostolux
