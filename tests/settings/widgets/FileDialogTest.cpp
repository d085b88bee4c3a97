// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own dialogs and menus speak German like the rest of the program: the open-file dialog
// of the options and the context menu of a text field, under the translations the program
// installs.
#include "TempFolder.h"
#include "settings/widgets/FileChooser.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace kostolux {
namespace {

// These tests read the texts of Qt's own dialogs and menus and compare them with the German
// wording. The file dialog blocks its caller, so a timer callback collects the labels into local
// strings and closes the dialog, and the comparisons follow once the call has returned. A missing
// label yields a placeholder text instead of a null access, so the comparison itself names the
// label. The context menu needs no event loop and is read directly from a line edit.
std::string LabelText(const QWidget* dialog, const char* name) {
    const auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text().toStdString() : "(no label " + std::string(name) + ")";
}

TEST(QtDialogsInGerman, OpenFileDialogOfTheOptions) {
    test::TTempFolder folder;
    std::string lookIn, fileName, fileType, open, cancel, title;
    bool seen = false;
    // The dialog runs its own loop; it is read and closed from inside that loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Without a modal QFileDialog there is nothing to read, and seen stays false for the check
        // below.
        if (!dialog)
            return;
        seen = true;
        title = dialog->windowTitle().toStdString();
        lookIn = LabelText(dialog, "lookInLabel");
        fileName = LabelText(dialog, "fileNameLabel");
        fileType = LabelText(dialog, "fileTypeLabel");
        if (auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox")) {
            if (QPushButton* b = box->button(QDialogButtonBox::Open))
                open = b->text().toStdString();
            if (QPushButton* b = box->button(QDialogButtonBox::Cancel))
                cancel = b->text().toStdString();
        }
        // Escape ends the dialog's loop. Without it ChooseWithFileDialog would go on waiting for a
        // user.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    const auto chosen = ChooseWithFileDialog(
        nullptr, TFileRequest{.title = "Programm wählen",
                              .filter = "Programme (*)",
                              .defaultSuffix = "",
                              .proposed = (folder.Path() / "OnlineBilanzo").string(),
                              .executableOnly = true});
    // Checked first, because the strings mean nothing if the callback did not meet the dialog.
    ASSERT_TRUE(seen);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(title, "Programm wählen");
    EXPECT_EQ(lookIn, "Suchen in:");
    EXPECT_EQ(fileName, "Datei&name:");
    EXPECT_EQ(fileType, "Dateien des Typs:");
    EXPECT_EQ(open, "&Öffnen");
    EXPECT_EQ(cancel, "Abbrechen");
}

TEST(QtDialogsInGerman, ContextMenuOfATextField) {
    QLineEdit edit(QStringLiteral("Provider"));
    // createStandardContextMenu hands the menu over to the caller, so the unique_ptr has to delete
    // it.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    std::vector<std::string> texts;
    // Qt may append the shortcut to an action's text after a tab character. Only the part before
    // the tab is kept, and separators are left out since they have no caption.
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts.push_back(action->text().split(u'\t').front().toStdString());
    EXPECT_EQ(texts,
              (std::vector<std::string>{"&Rückgängig", "Wieder&herstellen", "&Ausschneiden",
                                        "&Kopieren", "Einf&ügen", "Löschen", "Alles auswählen"}));
}

} // namespace
} // namespace kostolux
