// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/widgets/MinutesInputBox.h"

#include "settings/widgets/BoxPlacement.h"

#include <QInputDialog>
#include <QLineEdit>

namespace kostolux {

namespace {

// Asked from the display's menu, the box would come up centred on the display and hide the
// minutes it is about.
class TPlacedInputBox final : public QInputDialog {
public:
    explicit TPlacedInputBox(QWidget* parent)
        : QInputDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}

protected:
    void showEvent(QShowEvent* event) override {
        // The base class goes first in both handlers, so the clearance works on a box that Qt has
        // already shown or moved. Both calls go to the same clearance_, which thus sees the
        // showing and the later moves of one box.
        QInputDialog::showEvent(event);
        clearance_.Shown(*this, parentWidget());
    }
    void moveEvent(QMoveEvent* event) override {
        QInputDialog::moveEvent(event);
        clearance_.Moved(*this, parentWidget());
    }

private:
    TDisplayClearance clearance_;
};

} // namespace

// Returns the text as typed, without checking that it is a number; nullopt means cancelled, which
// differs from an empty text confirmed with OK.
std::optional<std::string> TMinutesInputBox::AskMinutes(const std::string& preset) {
    TPlacedInputBox box(parent_);
    box.setObjectName("InputBox");
    box.setWindowTitle("Automatisch Auflegen");
    box.setLabelText("Nach wieviel Minuten?");
    box.setInputMode(QInputDialog::TextInput);
    box.setOkButtonText("OK");
    box.setCancelButtonText("Abbrechen");
    box.setTextValue(QString::fromStdString(preset));
    // The line edit belongs to QInputDialog and has to be looked up; with the preset selected, the
    // first key typed replaces it.
    if (auto* edit = box.findChild<QLineEdit*>()) {
        edit->selectAll();
        edit->setFocus();
    }
    // An empty exec means the normal case, the box's own event loop.
    const int result = exec ? exec(box) : box.exec();
    if (result != QDialog::Accepted)
        return std::nullopt;
    return box.textValue().toStdString();
}

} // namespace kostolux
