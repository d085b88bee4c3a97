// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrmQryName.h"

#include "FieldDialog.h"

#include <QComboBox>

namespace kostolux {

TFrmQryName::TFrmQryName(const std::vector<std::string>& history, const std::string& preset,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("FrmQryName");
    setWindowTitle("Verbindungsname");
    setModal(true);
    cbxName_ = new QComboBox(this);
    cbxName_->setObjectName("CbxName");
    cbxName_->setEditable(true);
    cbxName_->setMaxVisibleItems(10);
    cbxName_->setInsertPolicy(QComboBox::NoInsert);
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
