// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/widgets/MinutesInputBox.h"

#include <QInputDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace kostolux {
namespace {

// Checks that the minutes prompt offers the previous input, returns the edited text as it stands
// and gives nullopt on Cancel, with the exec hook answering in place of a user.
TEST(MinutesInputBox, AsksWithThePreviousInputSelected) {
    TMinutesInputBox box;
    box.exec = [](QInputDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Automatisch Auflegen");
        EXPECT_EQ(dialog.labelText(), "Nach wieviel Minuten?");
        EXPECT_EQ(dialog.okButtonText(), "OK");
        EXPECT_EQ(dialog.cancelButtonText(), "Abbrechen");
        auto* edit = dialog.findChild<QLineEdit*>();
        EXPECT_NE(edit, nullptr);
        // The lambda returns a value, so ASSERT_NE, which leaves with a plain return, would not
        // compile here. The pointer is guarded by hand instead.
        if (edit != nullptr) {
            EXPECT_EQ(edit->text(), "zehn");
            EXPECT_EQ(edit->selectedText(), "zehn");
            edit->setText("10");
        }
        dialog.accept();
        return dialog.result();
    };
    EXPECT_EQ(box.AskMinutes("zehn"), std::optional<std::string>("10"));
}

TEST(MinutesInputBox, CancelGivesNothing) {
    TMinutesInputBox box;
    box.exec = [](QInputDialog& dialog) {
        dialog.reject();
        return dialog.result();
    };
    EXPECT_EQ(box.AskMinutes(""), std::nullopt);
}

} // namespace
} // namespace kostolux
