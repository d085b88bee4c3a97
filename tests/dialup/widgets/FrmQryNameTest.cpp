// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrmQryName.h"
#include "IniFile.h"
#include "TempFolder.h"

#include <QComboBox>
#include <QDialog>

#include <gtest/gtest.h>

namespace kostolux::test {
namespace {

class NamePrompt : public ::testing::Test {
protected:
    std::filesystem::path Ini() const { return folder_.Path() / "kostolux.INI"; }
    // Answers the dialog: sets the field, then OK or Cancel.
    std::optional<std::string> Ask(const std::string& preset, const char* typed, bool ok,
                                   std::string* shown = nullptr) {
        TNameHistoryPrompt prompt(Ini(), nullptr);
        prompt.exec = [&](TFrmQryName& dialog) {
            if (shown)
                *shown = dialog.Text();
            if (typed)
                dialog.CbxName()->setEditText(QString::fromUtf8(typed));
            return ok ? QDialog::Accepted : QDialog::Rejected;
        };
        return prompt.AskConnectionName(preset);
    }
    TTempFolder folder_;
};

TEST_F(NamePrompt, OpensEmptyWithoutHistoryAndRemembersWhatOkGives) {
    std::string shown = "?";
    EXPECT_EQ(Ask("", "Büro", true, &shown), "Büro");
    EXPECT_EQ(shown, "");
    EXPECT_EQ(Ask("", nullptr, true, &shown), "Büro"); // the last name is offered first
    EXPECT_EQ(shown, "Büro");
    EXPECT_EQ(TIniFile(Ini()).ReadString("History", "0", ""), "Büro");
}

TEST_F(NamePrompt, APresetIsShownInsteadOfTheHistory) {
    Ask("", "alt", true);
    std::string shown;
    EXPECT_EQ(Ask("Vorgabe", nullptr, true, &shown), "Vorgabe");
    EXPECT_EQ(shown, "Vorgabe");
}

TEST_F(NamePrompt, CancelAndEmptyOkLeaveTheHistoryAlone) {
    Ask("", "eins", true);
    EXPECT_EQ(Ask("Vorgabe", nullptr, false), std::nullopt);
    EXPECT_EQ(Ask("", "", true), "");
    EXPECT_EQ(TIniFile(Ini()).ReadSectionValues("History").size(), 1u);
}

TEST_F(NamePrompt, TheDialogIsCalledVerbindungsname) {
    TFrmQryName dialog({"a", "b"}, "", nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Verbindungsname");
    EXPECT_EQ(dialog.CbxName()->count(), 2);
    EXPECT_TRUE(dialog.CbxName()->isEditable());
    EXPECT_EQ(dialog.Text(), "a");
}

} // namespace
} // namespace kostolux::test
