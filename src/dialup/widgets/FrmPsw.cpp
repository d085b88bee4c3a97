// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/widgets/FrmPsw.h"

#include "dialup/widgets/FieldDialog.h"
#include "settings/widgets/DialogFrame.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace kostolux {

namespace {

class THashEchoStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void MaskWithHash(QLineEdit& edit) {
    // The proxy follows the application's style for everything else; the field owns it.
    auto* style = new THashEchoStyle;
    style->setParent(&edit);
    edit.setStyle(style);
    edit.setEchoMode(QLineEdit::Password);
}

TFrmPsw::TFrmPsw(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("FrmPsw");
    setWindowTitle(QStringLiteral("Paßwort eingeben"));
    setModal(true);
    edtPsw_ = new QLineEdit(this);
    edtPsw_->setObjectName("EdtPsw");
    MaskWithHash(*edtPsw_);

    LayOutFieldOverOkCancel(*this, *edtPsw_, 200);
    UseFrameWithoutButtons(*this);
}

std::string TFrmPsw::Text() const {
    return edtPsw_->text().toStdString();
}

void TFrmPsw::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(*this);
}

std::optional<std::string> TPasswordDialogPrompt::AskPassword() {
    TFrmPsw dialog(parent_);
    if (exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.Text();
}

} // namespace kostolux
