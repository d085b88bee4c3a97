// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialup/Dialer.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

class QLineEdit;

namespace kostolux {

// Password echo with "#" for every character, at once, in place of the style's bullet.
void MaskWithHash(QLineEdit& edit);

// "Paßwort eingeben": the password of an entry that has none stored, for one dial.
class TFrmPsw final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsw(QWidget* parent = nullptr);
    QLineEdit* EdtPsw() const { return edtPsw_; }
    std::string Text() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* edtPsw_;
};

class TPasswordDialogPrompt final : public IPasswordPrompt {
public:
    explicit TPasswordDialogPrompt(QWidget* parent = nullptr) : parent_(parent) {}
    std::optional<std::string> AskPassword() override;
    // Runs the dialog; tests replace it to answer for the user.
    std::function<int(TFrmPsw&)> exec = [](TFrmPsw& d) { return d.exec(); };

private:
    QWidget* parent_;
};

} // namespace kostolux
