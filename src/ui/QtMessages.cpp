// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/QtMessages.h"

#include "settings/widgets/BoxPlacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <utility>

namespace kostolux {

namespace {

QString BoxText(const std::string& text) {
    QString t = QString::fromStdString(text);
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t;
}

// Its own place is centred on the dialog it belongs to, which is the display itself when no
// other dialog is open; there the box would hide the running figures.
class TPlacedBox final : public QMessageBox {
public:
    TPlacedBox(Icon icon, const QString& text, StandardButtons buttons, QWidget* parent,
               const QWidget* display)
        : QMessageBox(icon, QStringLiteral("Kostolux Pro"), text, buttons, parent),
          display_(display) {}

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // gives the box its final size
        KeepClearOfDisplay(*this, display_);
    }

private:
    const QWidget* display_;
};

// The buttons carry German texts of their own, so that they are German also where Qt's
// translations are not installed.
QMessageBox::StandardButton RunBox(QWidget* parent, const QWidget* display, QMessageBox::Icon icon,
                                   const QString& text, QMessageBox::StandardButtons buttons) {
    TPlacedBox box(icon, text, buttons, parent, display);
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
        {QMessageBox::Yes, "&Ja"},
        {QMessageBox::No, "&Nein"},
        {QMessageBox::Ok, "OK"},
        {QMessageBox::Cancel, "Abbrechen"}};
    for (const auto& [button, caption] : captions)
        if (QAbstractButton* b = box.button(button))
            b->setText(QString::fromUtf8(caption));
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

QWidget* TQtMessages::BoxParent() const {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return display_ && display_->isVisible() ? display_ : nullptr;
}

void TQtMessages::Error(const std::string& text) {
    RunBox(BoxParent(), display_, QMessageBox::Critical, BoxText(text), QMessageBox::Ok);
}

void TQtMessages::Information(const std::string& text) {
    RunBox(BoxParent(), display_, QMessageBox::Information, BoxText(text), QMessageBox::Ok);
}

bool TQtMessages::Confirm(const std::string& text) {
    return RunBox(BoxParent(), display_, QMessageBox::Question, BoxText(text),
                  QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace kostolux
