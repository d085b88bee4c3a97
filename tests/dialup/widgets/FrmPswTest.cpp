// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/widgets/FrmPsw.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kostolux {
namespace {

// Checks the password dialog by itself and through the prompt that wraps it. The first two tests
// build the dialog directly and read its widgets without running an event loop. The last one
// replaces the prompt's exec hook: code fills the field and clicks a button, and the hook's return
// value takes the place of a user's answer.
TEST(FrmPsw, ShowsEveryCharacterAsHash) {
    TFrmPsw dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Paßwort eingeben"));
    QLineEdit* edit = dialog.EdtPsw();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    edit->setText(QStringLiteral("gEh31m"));
    EXPECT_EQ(edit->displayText(), QStringLiteral("######"));
    EXPECT_EQ(dialog.Text(), "gEh31m");
    EXPECT_EQ(dialog.focusWidget(), edit);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowSystemMenuHint);

    auto* ok = dialog.findChild<QPushButton*>("BtnOK");
    auto* cancel = dialog.findChild<QPushButton*>("BtnCancel");
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(cancel->text(), "&Abbrechen");
}

// The hash must belong to the dialog's own field. A mask changed for the whole application would
// show up in this second field as well.
TEST(FrmPsw, OtherFieldsKeepTheirOwnMask) {
    TFrmPsw dialog;
    QLineEdit other;
    other.setEchoMode(QLineEdit::Password);
    other.setText("ab");
    EXPECT_NE(other.displayText(), QStringLiteral("##"));
}

// Answers the dialog as the user would: type, then press a button.
struct TAnswer {
    const char* typed;
    const char* button;
    // nullopt means cancelled and must stay distinct from OK on an empty field, which gives an
    // empty string.
    std::optional<std::string> result;
};

TEST(PasswordDialogPrompt, OkGivesTheTypedTextAndCancelNone) {
    const TAnswer answers[] = {
        {"abc", "BtnOK", "abc"}, {"", "BtnOK", ""}, {"abc", "BtnCancel", std::nullopt}};
    for (const TAnswer& a : answers) {
        TPasswordDialogPrompt prompt;
        prompt.exec = [&](TFrmPsw& dialog) {
            dialog.EdtPsw()->setText(a.typed);
            dialog.findChild<QPushButton*>(a.button)->click();
            return dialog.result();
        };
        EXPECT_EQ(prompt.AskPassword(), a.result) << a.typed << " " << a.button;
    }
}

} // namespace
} // namespace kostolux
