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
        clearance_.Shown(*this, display_);
    }
    void moveEvent(QMoveEvent* event) override {
        QMessageBox::moveEvent(event);
        clearance_.Moved(*this, display_);
    }

private:
    const QWidget* display_;
    TDisplayClearance clearance_;
};

// The buttons carry German texts of their own, so that they are German also where Qt's
// translations are not installed.
void Caption(QMessageBox& box) {
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
        {QMessageBox::Yes, "&Ja"},
        {QMessageBox::No, "&Nein"},
        {QMessageBox::Ok, "OK"},
        {QMessageBox::Cancel, "Abbrechen"}};
    for (const auto& [button, caption] : captions)
        if (QAbstractButton* b = box.button(button))
            b->setText(QString::fromUtf8(caption));
}

} // namespace

QWidget* TQtMessages::BoxParent() const {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return display_ && display_->isVisible() ? display_ : nullptr;
}

int TQtMessages::Run(int icon, const std::string& text, int buttons) {
    TPlacedBox box(static_cast<QMessageBox::Icon>(icon), BoxText(text),
                   static_cast<QMessageBox::StandardButtons>(buttons), BoxParent(), display_);
    Caption(box);
    open_.emplace_back(&box);
    const int result = box.exec();
    std::erase_if(open_, [&box](const QPointer<QMessageBox>& b) { return !b || b == &box; });
    return result;
}

void TQtMessages::CloseNewest() {
    std::erase_if(open_, [](const QPointer<QMessageBox>& b) { return !b; });
    if (!open_.empty())
        open_.back()->done(QMessageBox::Ok);
}

void TQtMessages::Error(const std::string& text) {
    Run(QMessageBox::Critical, text, QMessageBox::Ok);
}

void TQtMessages::Information(const std::string& text) {
    Run(QMessageBox::Information, text, QMessageBox::Ok);
}

bool TQtMessages::Confirm(const std::string& text) {
    return Run(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace kostolux
