// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/widgets/FrmRedial.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace kostolux {
namespace {

// Checks the redial dialog's countdown and the prompt's yes or no answer. The first test calls the
// timer handler by hand, so thirty seconds pass without waiting. The prompt tests then end the
// dialog once by button clicks in a replaced exec hook and once by leaving the hook alone, so that
// the dialog's own timer must finish it.
TEST(FrmRedial, ShowsTheErrorAndCountsDownFromCreation) {
    TFrmRedial dialog("Zugriff verweigert.", RedialSeconds("30"));
    EXPECT_EQ(dialog.windowTitle(), "Fehler");
    EXPECT_EQ(dialog.Memo1()->toPlainText(), "Zugriff verweigert.");
    EXPECT_TRUE(dialog.Memo1()->isReadOnly());
    EXPECT_EQ(dialog.LblInfo()->text(), "");
    EXPECT_TRUE(dialog.LblInfo()->wordWrap());
    EXPECT_EQ(dialog.BtnRedial()->text(), "&Sofort wählen");
    EXPECT_TRUE(dialog.BtnRedial()->isDefault());
    EXPECT_EQ(dialog.focusWidget(), dialog.BtnRedial());
    EXPECT_EQ(dialog.BtnCancel()->text(), "&Abbrechen");
    EXPECT_TRUE(dialog.TmrRedial()->isActive());
    EXPECT_EQ(dialog.TmrRedial()->interval(), 1000);

    dialog.TmrRedialTimer();
    EXPECT_EQ(dialog.LblInfo()->text(), "Wahlwiederholung in 29 Sekunden.");
    // The first call went from 30 to 29, and 28 more reach 1. The thirtieth call accepts the
    // dialog and stops the timer.
    for (int i = 0; i < 28; ++i)
        dialog.TmrRedialTimer();
    EXPECT_EQ(dialog.LblInfo()->text(), "Wahlwiederholung in 1 Sekunden.");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.TmrRedialTimer();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.TmrRedial()->isActive());
}

TEST(RedialDialogPrompt, ButtonsDecide) {
    for (const auto& [button, redial] : {std::pair{"BtnRedial", true}, {"BtnCancel", false}}) {
        TRedialDialogPrompt prompt;
        prompt.exec = [&](TFrmRedial& dialog) {
            dialog.findChild<QPushButton*>(button)->click();
            return dialog.result();
        };
        EXPECT_EQ(prompt.AskRedial("x", 30), redial) << button;
    }
}

// No exec hook is set and nobody clicks, so AskRedial returns only when the countdown ends the
// dialog.
TEST(RedialDialogPrompt, RunsOutIntoARedialByItsOwnTimer) {
    TRedialDialogPrompt prompt;
    EXPECT_TRUE(prompt.AskRedial("Keine Antwort.", RedialSeconds("0")));
}

} // namespace
} // namespace kostolux
