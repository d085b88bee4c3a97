// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLineEdit;
class QPushButton;

namespace kostolux {

class TConnectionLog;

// "Neue Logdatei erstellen": asks for the name of a new log file.
class TFrmNewFile final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmNewFile(QWidget* parent = nullptr);
    QLineEdit* EdtName() const { return edtName_; }
    QPushButton* BtnOK() const { return btnOK_; }
    QPushButton* BtnCancel() const { return btnCancel_; }
    std::string Name() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edtName_;
    QPushButton* btnOK_;
    QPushButton* btnCancel_;
};

// "Neue Logdatei &erstellen...": runs TFrmNewFile modally; closed with OK and a name, that
// name becomes the log file in effect (created with its header when new). detachTray(true)
// takes the tray icon's menu away for the time the dialog is open, detachTray(false) gives it
// back. exec runs the dialog; tests replace it to answer for the user.
void MnuNewLogClick(TConnectionLog& log, QWidget* parent,
                    const std::function<void(bool detach)>& detachTray,
                    const std::function<int(TFrmNewFile&)>& exec = {});

} // namespace kostolux
