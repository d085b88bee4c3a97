// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/widgets/FrmQryName.h"

#include "TempFolder.h"
#include "settings/IniFile.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace kostolux::test {
namespace {

// Checks the prompt for a connection name and the history it keeps in the [History] section of an
// INI file in a temporary folder. The prompt's exec hook takes the place of the modal run: Ask
// sets the field and returns a result at once, while the keyboard tests run the real dialog and
// let a timer type into it. Either way the test then compares the returned name, and mostly the
// stored history as well.
class NamePrompt : public ::testing::Test {
protected:
    std::filesystem::path Ini() const { return folder_.Path() / "kostolux.INI"; }
    // Answers the dialog: sets the field, then OK or Cancel.
    std::optional<std::string> Ask(const std::string& preset, const char* typed, bool ok,
                                   std::string* shown = nullptr) {
        // A new prompt for each call, so a name offered by a later call has to come from the INI
        // file.
        TNameHistoryPrompt prompt(Ini(), nullptr);
        prompt.exec = [&](TFrmQryName& dialog) {
            // Read before the field is changed: this is what the dialog opened with.
            if (shown)
                *shown = dialog.Text();
            // A null pointer leaves the field as it opened, while "" empties it; the tests need
            // both.
            if (typed)
                dialog.CbxName()->setEditText(QString::fromUtf8(typed));
            return ok ? QDialog::Accepted : QDialog::Rejected;
        };
        return prompt.AskConnectionName(preset);
    }
    TTempFolder folder_;
};

TEST_F(NamePrompt, OpensEmptyWithoutHistoryAndRemembersWhatOkGives) {
    // Starts as "?", so that the empty text expected below proves the hook has run.
    std::string shown = "?";
    EXPECT_EQ(Ask("", "Büro", true, &shown), "Büro");
    EXPECT_EQ(shown, "");
    EXPECT_EQ(Ask("", nullptr, true, &shown), "Büro"); // the last name is offered first
    EXPECT_EQ(shown, "Büro");
    EXPECT_EQ(TIniFile(Ini()).ReadString("History", "0", ""), "Büro");
}

TEST_F(NamePrompt, APresetIsShownInsteadOfTheHistory) {
    // Fills the history first, as otherwise there would be nothing for the preset to win over.
    Ask("", "alt", true);
    std::string shown;
    EXPECT_EQ(Ask("Vorgabe", nullptr, true, &shown), "Vorgabe");
    EXPECT_EQ(shown, "Vorgabe");
}

TEST_F(NamePrompt, CancelAndEmptyOkLeaveTheHistoryAlone) {
    Ask("", "eins", true);
    EXPECT_EQ(Ask("Vorgabe", nullptr, false), std::nullopt);
    // OK on an empty field gives an empty string and not nullopt, so a caller can tell it from a
    // cancel.
    EXPECT_EQ(Ask("", "", true), "");
    EXPECT_EQ(TIniFile(Ini()).ReadSectionValues("History").size(), 1u);
}

TEST_F(NamePrompt, TheDialogIsCalledVerbindungsname) {
    TFrmQryName dialog({"a", "b"}, "", nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Verbindungsname");
    // Two names and no preset give exactly two items, with no blank one added, and the first is
    // offered.
    EXPECT_EQ(dialog.CbxName()->count(), 2);
    EXPECT_TRUE(dialog.CbxName()->isEditable());
    EXPECT_EQ(dialog.Text(), "a");
}

// history is the stored list expected after OK, with the newest name first.
struct TTyped {
    const char* typed;
    const char* result;
    std::vector<std::string> history;
};

// GoogleTest finds this when it prints a parameter; without it the struct would be shown as raw
// bytes.
void PrintTo(const TTyped& t, std::ostream* out) {
    *out << t.typed;
}

// NamePrompt is already a test class, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class TypedName : public NamePrompt, public ::testing::WithParamInterface<TTyped> {};

// Keys typed into the open dialog, then Return; the dialog runs its own event loop.
TEST_P(TypedName, ReturnGivesExactlyWhatWasTyped) {
    WriteBytes(Ini(), "[History]\r\n0=Alpha\r\n1=beta\r\n");
    TNameHistoryPrompt prompt(Ini(), nullptr);
    prompt.exec = [&](TFrmQryName& dialog) {
        QPointer<TFrmQryName> open(&dialog);
        // Fires once the event loop of exec() below is running, since the keys need an open
        // dialog.
        QTimer::singleShot(0, &dialog, [&dialog] {
            QLineEdit* field = dialog.CbxName()->lineEdit();
            // The field opens with "Alpha" from the history, so it is cleared before typing.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, QString::fromUtf8(GetParam().typed));
            QTest::keyClick(field, Qt::Key_Return);
        });
        // A Return that did not reach OK leaves the dialog open: closed here, the test fails.
        QTimer::singleShot(3000, &dialog, [&dialog] { dialog.reject(); });
        return dialog.exec();
    };
    EXPECT_EQ(prompt.AskConnectionName(""), std::optional<std::string>(GetParam().result));
    const auto stored = TIniFile(Ini()).ReadSectionValues("History");
    std::vector<std::string> names;
    for (const auto& [key, value] : stored)
        names.push_back(value);
    EXPECT_EQ(names, GetParam().history);
}

// A name that differs only in case replaces the old one and moves to the front: "BETA" turns
// Alpha, beta into BETA, Alpha. "Alp" is the start of "Alpha" and must not be completed to it.
INSTANTIATE_TEST_SUITE_P(Keys, TypedName,
                         ::testing::Values(TTyped{"BETA", "BETA", {"BETA", "Alpha"}},
                                           TTyped{"Alp", "Alp", {"Alp", "Alpha", "beta"}},
                                           TTyped{"alpha", "alpha", {"alpha", "beta"}},
                                           TTyped{"Neu", "Neu", {"Neu", "Alpha", "beta"}}),
                         [](const auto& info) { return std::string(info.param.typed); });

// Key events as a German keyboard gives them: QTest::keyClicks takes only ASCII, so an umlaut
// goes as its key (Qt::Key_Adiaeresis for "ä" and "Ä") with its text, Shift for a capital.
void TypeKeys(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, static_cast<char>(c.unicode()));
            continue;
        }
        // For these letters Qt's key code equals the code of the capital: "ä" is U+00E4, its
        // capital U+00C4, and that is Qt::Key_Adiaeresis.
        const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
        const Qt::KeyboardModifiers shift = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::sendKeyEvent(QTest::Press, widget, key, QString(c), shift);
        QTest::sendKeyEvent(QTest::Release, widget, key, QString(c), shift);
    }
}

// Umlauts typed as keys keep their letter case in the result and the history, also where the
// history holds the name in the other case.
class TypedUmlauts : public NamePrompt, public ::testing::WithParamInterface<TTyped> {};

TEST_P(TypedUmlauts, KeepTheirCase) {
    // The INI file is written in Windows-1252.
    WriteBytes(Ini(), "[History]\r\n0=b\xFCro \xE4rger\r\n1=\xC4RGER\r\n");
    TNameHistoryPrompt prompt(Ini(), nullptr);
    prompt.exec = [&](TFrmQryName& dialog) {
        QTimer::singleShot(0, &dialog, [&dialog] {
            QLineEdit* field = dialog.CbxName()->lineEdit();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Delete);
            TypeKeys(field, QString::fromUtf8(GetParam().typed));
            QTest::keyClick(field, Qt::Key_Return);
        });
        // Without this a Return that closes nothing would leave exec() waiting for good.
        QTimer::singleShot(3000, &dialog, [&dialog] { dialog.reject(); });
        return dialog.exec();
    };
    EXPECT_EQ(prompt.AskConnectionName(""), std::optional<std::string>(GetParam().result));
    std::vector<std::string> names;
    for (const auto& [key, value] : TIniFile(Ini()).ReadSectionValues("History"))
        names.push_back(value);
    // Compared with UTF-8 literals, so the single-byte umlauts of the file must have been
    // converted on reading.
    EXPECT_EQ(names, GetParam().history);
}

// Ignoring case has to work beyond ASCII: "ärger" replaces "ÄRGER", and "Büro Ärger" replaces
// "büro ärger" but leaves "ÄRGER", as whole names are compared. The cases are named by index
// because GoogleTest allows no spaces or umlauts in test names.
INSTANTIATE_TEST_SUITE_P(
    Keys, TypedUmlauts,
    ::testing::Values(TTyped{"Büro Ärger", "Büro Ärger", {"Büro Ärger", "ÄRGER"}},
                      TTyped{"ärger", "ärger", {"ärger", "büro ärger"}},
                      TTyped{"Öl", "Öl", {"Öl", "büro ärger", "ÄRGER"}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

} // namespace
} // namespace kostolux::test
