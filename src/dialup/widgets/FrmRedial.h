// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialup/Redial.h"

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace kostolux {

// "Fehler": the system's error text and the countdown to the next attempt.
class TFrmRedial final : public QDialog {
    Q_OBJECT
public:
    TFrmRedial(const std::string& errorText, int seconds, QWidget* parent = nullptr);

    QPlainTextEdit* Memo1() const { return memo1_; }
    QLabel* LblInfo() const { return lblInfo_; }
    QPushButton* BtnRedial() const { return btnRedial_; }
    QPushButton* BtnCancel() const { return btnCancel_; }
    QTimer* TmrRedial() const { return tmrRedial_; }
    const TRedialCountdown& Countdown() const { return countdown_; }

    // One second of the countdown; closes with OK when it has run out.
    void TmrRedialTimer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TRedialCountdown countdown_;
    QPlainTextEdit* memo1_;
    QLabel* lblInfo_;
    QPushButton* btnRedial_;
    QPushButton* btnCancel_;
    QTimer* tmrRedial_;
};

class TRedialDialogPrompt final : public IRedialPrompt {
public:
    explicit TRedialDialogPrompt(QWidget* parent = nullptr) : parent_(parent) {}
    bool AskRedial(const std::string& errorText, int seconds) override;
    // Runs the dialog; the owner detaches the tray icon's menu around it, tests answer in it.
    std::function<int(TFrmRedial&)> exec = [](TFrmRedial& d) { return d.exec(); };

private:
    QWidget* parent_;
};

} // namespace kostolux
