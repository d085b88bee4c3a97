// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/widgets/MinutesInputBox.h"

#include "settings/widgets/BoxPlacement.h"

#include <QFrame>
#include <QInputDialog>
#include <QLineEdit>
#include <QScreen>
#include <gtest/gtest.h>

namespace kostolux {
namespace {

// Drives the box that asks for the minutes without a user at it: each test puts a lambda in the
// box's exec hook, which gets the prepared QInputDialog, checks or answers it and returns its
// result. AskMinutes turns an accepted dialog into the text of its edit field and a rejected one
// into nullopt. No lambda starts a modal loop, so no test waits for input.
TEST(MinutesInputBox, AsksWithThePreviousInputSelected) {
    TMinutesInputBox box;
    box.exec = [](QInputDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Automatisch Auflegen");
        EXPECT_EQ(dialog.labelText(), "Nach wieviel Minuten?");
        EXPECT_EQ(dialog.okButtonText(), "OK");
        EXPECT_EQ(dialog.cancelButtonText(), "Abbrechen");
        auto* edit = dialog.findChild<QLineEdit*>();
        // EXPECT with an if, since a failed ASSERT does a plain return, which a lambda that gives
        // back a value cannot have.
        EXPECT_NE(edit, nullptr);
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

// Asked from the display's menu, the box leaves the display's figures visible: it opens beside
// the display, not centred on it, and on the screen.
TEST(MinutesInputBox, OpensBesideTheDisplayNotOverIt) {
    QFrame display(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    const QRect screen = display.screen()->availableGeometry();
    // Centred, where a dialog would cover it: on a 1920x1080 screen starting at 0,0 the display
    // lies at 860,515.
    display.setGeometry(screen.x() + (screen.width() - 200) / 2,
                        screen.y() + (screen.height() - 49) / 2, 200, 49);
    display.show();
    TMinutesInputBox box(&display);
    // Without this flag a hook that is never called would skip the checks inside it unnoticed.
    bool shown = false;
    box.exec = [&](QInputDialog& dialog) {
        dialog.show();
        shown = dialog.isVisible();
        const QRect framed = dialog.geometry().marginsAdded(ExpectedFrame(dialog));
        EXPECT_FALSE(framed.intersects(display.frameGeometry()))
            << framed.x() << "," << framed.y() << " " << framed.width() << "x" << framed.height();
        EXPECT_TRUE(screen.contains(framed));
        dialog.reject();
        return dialog.result();
    };
    EXPECT_EQ(box.AskMinutes(""), std::nullopt);
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace kostolux
