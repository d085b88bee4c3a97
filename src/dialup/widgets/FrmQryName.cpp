// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/widgets/FrmQryName.h"

#include "dialup/widgets/FieldDialog.h"
#include "settings/widgets/DialogFrame.h"

#include <QCloseEvent>
#include <QComboBox>

namespace kostolux {

TFrmQryName::TFrmQryName(const std::vector<std::string>& history, const std::string& preset,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("FrmQryName");
    setWindowTitle("Verbindungsname");
    setModal(true);
    UseFrameWithoutButtons(*this);
    cbxName_ = new QComboBox(this);
    cbxName_->setObjectName("CbxName");
    cbxName_->setEditable(true);
    cbxName_->setMaxVisibleItems(10);
    cbxName_->setInsertPolicy(QComboBox::NoInsert);
    // The field gives exactly what was typed: the completion would turn "BETA" into the
    // history's "beta", and its first Return would only accept the completion, so a prefix
    // of a stored name could not be entered.
    cbxName_->setCompleter(nullptr);
    for (const std::string& name : history)
        cbxName_->addItem(QString::fromStdString(name));
    if (!history.empty())
        cbxName_->setCurrentIndex(0);
    else
        cbxName_->setEditText({});
    if (!preset.empty())
        cbxName_->setEditText(QString::fromStdString(preset));

    LayOutFieldOverOkCancel(*this, *cbxName_, 220);
}

void TFrmQryName::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(*this);
}

void TFrmQryName::closeEvent(QCloseEvent* event) {
    // The dialog has no close box; where a window manager adds one anyway, it is no answer:
    // the count's line waits for OK or "Abbrechen", so a name typed is not lost by a stray
    // click. Esc still means "Abbrechen".
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

std::string TFrmQryName::Text() const {
    return cbxName_->currentText().toStdString();
}

std::optional<std::string> TNameHistoryPrompt::AskConnectionName(const std::string& initial) {
    TFrmQryName dialog(history_.Read(), initial, parent_);
    if (exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    const std::string name = dialog.Text();
    if (!name.empty() && !history_.Remember(name) && onHistoryWriteFailed_)
        onHistoryWriteFailed_();
    return name;
}

} // namespace kostolux
