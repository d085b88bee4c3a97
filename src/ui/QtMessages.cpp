// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtMessages.h"

#include <QMessageBox>

namespace kostolux {

namespace {

QString BoxText(const std::string& text) {
    QString t = QString::fromStdString(text);
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t;
}

} // namespace

void TQtMessages::Error(const std::string& text) {
    QMessageBox::critical(parent_, "Kostolux Pro", BoxText(text));
}

void TQtMessages::Information(const std::string& text) {
    QMessageBox::information(parent_, "Kostolux Pro", BoxText(text));
}

bool TQtMessages::Confirm(const std::string& text) {
    return QMessageBox::question(parent_, "Kostolux Pro", BoxText(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace kostolux
