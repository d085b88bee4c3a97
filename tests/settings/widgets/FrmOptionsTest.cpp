// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/FrmOptions.h"

#include "FakeDialogs.h"
#include "WholeTexts.h"
#include "settings/widgets/CostLimitPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kostolux {
namespace {

using test::TFakeMessages;
using Kind = TFakeMessages::TKind;

// The range messages are compared as whole strings, line break included. The limits they name are
// the ones the RangeOnOk cases step over: 31 passes and 32 fails, 800 passes and 801 fails, and 0
// fails for both fields.
constexpr const char* StartDayRange = "Wert muß zwischen\r\n1 und 31 liegen!";
constexpr const char* AllowanceRange = "Wert muß zwischen\r\n1 und 800 liegen!";
constexpr const char* InvalidInput = "Ungültiger Eingabewert. Benutzen Sie die ESC-Taste, um die "
                                     "Änderungen rückgängig zu machen.";
// The lone \r after the hyphen belongs to the expected text, because the recorded questions are
// compared character by character.
constexpr const char* AskCityPlus =
    "Soll die Anzahl verbrauchter CityPlus-\rEinheiten auf 0 gesetzt werden?";
constexpr const char* AskTOnline =
    "Sollen die verbrauchten T-Online-\rFreiminuten auf 0 gesetzt werden?";

// The values are the tab indexes of PageControl, so they must follow the order of the tabs. The
// enum is unscoped so that a page can be passed to setCurrentIndex and compared with currentIndex
// without a cast.
enum TPage { pgInfo = 0, pgCommon = 1, pgSound = 2, pgConnections = 3 };

// Builds a new options dialog for each test on fakes for message boxes, sound and shell, with
// hooks that only count or record. Tests act through real widgets, found by object name, or
// through the dialog's TCtl accessors, and then compare the two views. Actions that depend on
// focus need Show first, because keys and focus changes only arrive in an active window.
class FrmOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TOptionsHooks hooks;
        // A hook only raises a counter, so a test can tell "asked and confirmed" from "really
        // reset", and can also see a reset that runs twice.
        hooks.resetCityPlus = [this] { ++cityPlusResets; };
        hooks.resetTOnline = [this] { ++tOnlineResets; };
        hooks.startStopHiddenChanged = [this](bool hidden) { hiddenChanges.push_back(hidden); };
        // Takes the place of the file dialog: it notes what was asked for and answers at once with
        // whatever the test put into chosen.
        hooks.chooseFile = [this](QWidget*, const TFileRequest& request) {
            requests.push_back(request);
            return chosen;
        };
        dlg = std::make_unique<TFrmOptions>(messages, sound, shell, std::move(hooks));
        // What a load of a fresh INI file gives, so that OK has valid values to close with.
        dlg->SetText(TCtl::EdtCPTag, "1");
        // The design value of this field and of the start day is 0, which lies outside both
        // ranges. Without these two lines OK would stop at a range message in tests that are about
        // something else.
        dlg->SetText(TCtl::EdtCPEinheiten, "400");
        dlg->SetText(TCtl::EdtSoundTime, "05,00");
        dlg->SetText(TCtl::EdtSoundDM, "01:00:00");
        dlg->SetText(TCtl::EdtRedial, "30");
    }

    // findChild also matches derived classes, so W<QAbstractButton> finds push buttons, check
    // boxes and radio buttons alike. An unknown name fails the test but still returns null, since
    // ASSERT_ macros only work in functions returning void; the name in the output tells which
    // widget to look for.
    template <class T> T* W(const char* name) const {
        auto* widget = dlg->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QTabWidget* Pages() const { return W<QTabWidget>("PageControl"); }

    void Show(TPage page) {
        dlg->show();
        dlg->activateWindow();
        // Without an active window Qt gives no widget the keyboard focus, and tests that type or
        // tab would check nothing. ASSERT_ leaves only this helper, so the calling test still runs
        // on after a failure here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        Pages()->setCurrentIndex(page);
        Settle();
    }
    // Handling one event can post others, such as a focus change put off until the current handler
    // has returned. Several passes give such follow-up work the chance to run before a test looks
    // at the result.
    static void Settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QLineEdit* Focus(const char* name) {
        auto* edit = W<QLineEdit>(name);
        // Moving the focus also makes the field that had it before run its leaving check, so
        // calling this after an invalid entry can raise a message.
        edit->setFocus(Qt::TabFocusReason);
        Settle();
        return edit;
    }
    // Replaces what the field shows by what is typed.
    QLineEdit* Type(const char* name, const QString& keys) {
        auto* edit = Focus(name);
        edit->clear();
        // In a field with an input mask, clear() leaves the blanks and separators standing. Typing
        // has to start at the first place of the mask, or the keys would land in later places.
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, keys);
        return edit;
    }
    void Tab() {
        // The key goes to the widget that really has the focus, so the dialog's own tab order and
        // leaving checks take part. Some widget must have the focus at this point, hence Show and
        // Focus or Type come first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Settle();
    }
    // Uses a real mouse click instead of calling accept(), so that a field being edited is left on
    // the way, just as for a user.
    void ClickOk() {
        QTest::mouseClick(W<QPushButton>("BtnOK"), Qt::LeftButton);
        Settle();
    }
    void Click(const char* name) {
        QTest::mouseClick(W<QAbstractButton>(name), Qt::LeftButton);
        Settle();
    }

    TFakeMessages messages;
    test::TScriptedSound sound;
    test::TFakeShell shell;
    int cityPlusResets = 0;
    int tOnlineResets = 0;
    // One entry for each call of the hook, in order, so a call without a real change shows up as a
    // surplus entry.
    std::vector<bool> hiddenChanges;
    std::vector<TFileRequest> requests;
    // An empty value stands for a file dialog that was cancelled, which is also the state at the
    // start of each test.
    std::optional<std::string> chosen;
    // Declared last so that it is destroyed first: the hooks capture this fixture and the dialog
    // works with the fakes, so these must outlive it.
    std::unique_ptr<TFrmOptions> dlg;
};

// ---------------------------------------------------------------- the form

TEST_F(FrmOptionsTest, FormHasFixedSizeTitleFontAndFourPagesStartingWithInfo) {
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Info/Optionen"));
    // Equal minimum and maximum sizes are what makes the window fixed; checking one of them would
    // still allow resizing in one direction.
    EXPECT_EQ(dlg->minimumSize(), QSize(332, 453));
    EXPECT_EQ(dlg->maximumSize(), QSize(332, 453));
    EXPECT_EQ(dlg->font().pixelSize(), 11);
    const QStringList tabs = {QStringLiteral("&Info"), QStringLiteral("&Allgemein"),
                              QStringLiteral("&Signale"),
                              QStringLiteral("&DFÜ-Netzwerk-Verbindungen")};
    // An ASSERT, because the loop and the widget() calls below rely on four pages being there.
    ASSERT_EQ(Pages()->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Pages()->tabText(i), tabs[i]);
    EXPECT_EQ(Pages()->widget(0)->objectName(), QStringLiteral("TabInfo"));
    EXPECT_EQ(Pages()->widget(3)->objectName(), QStringLiteral("TabConnections"));
    EXPECT_EQ(Pages()->currentIndex(), pgInfo);
    // The connections tab starts disabled and becomes usable through SetConnectionsPageEnabled,
    // which the dial-up tests call themselves.
    EXPECT_FALSE(Pages()->isTabEnabled(pgConnections));
    EXPECT_TRUE(W<QPushButton>("BtnOK")->isDefault());
    EXPECT_EQ(W<QPushButton>("BtnCancel")->text(), QStringLiteral("&Abbrechen"));
    EXPECT_EQ(W<QLabel>("LblVersion")->text(), QStringLiteral("Version 7.52"));
}

TEST_F(FrmOptionsTest, CaptionsAndHintsAreTheProgramsTexts) {
    // Names are paired with texts so that a failure prints the widget concerned. toStdString gives
    // UTF-8, so umlauts match only if this file is compiled with UTF-8 literals.
    const std::pair<const char*, const char*> captions[] = {
        {"ChkImmerVorne", "Immer im Vordergrund"},
        {"ChkMinimiert", "Minimiert Starten"},
        {"ChkAusblenden", "Manuellen Start/Stop-Knopf ausblenden"},
        {"ChkJump", "\"springendes\" Fenster"},
        {"ChkRequestName", "Verbindungsname für manuelle Verbindungen"},
        {"ChkWindowDisplay", "Anzeige in Titelleiste"},
        {"RadTitleShort", "DM/Zeit"},
        {"RadTitleLong", "Einheiten/DM/Zeit/Restzeit"},
        {"RadAnalog", "Analog"},
        {"RadISDN", "ISDN"},
        {"ChkAutomatik", "DFÜ-Netzwerk-Aktivität überwachen"},
        {"ChkAutoMaxMin", "Fenster automatisch wiederherstellen und minimieren"},
        {"ChkBeenden", "Kostolux nach Verbindungsende schließen"},
        {"ChkRedial", "Wahlwiederholung"},
        {"ChkShowError", "Fehlermeldungen anzeigen"},
    };
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(W<QAbstractButton>(name)->text().toStdString(), caption) << name;

    const std::pair<const char*, const char*> hints[] = {
        {"BtnResetCP", "Verbrauchte CityPlus-Einheiten auf 0 setzen"},
        {"BtnResetTOnline", "Verbrauchte T-Online-Freiminuten auf 0 setzen"},
        {"BtnBilanzo", "Bilanzo suchen"},
        {"BtnSound", "Sounddatei wählen"},
        {"BtnSound5", "Sounddatei wählen"},
        {"BtnPlay", "Sounddatei testen"},
        {"BtnPlay4", "Sounddatei testen"},
    };
    for (const auto& [name, hint] : hints)
        EXPECT_EQ(W<QAbstractButton>(name)->toolTip().toStdString(), hint) << name;

    // The order matters as much as the wording: skNone, skBeep and skSoundFile are used directly
    // as item indexes of these boxes.
    const QStringList kinds = {QStringLiteral("kein akustisches Signal"),
                               QStringLiteral("Windows Standardsignal"),
                               QStringLiteral("Sounddatei abspielen")};
    auto* combo = W<QComboBox>("CbxSound3");
    ASSERT_EQ(combo->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(combo->itemText(i), kinds[i]);
}

TEST_F(FrmOptionsTest, SignalRowsStandInTheirScreenOrder) {
    // The numbers in the names do not follow the screen: row 4 stands second and row 2 fourth.
    // Anyone sorting the rows by name would break the order the user sees.
    const char* order[] = {"PnlSound1", "PnlSound4", "PnlSound3", "PnlSound2", "Panel3"};
    // Starts below zero so that a first row at top 0 still counts as lying further down.
    int lastTop = -1;
    // The page has to be shown before its rows are measured, since positions are only reliable
    // once the layout has run.
    Show(pgSound);
    for (const char* name : order) {
        const int top = W<QWidget>(name)->geometry().top();
        EXPECT_GT(top, lastTop) << name;
        lastTop = top;
    }
    EXPECT_EQ(W<QLabel>("LblSound2")->text(),
              QStringLiteral("Nach erfolgreicher Netzwerkanmeldung"));
    EXPECT_EQ(W<QLabel>("LblSound5")->text(), QStringLiteral("Nach Verbindungsende"));
}

// The dialog as the program shows it: with the page "Kostenlimit" behind the others.
class FrmOptionsLayoutTest : public FrmOptionsTest {
protected:
    void SetUp() override {
        // The base class has to run first, because it creates the dialog that the extra page is
        // attached to.
        FrmOptionsTest::SetUp();
        auto* costs = new TCostLimitPage(*dlg); // owned by the dialog
        // Fixed texts instead of real counters keep the layout check repeatable. The first is
        // deliberately wide, with four digits before the comma and five-digit units.
        costs->usage = [] {
            return std::array<std::string, 3>{"9999,99 DM, 99999 Einheiten", "0,00 DM, 0 Einheiten",
                                              "12,34 DM, 103 Einheiten"};
        };
        dlg->SetConnectionsPageEnabled(true);
    }
};

// The widest values each field takes, at the dialog's fixed size.
TEST_F(FrmOptionsLayoutTest, EveryPageShowsItsTextsWhole) {
    for (const auto& [ctl, text] : {std::pair{TCtl::EdtCPTag, "31"},
                                    {TCtl::EdtCPEinheiten, "800"},
                                    {TCtl::EdtWarnZeit, "99"},
                                    {TCtl::EdtGridHeight, "99"},
                                    {TCtl::EdtSoundTime, "99,99"},
                                    {TCtl::EdtSoundDM, "23:59:59"},
                                    {TCtl::EdtRedial, "99"}})
        dlg->SetText(ctl, text);
    for (const char* period : {"Zeitraum", "Monat", "Tag"}) {
        // The object names are put together from the period: "Monat" gives ChkLimitMonat,
        // EdtLimitMonatDM and EdtLimitMonatEinheiten. Renaming one of these widgets therefore
        // breaks this loop without a search for the full name finding it.
        W<QCheckBox>((std::string("ChkLimit") + period).c_str())->setChecked(true);
        W<QLineEdit>((std::string("EdtLimit") + period + "DM").c_str())->setText("9999,99");
        W<QLineEdit>((std::string("EdtLimit") + period + "Einheiten").c_str())->setText("99999");
    }
    Show(pgInfo);
    // The wide texts must not have stretched the window, or the check below would measure more
    // room than the user gets.
    EXPECT_EQ(dlg->size(), QSize(332, 453));
    for (int i = 0; i < Pages()->count(); ++i) {
        // Each page is made the current one before it is measured, because a page that was not
        // shown yet may still have its unlaid-out geometry.
        Pages()->setCurrentIndex(i);
        Settle();
        test::ExpectWholeTexts(*Pages()->widget(i), Pages()->tabText(i).toStdString());
    }
}

// All five tabs stand in the bar side by side, their texts whole, with no scroll arrow. A tab
// may show its text in lines broken after a hyphen: it then holds the widest of the pieces, and
// its lines together the whole text.
TEST_F(FrmOptionsLayoutTest, EveryTabIsInViewAtOnce) {
    Show(pgInfo);
    const QTabBar* bar = Pages()->tabBar();
    ASSERT_EQ(bar->count(), 5);
    EXPECT_EQ(bar->tabText(4), QStringLiteral("&Kostenlimit"));
    const QFontMetrics metrics = bar->fontMetrics();
    for (int i = 0; i < bar->count(); ++i) {
        const QString text = test::ShownText(bar->tabText(i));
        const std::string what =
            text.toStdString() + " in " + QFontInfo(bar->font()).family().toStdString();
        const QRect tab = bar->tabRect(i);
        EXPECT_TRUE(bar->rect().contains(tab)) << what << " at " << tab.x() << " width "
                                               << tab.width() << " in a bar of " << bar->width();
        // tabRect is in the bar's own coordinates. It is mapped to the page control here, because
        // a bar wider than its parent could hold the tab completely and still have it cut off on
        // screen.
        EXPECT_TRUE(Pages()->rect().contains(QRect(bar->mapTo(Pages(), tab.topLeft()), tab.size())))
            << what << " beyond the page control";
        int widestPiece = 0;
        // The lookbehind splits after each hyphen and keeps it: "DFÜ-Netzwerk-Verbindungen"
        // becomes "DFÜ-", "Netzwerk-" and "Verbindungen". The hyphen thus counts towards the width
        // of its piece.
        for (const QString& piece : text.split(QRegularExpression(QStringLiteral("(?<=-)"))))
            widestPiece = std::max(widestPiece, metrics.horizontalAdvance(piece));
        EXPECT_GE(tab.width(), widestPiece) << what;
        // Four pixels are taken off for the border, and the rest is divided by the line spacing.
        // With a spacing of 14, a tab 34 high gives 30 / 14 = 2 lines; a very low tab still counts
        // as one.
        const int lines = std::max(1, (tab.height() - 4) / metrics.lineSpacing());
        // The lines together must offer at least the width of the unbroken text: two lines in a
        // tab 80 wide are enough for a text of up to 160.
        EXPECT_GE(lines * tab.width(), metrics.horizontalAdvance(text))
            << what << " in " << lines << " lines of " << tab.width();
    }
    // Qt's tab bar keeps its scroll arrows as tool button children even when they are not needed,
    // so what counts is that they are hidden, not that they do not exist.
    for (const QToolButton* scroll : bar->findChildren<QToolButton*>())
        EXPECT_FALSE(scroll->isVisible()) << "a scroll arrow is shown";
}

// Written without the fixture on purpose, because its SetUp already overwrites several of the
// values checked here. The hooks stay empty, so this also shows that the dialog can be built
// without them.
TEST(FrmOptionsDesign, DesignValuesHoldUntilTheLoad) {
    TFakeMessages messages;
    test::TScriptedSound sound;
    test::TFakeShell shell;
    TFrmOptions dlg(messages, sound, shell, {});
    EXPECT_EQ(dlg.SettingText(TCtl::EdtWarnZeit), "15");
    EXPECT_EQ(dlg.SettingText(TCtl::EdtCPTag), "0");
    EXPECT_EQ(dlg.SettingText(TCtl::EdtCPEinheiten), "0");
    EXPECT_EQ(dlg.SettingText(TCtl::EdtGridHeight), "");
    EXPECT_EQ(dlg.SettingText(TCtl::EdtSoundTime), "");
    EXPECT_EQ(dlg.SettingText(TCtl::EdtSoundDM), "");
    EXPECT_TRUE(dlg.Checked(TCtl::RadAnalog));
    EXPECT_FALSE(dlg.Checked(TCtl::RadISDN));
    EXPECT_FALSE(dlg.Checked(TCtl::ChkImmerVorne));
    // -1 means that no item is selected, which differs from the first item, "kein akustisches
    // Signal".
    EXPECT_EQ(dlg.ItemIndex(TCtl::CbxSound1), -1);
    EXPECT_TRUE(dlg.Enabled(TCtl::ChkAutomatik));
    EXPECT_FALSE(dlg.Checked(TCtl::ChkAutomatik));
}

// ---------------------------------------------------------------- input masks

struct TTyped {
    // The object name used for typing; ctl names the same field for reading the value back, so the
    // two must be changed together.
    const char* field;
    TCtl ctl;
    const char* keys;
    // The text as it is handed to the settings, including the separators the mask adds.
    const char* setting;
};

// GoogleTest finds this overload through the namespace of the type and uses it in failure output;
// otherwise it would print the bytes of the struct. It has to stay in the same namespace as
// TTyped.
void PrintTo(const TTyped& c, std::ostream* out) {
    *out << c.field << " typed \"" << c.keys << "\"";
}

class MaskedTyping : public FrmOptionsTest, public ::testing::WithParamInterface<TTyped> {};

TEST_P(MaskedTyping, SettingTextIsWhatTheMaskKeeps) {
    const auto& c = GetParam();
    // The page is derived from the order of the TCtl values: all up to EdtGridHeight are taken to
    // be on the page Allgemein, later ones on the signals page. EdtRedial is picked out beforehand
    // because it belongs to neither. Reordering TCtl can send a case to the wrong page.
    Show(c.ctl == TCtl::EdtRedial       ? pgConnections
         : c.ctl <= TCtl::EdtGridHeight ? pgCommon
                                        : pgSound);
    // The redial interval accepts keys only with its page enabled, monitoring on and redial on.
    // Show ran before that, so the page is selected once more after enabling it.
    if (c.ctl == TCtl::EdtRedial) {
        dlg->SetConnectionsPageEnabled(true);
        dlg->SetChecked(TCtl::ChkAutomatik, true);
        dlg->SetChecked(TCtl::ChkRedial, true);
        Pages()->setCurrentIndex(pgConnections);
    }
    Type(c.field, QString::fromUtf8(c.keys));
    EXPECT_EQ(dlg->SettingText(c.ctl), c.setting);
    EXPECT_EQ(dlg->Text(c.ctl), c.setting);
}

// The cases cover what a mask does to keys. A key too many is dropped ("157" gives "15"),
// separators are filled in ("0500" gives "05,00"), a separator typed in its own place is not
// doubled ("12,5" stays), and a leading blank is kept (" 10000" gives " 1:00:00").
INSTANTIATE_TEST_SUITE_P(
    Fields, MaskedTyping,
    ::testing::Values(TTyped{"EdtCPTag", TCtl::EdtCPTag, "1", "1"},
                      TTyped{"EdtCPTag", TCtl::EdtCPTag, "15", "15"},
                      TTyped{"EdtCPTag", TCtl::EdtCPTag, "157", "15"},
                      TTyped{"EdtCPEinheiten", TCtl::EdtCPEinheiten, "400", "400"},
                      TTyped{"EdtCPEinheiten", TCtl::EdtCPEinheiten, "8", "8"},
                      TTyped{"EdtWarnZeit", TCtl::EdtWarnZeit, "15", "15"},
                      TTyped{"EdtWarnZeit", TCtl::EdtWarnZeit, "7", "7"},
                      TTyped{"EdtGridHeight", TCtl::EdtGridHeight, "", ""},
                      TTyped{"EdtGridHeight", TCtl::EdtGridHeight, "18", "18"},
                      TTyped{"EdtSoundTime", TCtl::EdtSoundTime, "0500", "05,00"},
                      TTyped{"EdtSoundTime", TCtl::EdtSoundTime, "12,5", "12,5"},
                      TTyped{"EdtSoundDM", TCtl::EdtSoundDM, "010000", "01:00:00"},
                      TTyped{"EdtSoundDM", TCtl::EdtSoundDM, " 10000", " 1:00:00"},
                      TTyped{"EdtSoundDM", TCtl::EdtSoundDM, "123456", "12:34:56"},
                      TTyped{"EdtRedial", TCtl::EdtRedial, "120", "120"},
                      TTyped{"EdtRedial", TCtl::EdtRedial, "5", "5"}),
    [](const ::testing::TestParamInfo<TTyped>& info) {
        // GoogleTest wants unique test names made of letters, digits and underscores. The same
        // field occurs several times and the keys can contain blanks or commas, so the index makes
        // the difference.
        return std::string(info.param.field) + "_" + std::to_string(info.index);
    });

TEST_F(FrmOptionsTest, StoredTextsComeBackUnchanged) {
    const std::pair<TCtl, const char*> stored[] = {
        {TCtl::EdtCPTag, "1"},
        {TCtl::EdtCPTag, "15"},
        {TCtl::EdtCPEinheiten, "400"},
        {TCtl::EdtCPEinheiten, "30"},
        {TCtl::EdtWarnZeit, "15"},
        {TCtl::EdtWarnZeit, "5"},
        {TCtl::EdtGridHeight, ""},
        {TCtl::EdtGridHeight, "20"},
        {TCtl::EdtSoundTime, "05,00"},
        {TCtl::EdtSoundTime, "99,99"},
        {TCtl::EdtSoundDM, "01:00:00"},
        {TCtl::EdtSoundDM, " 1:00:00"},
        {TCtl::EdtRedial, "30"},
        {TCtl::EdtRedial, "999"},
        {TCtl::EdtSound3, "/home/ich/Töne/ding dong.wav"},
        {TCtl::EdtBilanzo, "/opt/bilanzo/bilanzo"},
    };
    // Some fields occur twice in a row, with a long and a short value, so a text must also replace
    // the previous one completely, down to the empty grid height.
    for (const auto& [ctl, text] : stored) {
        dlg->SetText(ctl, text);
        EXPECT_EQ(dlg->Text(ctl), text);
    }
    // A hand-edited one-digit hour still means that hour.
    dlg->SetText(TCtl::EdtSoundDM, "1:00:00");
    // The hour is filled up on the left to the mask's two places, so the result equals the form a
    // typed " 10000" gives, and the mask accepts it as complete.
    EXPECT_EQ(dlg->Text(TCtl::EdtSoundDM), " 1:00:00");
    EXPECT_TRUE(W<QLineEdit>("EdtSoundDM")->hasAcceptableInput());
}

TEST_F(FrmOptionsTest, FieldWithMissingRequiredDigitsCannotBeLeft) {
    Show(pgSound);
    // Only the part before the comma is filled, so the mask is not satisfied and the field counts
    // as incomplete.
    auto* amount = Type("EdtSoundTime", QStringLiteral("05"));
    Tab();
    EXPECT_EQ(messages.Texts(Kind::Error), std::vector<std::string>{InvalidInput});
    EXPECT_EQ(dlg->focusWidget(), amount);

    // OK refuses as well and the dialog stays open.
    ClickOk();
    // One more message, not two: leaving the field and pressing OK together may complain only
    // once.
    EXPECT_EQ(messages.Texts(Kind::Error).size(), 2u);
    EXPECT_TRUE(dlg->isVisible());

    // Completed, it can be left, and OK closes.
    QTest::keyClicks(amount, QStringLiteral("00"));
    // The two digits typed after the refusals land behind the comma. This works only because the
    // field kept both its text and its cursor position when the focus was returned.
    EXPECT_EQ(dlg->SettingText(TCtl::EdtSoundTime), "05,00");
    ClickOk();
    // The count is still 2, so the completed value raised no further message.
    EXPECT_EQ(messages.Texts(Kind::Error).size(), 2u);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

TEST_F(FrmOptionsTest, EscTakesBackTheEditThenCancelsWithoutChecking) {
    Show(pgSound);
    auto* time = Type("EdtSoundDM", QStringLiteral("02"));
    QTest::keyClick(time, Qt::Key_Escape);
    // Esc restores the text from before the edit, here the value from SetUp, and is used up by
    // that: the dialog stays open.
    EXPECT_EQ(dlg->SettingText(TCtl::EdtSoundDM), "01:00:00");
    EXPECT_TRUE(dlg->isVisible());

    Type("EdtSoundDM", QStringLiteral("02"));
    // The field is incomplete again and loses the focus to the button. Cancel must still close
    // without a message, or the user could not get out of a wrong entry.
    Click("BtnCancel");
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_TRUE(messages.shown.empty());
}

// ---------------------------------------------------------------- range checks

struct TRangeCase {
    const char* field;
    const char* value;
    // Compared as a whole text, so each case also states which of the two range messages has to
    // appear.
    const char* message; // nullptr: accepted
};

void PrintTo(const TRangeCase& c, std::ostream* out) {
    *out << c.field << " = " << c.value;
}

class RangeOnOk : public FrmOptionsTest, public ::testing::WithParamInterface<TRangeCase> {};

TEST_P(RangeOnOk, OutOfRangeKeepsTheDialogOpenWithTheFocusInTheField) {
    // The fixture gives the other field a valid value, so a refusal can only come from the field
    // typed here.
    const auto& c = GetParam();
    Show(pgCommon);
    auto* edit = Type(c.field, QString::fromLatin1(c.value));
    ClickOk();
    if (c.message == nullptr) {
        // Only errors are checked, not all messages: changing the start day from 1 to 31 is valid
        // but brings up the reset questions.
        EXPECT_TRUE(messages.Texts(Kind::Error).empty());
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
    } else {
        // Exactly one error is expected, although the value is met both when the field is left and
        // when OK checks it.
        EXPECT_EQ(messages.Texts(Kind::Error), std::vector<std::string>{c.message});
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->focusWidget(), edit);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, RangeOnOk,
                         ::testing::Values(TRangeCase{"EdtCPTag", "0", StartDayRange},
                                           TRangeCase{"EdtCPTag", "31", nullptr},
                                           TRangeCase{"EdtCPTag", "32", StartDayRange},
                                           TRangeCase{"EdtCPEinheiten", "800", nullptr},
                                           TRangeCase{"EdtCPEinheiten", "801", AllowanceRange},
                                           TRangeCase{"EdtCPEinheiten", "0", AllowanceRange}),
                         [](const ::testing::TestParamInfo<TRangeCase>& info) {
                             // Field and value together must be unique, since no index is added; a
                             // repeated pair would give two tests the same name, which GoogleTest
                             // rejects.
                             return std::string(info.param.field) + "_" + info.param.value;
                         });

TEST_F(FrmOptionsTest, LeavingWithAValueOutOfRangeBringsTheFocusBack) {
    Show(pgCommon);
    // 801 fits the three places of the mask, so it is the range check that stops it and not the
    // mask.
    auto* allowance = Type("EdtCPEinheiten", QStringLiteral("801"));
    Tab();
    EXPECT_EQ(messages.Texts(Kind::Error), std::vector<std::string>{AllowanceRange});
    EXPECT_EQ(dlg->focusWidget(), allowance);
}

TEST_F(FrmOptionsTest, OkChecksStartDayAndAllowanceWhereverTheFocusIs) {
    dlg->SetText(TCtl::EdtCPTag, "32"); // e.g. from a hand-edited file
    Show(pgSound);
    Focus("EdtWarnZeit");
    ClickOk();
    // A single error also shows that setting the value from the program stayed silent; the check
    // came with OK.
    EXPECT_EQ(messages.Texts(Kind::Error), std::vector<std::string>{StartDayRange});
    EXPECT_TRUE(dlg->isVisible());
    // OK has to turn back to the page of the wrong field first, because a field on a hidden page
    // cannot show the user where the focus is.
    EXPECT_EQ(Pages()->currentIndex(), pgCommon);
    EXPECT_EQ(dlg->focusWidget(), W<QLineEdit>("EdtCPTag"));
}

// ---------------------------------------------------------------- counter reset

TEST_F(FrmOptionsTest, ChangedStartDayAsksBothResetQuestionsUnchangedAsksNone) {
    Show(pgCommon);
    Focus("EdtCPTag");
    Tab();
    // Passing through the field without a change must not ask anything; what counts is the
    // comparison with the old value, not the leaving itself.
    EXPECT_TRUE(messages.shown.empty());

    Type("EdtCPTag", QStringLiteral("15"));
    Tab();
    // CityPlus is asked about before T-Online. AnsweredNoNothingIsReset relies on this order for
    // its list of answers.
    EXPECT_EQ(messages.Texts(Kind::Confirm), (std::vector<std::string>{AskCityPlus, AskTOnline}));
    EXPECT_EQ(cityPlusResets, 0); // nothing before OK
}

TEST_F(FrmOptionsTest, ConfirmedResetsApplyOnlyAtOkOfTheSameShowing) {
    // Every question is answered with yes from here on, so a counter that stays at 0 is due to the
    // timing and not to the answer.
    messages.defaultAnswer = true;
    Show(pgCommon);
    Click("BtnResetCP");
    Click("BtnResetTOnline");
    EXPECT_EQ(messages.Texts(Kind::Confirm), (std::vector<std::string>{AskCityPlus, AskTOnline}));
    Click("BtnCancel");
    EXPECT_EQ(cityPlusResets, 0);
    EXPECT_EQ(tOnlineResets, 0);

    // The confirmation of the cancelled showing does not count any more.
    Show(pgCommon);
    ClickOk();
    // A confirmation is bound to the showing in which it was given. If it survived Cancel, the
    // next OK would clear a counter the user had decided to keep.
    EXPECT_EQ(cityPlusResets, 0);
    EXPECT_EQ(tOnlineResets, 0);

    Show(pgCommon);
    Click("BtnResetCP");
    ClickOk();
    EXPECT_EQ(cityPlusResets, 1);
    // Only CityPlus was confirmed in this showing, so the two confirmations are kept apart.
    EXPECT_EQ(tOnlineResets, 0);

    Show(pgCommon);
    ClickOk();
    // OK uses the confirmation up; showing the dialog again and pressing OK does not reset a
    // second time.
    EXPECT_EQ(cityPlusResets, 1);
}

TEST_F(FrmOptionsTest, AnsweredNoNothingIsReset) {
    // The answers are taken in the order of the questions: no for CityPlus, yes for T-Online. The
    // counters below must therefore end at 0 and 1.
    messages.answers = {false, true};
    Show(pgCommon);
    Type("EdtCPTag", QStringLiteral("20"));
    ClickOk(); // leaving the field by OK asks as well
    EXPECT_EQ(messages.Texts(Kind::Confirm).size(), 2u);
    // A no only declines the reset; it does not hold back OK.
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(cityPlusResets, 0);
    EXPECT_EQ(tOnlineResets, 1);
}

// ---------------------------------------------------------------- signals page

struct TRow {
    TCtl kind;
    const char* combo;
    const char* file;
    const char* choose;
    const char* play;
    // True for the rows that only make sense while the dial-up network is monitored: after login
    // (2) and after hanging up (5).
    bool monitored;
};

// The names are written out in full because they cannot be built from the row number: the first
// row has EdtSound, BtnSound and BtnPlay without a digit.
const TRow Rows[] = {
    {TCtl::CbxSound1, "CbxSound1", "EdtSound", "BtnSound", "BtnPlay", false},
    {TCtl::CbxSound2, "CbxSound2", "EdtSound2", "BtnSound2", "BtnPlay2", true},
    {TCtl::CbxSound3, "CbxSound3", "EdtSound3", "BtnSound3", "BtnPlay3", false},
    {TCtl::CbxSound4, "CbxSound4", "EdtSound4", "BtnSound4", "BtnPlay4", false},
    {TCtl::CbxSound5, "CbxSound5", "EdtSound5", "BtnSound5", "BtnPlay5", true},
};

TEST_F(FrmOptionsTest, FileFieldAndButtonsOnlyWithSoundFile) {
    // Rows 2 and 5 are greyed while monitoring is off, whatever their kind; with it on, the kind
    // alone decides here.
    dlg->SetChecked(TCtl::ChkAutomatik, true);
    for (const auto& row : Rows) {
        // 7 is an index the box does not have, as a damaged setting might supply. It has to stay
        // last, because the check after the loop looks at what it leaves behind.
        for (const int kind : {int{skNone}, int{skBeep}, int{skSoundFile}, 7}) {
            dlg->SetItemIndex(row.kind, kind);
            const bool on = kind == skSoundFile;
            EXPECT_EQ(W<QWidget>(row.file)->isEnabled(), on) << row.combo << kind;
            EXPECT_EQ(W<QWidget>(row.choose)->isEnabled(), on) << row.combo << kind;
            EXPECT_EQ(W<QWidget>(row.play)->isEnabled(), on) << row.combo << kind;
        }
        EXPECT_EQ(dlg->ItemIndex(row.kind), -1); // 7 selects no item
        // The user's choice runs the same rule.
        W<QComboBox>(row.combo)->setCurrentIndex(skSoundFile);
        EXPECT_TRUE(W<QWidget>(row.play)->isEnabled()) << row.combo;
        W<QComboBox>(row.combo)->setCurrentIndex(skNone);
        EXPECT_FALSE(W<QWidget>(row.file)->isEnabled()) << row.combo;
    }
}

TEST_F(FrmOptionsTest, LoginAndHangUpRowsFollowTheMonitoring) {
    dlg->SetConnectionsPageEnabled(true);
    for (const auto& row : Rows)
        dlg->SetItemIndex(row.kind, skSoundFile);
    // All rows are set to a sound file beforehand, so anything disabled from here on is due to the
    // monitoring.
    dlg->SetChecked(TCtl::ChkAutomatik, false);
    for (const auto& row : Rows) {
        EXPECT_EQ(dlg->Enabled(row.kind), !row.monitored) << row.combo;
        EXPECT_EQ(W<QWidget>(row.file)->isEnabled(), !row.monitored) << row.combo;
        EXPECT_EQ(W<QWidget>(row.play)->isEnabled(), !row.monitored) << row.combo;
    }
    EXPECT_FALSE(W<QWidget>("LblSound2")->isEnabled());
    EXPECT_FALSE(W<QWidget>("LblSound5")->isEnabled());

    Show(pgConnections);
    // A real click this time, so the rows must follow the user's change just as they follow
    // SetChecked.
    Click("ChkAutomatik");
    ASSERT_TRUE(dlg->Checked(TCtl::ChkAutomatik));
    for (const auto& row : Rows) {
        EXPECT_TRUE(dlg->Enabled(row.kind)) << row.combo;
        EXPECT_TRUE(W<QWidget>(row.choose)->isEnabled()) << row.combo;
    }
    // With monitoring on, the kind still rules the file field.
    dlg->SetItemIndex(TCtl::CbxSound5, skBeep);
    // The two conditions are combined: a file field needs monitoring where its row depends on it,
    // and also the kind "Sounddatei abspielen".
    EXPECT_FALSE(W<QWidget>("EdtSound5")->isEnabled());
}

TEST_F(FrmOptionsTest, FailedTestNamesTheRowsMessage) {
    Show(pgSound);
    dlg->SetItemIndex(TCtl::CbxSound1, skSoundFile);
    dlg->SetItemIndex(TCtl::CbxSound3, skSoundFile);
    dlg->SetText(TCtl::EdtSound, "/snd/ende.wav");
    dlg->SetText(TCtl::EdtSound3, "/snd/betrag.wav");

    sound.playable = true;
    Click("BtnPlay");
    EXPECT_TRUE(messages.shown.empty());

    sound.playable = false;
    Click("BtnPlay");
    Click("BtnPlay3");
    // The rows have different wordings, the first "Abspielfehler!" and the third "Fehler beim
    // Abspielen!", so the message must come from the row and not from a shared text.
    EXPECT_EQ(messages.Texts(Kind::Error),
              (std::vector<std::string>{"Abspielfehler!", "Fehler beim Abspielen!"}));
    // Failed attempts are recorded too: the first file appears twice, once for the successful
    // click and once for the failed one.
    EXPECT_EQ(sound.played,
              (std::vector<std::string>{"/snd/ende.wav", "/snd/ende.wav", "/snd/betrag.wav"}));
}

TEST_F(FrmOptionsTest, ChooseButtonPutsThePickedSoundIntoTheRow) {
    Show(pgSound);
    // The choose button is enabled only for this kind; without it the clicks below would do
    // nothing.
    dlg->SetItemIndex(TCtl::CbxSound4, skSoundFile);
    dlg->SetText(TCtl::EdtSound4, "/snd/alt.wav");

    chosen = std::nullopt; // cancelled
    Click("BtnSound4");
    EXPECT_EQ(dlg->Text(TCtl::EdtSound4), "/snd/alt.wav");

    chosen = "/snd/neu.wav";
    Click("BtnSound4");
    EXPECT_EQ(dlg->Text(TCtl::EdtSound4), "/snd/neu.wav");
    // Cancelled requests are recorded as well, so two clicks make two entries. The ASSERT protects
    // the indexing below.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].title, "Sounddatei auswählen");
    EXPECT_EQ(requests[0].filter, "Sounddateien (*.wav)");
    EXPECT_EQ(requests[0].defaultSuffix, "wav");
    // The path currently in the row is offered as the starting point. The first request came
    // before the new file was picked, hence the old path.
    EXPECT_EQ(requests[0].proposed, "/snd/alt.wav");
}

TEST_F(FrmOptionsTest, BilanzoTakesOnlyAnExecutableFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("bilanzo"));
    const QString document = folder.filePath(QStringLiteral("liesmich.txt"));
    for (const QString& path : {program, document}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Only this file gets the right to execute; the text document keeps the default permissions,
    // and that is the sole difference the dialog can go by, as both files are empty.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Show(pgCommon);
    dlg->SetText(TCtl::EdtBilanzo, "/alt/bilanzo");

    chosen = document.toStdString();
    Click("BtnBilanzo");
    // The request already asks for executables only, yet the answer is checked again: a document
    // that comes back all the same leaves the old path in place.
    EXPECT_EQ(dlg->Text(TCtl::EdtBilanzo), "/alt/bilanzo");

    chosen = program.toStdString();
    Click("BtnBilanzo");
    EXPECT_EQ(dlg->Text(TCtl::EdtBilanzo), program.toStdString());
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].title, "Programm wählen");
    EXPECT_EQ(requests[0].filter, "Programme (*)");
    EXPECT_TRUE(requests[0].executableOnly);
    EXPECT_EQ(requests[0].proposed, "/alt/bilanzo");
    EXPECT_EQ(dlg->LastProgram(), program.toStdString());
}

// ---------------------------------------------------------------- page Allgemein

TEST_F(FrmOptionsTest, TitleBarOffGreysTheFormatsButKeepsTheChoice) {
    Show(pgCommon);
    dlg->SetChecked(TCtl::ChkWindowDisplay, true);
    dlg->SetChecked(TCtl::RadTitleLong, true);
    // Set explicitly so that the starting point is clear: the long format is chosen and the short
    // one is not.
    dlg->SetChecked(TCtl::RadTitleShort, false);
    EXPECT_TRUE(dlg->Enabled(TCtl::RadTitleShort));

    Click("ChkWindowDisplay");
    EXPECT_FALSE(dlg->Checked(TCtl::ChkWindowDisplay));
    EXPECT_FALSE(dlg->Enabled(TCtl::RadTitleShort));
    EXPECT_FALSE(dlg->Enabled(TCtl::RadTitleLong));
    // The format is greyed but not cleared, so switching the title display on again brings back
    // the user's choice.
    EXPECT_TRUE(dlg->Checked(TCtl::RadTitleLong));
    EXPECT_FALSE(dlg->Checked(TCtl::RadTitleShort));

    Click("ChkWindowDisplay");
    EXPECT_TRUE(dlg->Enabled(TCtl::RadTitleLong));
    EXPECT_TRUE(dlg->Checked(TCtl::RadTitleLong));
}

TEST_F(FrmOptionsTest, RadioPairsAreExclusiveAndCanBeCleared) {
    dlg->SetChecked(TCtl::RadISDN, true);
    EXPECT_FALSE(dlg->Checked(TCtl::RadAnalog));
    dlg->SetChecked(TCtl::RadAnalog, true);
    EXPECT_FALSE(dlg->Checked(TCtl::RadISDN));

    dlg->SetChecked(TCtl::RadTitleLong, true);
    dlg->SetChecked(TCtl::RadTitleLong, false);
    // Qt does not let the checked button of an exclusive group be unchecked by itself, so the
    // dialog has to do more than call setChecked(false). Both buttons can then be off, which a
    // load needs when it sets each one from its own stored value.
    EXPECT_FALSE(dlg->Checked(TCtl::RadTitleLong));
    EXPECT_FALSE(dlg->Checked(TCtl::RadTitleShort));
}

TEST_F(FrmOptionsTest, StartStopButtonRearrangesOnlyOnARealChange) {
    Show(pgCommon);
    Click("ChkAusblenden");
    // The hook is called with the new state, true for hidden.
    EXPECT_EQ(hiddenChanges, std::vector<bool>{true});
    dlg->SetChecked(TCtl::ChkAusblenden, true); // as a load with the same value
    EXPECT_EQ(hiddenChanges, std::vector<bool>{true});
    dlg->SetChecked(TCtl::ChkAusblenden, false);
    // Setting the same value again added no entry; only the real change back to false did.
    EXPECT_EQ(hiddenChanges, (std::vector<bool>{true, false}));
}

// ---------------------------------------------------------------- dial-up options

TEST_F(FrmOptionsTest, RedialDecidesBetweenIntervalAndErrorMessages) {
    dlg->SetConnectionsPageEnabled(true);
    EXPECT_TRUE(Pages()->isTabEnabled(pgConnections));
    dlg->SetChecked(TCtl::ChkAutomatik, true);
    dlg->SetChecked(TCtl::ChkRedial, true);
    EXPECT_TRUE(dlg->Enabled(TCtl::EdtRedial));
    // Interval and error messages exclude each other: with redial on, the interval can be edited
    // and the choice of error messages is greyed, and the other way round with redial off.
    EXPECT_FALSE(dlg->Enabled(TCtl::ChkShowError));
    dlg->SetChecked(TCtl::ChkRedial, false);
    EXPECT_FALSE(dlg->Enabled(TCtl::EdtRedial));
    EXPECT_TRUE(dlg->Enabled(TCtl::ChkShowError));

    dlg->SetChecked(TCtl::ChkRedial, true);
    dlg->SetChecked(TCtl::ChkAutomatik, false);
    // Redial is still checked here, but monitoring off overrides it and greys everything that
    // depends on it, the interval included.
    for (TCtl ctl : {TCtl::ChkAutoMaxMin, TCtl::ChkBeenden, TCtl::ChkRedial, TCtl::EdtRedial,
                     TCtl::ChkShowError})
        EXPECT_FALSE(dlg->Enabled(ctl)) << static_cast<int>(ctl);
    // The box itself has to stay usable, or monitoring could not be switched on again.
    EXPECT_TRUE(dlg->Enabled(TCtl::ChkAutomatik));
}

TEST_F(FrmOptionsTest, WithoutDialUpMonitoringIsOffForGood) {
    // Switched on first, so that the checks below show it being taken away and not just its
    // initial state.
    dlg->SetChecked(TCtl::ChkAutomatik, true);
    dlg->SetItemIndex(TCtl::CbxSound2, skBeep);
    dlg->SetDialUpAvailable(false);
    EXPECT_FALSE(dlg->Checked(TCtl::ChkAutomatik));
    EXPECT_FALSE(dlg->Enabled(TCtl::ChkAutomatik));
    EXPECT_FALSE(dlg->Enabled(TCtl::CbxSound2));
    // The page's state is not the box's own: without entries it is still usable.
    TFrmOptions other(messages, sound, shell, {});
    EXPECT_TRUE(other.Enabled(TCtl::ChkAutomatik));
    // The widget reports disabled because Qt counts a disabled parent page in isEnabled(), while
    // Enabled() gives the box's own state. Code that saves or loads options must not confuse the
    // two.
    EXPECT_FALSE(other.Control(TCtl::ChkAutomatik)->isEnabled());
}

TEST_F(FrmOptionsTest, NonOptionControlsAreIgnored) {
    // TCtl also holds controls that are not part of this dialog. Setting them has no effect, and
    // reading them gives a neutral value: false, an empty text, -1 or a null pointer. Callers of
    // Control therefore have to expect null.
    dlg->SetChecked(TCtl::MnuCityPlus, true);
    dlg->SetText(TCtl::MnuCityPlus, "x");
    dlg->SetItemIndex(TCtl::RadDarstellung, 1);
    EXPECT_FALSE(dlg->Checked(TCtl::MnuCityPlus));
    EXPECT_EQ(dlg->Text(TCtl::MnuCityPlus), "");
    EXPECT_EQ(dlg->ItemIndex(TCtl::RadDarstellung), -1);
    EXPECT_FALSE(dlg->Enabled(TCtl::MnuCityPlus));
    EXPECT_EQ(dlg->Control(TCtl::MnuCityPlus), nullptr);
}

// ---------------------------------------------------------------- page Info

TEST_F(FrmOptionsTest, LinksOpenTheirTargetsThroughTheShell) {
    Show(pgInfo);
    for (const char* name : {"LblMail", "LblHomepage", "LblBilanzoHomepage"}) {
        auto* link = W<QLabel>(name);
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor) << name;
        // No Settle is needed afterwards: the shell is called while the click is being handled.
        QTest::mouseClick(link, Qt::LeftButton);
    }
    // The targets are expected in the order of the clicks, one for each label, so a mixed-up link
    // is noticed as well as a dead one.
    EXPECT_EQ(shell.opened, (std::vector<std::string>{"mailto:kostolux@example.org",
                                                      "https://example.org/kostolux",
                                                      "https://example.org/onlinebilanzo"}));
}

} // namespace
} // namespace kostolux
