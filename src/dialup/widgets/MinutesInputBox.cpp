// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/widgets/MinutesInputBox.h"

#include <QInputDialog>
#include <QLineEdit>

namespace kostolux {

std::optional<std::string> TMinutesInputBox::AskMinutes(const std::string& preset) {
    QInputDialog box(parent_, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    box.setObjectName("InputBox");
    box.setWindowTitle("Automatisch Auflegen");
    box.setLabelText("Nach wieviel Minuten?");
    box.setInputMode(QInputDialog::TextInput);
    box.setOkButtonText("OK");
    box.setCancelButtonText("Abbrechen");
    box.setTextValue(QString::fromStdString(preset));
    if (auto* edit = box.findChild<QLineEdit*>()) {
        edit->selectAll();
        edit->setFocus();
    }
    const int result = exec ? exec(box) : box.exec();
    if (result != QDialog::Accepted)
        return std::nullopt;
    return box.textValue().toStdString();
}

} // namespace kostolux
