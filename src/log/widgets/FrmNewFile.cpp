// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/widgets/FrmNewFile.h"

#include "log/ConnectionLog.h"
#include "settings/widgets/DialogFrame.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kostolux {

namespace {

// Asks for the name of a new log file in a small fixed-size modal dialog and hands a confirmed
// name to the log. A filter on the name field drops key presses that would type a refused
// character, so the field itself needs no later correction of typed text. MnuNewLogClick takes the
// tray menu away, runs the dialog, reads the name while the dialog still exists, and gives the
// menu back whether or not a name was confirmed.
constexpr int NameFieldWidth = 180;

// Typed characters only: keys without text, and control characters such as Return, Escape
// or the editing shortcuts, keep their meaning.
bool DiscardsTypedText(const QString& text) {
    // Walks whole code points, so a surrogate pair is judged as one character. One refused
    // printable character drops the entire key press; Return yields "\r", which is not printable,
    // and passes.
    for (const char32_t ch : text.toUcs4())
        if (QChar::isPrint(ch) && !NewFileNameKeyAccepted(ch))
            return true;
    return false;
}

} // namespace

TFrmNewFile::TFrmNewFile(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("FrmNewFile");
    setWindowTitle(QStringLiteral("Neue Logdatei erstellen"));
    setModal(true);
    UseFrameWithoutButtons(*this);

    auto* label = new QLabel(QStringLiteral("Dateiname"), this);
    edtName_ = new QLineEdit(this);
    edtName_->setObjectName("EdtName");
    edtName_->setMinimumWidth(NameFieldWidth);
    // Composed input (dead keys, input methods) would bypass the key filter.
    edtName_->setAttribute(Qt::WA_InputMethodEnabled, false);
    edtName_->installEventFilter(this);
    label->setBuddy(edtName_);

    auto* buttons = new QDialogButtonBox(this);
    btnOK_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOK_->setObjectName("BtnOK");
    btnOK_->setDefault(true);
    btnCancel_ = buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
    btnCancel_->setObjectName("BtnCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* field = new QHBoxLayout;
    field->addWidget(label);
    field->addWidget(edtName_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(field);
    layout->addWidget(buttons);
    // The window follows the layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    edtName_->setFocus();

    // adjustSize has to run before the move: centring uses rect(), which has its final size only
    // once the layout has been applied.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
}

std::string TFrmNewFile::Name() const {
    return edtName_->text().toStdString();
}

bool TFrmNewFile::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the key press before the line edit sees it.
    if (watched == edtName_ && event->type() == QEvent::KeyPress &&
        DiscardsTypedText(static_cast<QKeyEvent*>(event)->text()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void MnuNewLogClick(TConnectionLog& log, QWidget* parent,
                    const std::function<void(bool detach)>& detachTray,
                    const std::function<int(TFrmNewFile&)>& exec) {
    TFrmNewFile dialog(parent);
    if (detachTray)
        detachTray(true);
    const int result = exec ? exec(dialog) : dialog.exec();
    const std::string name = dialog.Name();
    // OK with an empty field counts as cancelling. The dialog is hidden first because a replaced
    // exec may leave it visible while the log switches files.
    if (result == QDialog::Accepted && !name.empty()) {
        dialog.hide();
        log.NewLogFile(name);
    }
    if (detachTray)
        detachTray(false);
}

} // namespace kostolux
