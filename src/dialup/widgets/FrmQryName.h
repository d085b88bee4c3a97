// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialup/NameHistory.h"
#include "log/NamePrompt.h"

#include <QDialog>
#include <functional>

class QComboBox;

namespace kostolux {

// "Verbindungsname": the name of a manual connection, typed or chosen from the history.
class TFrmQryName final : public QDialog {
    Q_OBJECT
public:
    TFrmQryName(const std::vector<std::string>& history, const std::string& preset,
                QWidget* parent = nullptr);
    QComboBox* CbxName() const { return cbxName_; }
    std::string Text() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QComboBox* cbxName_;
};

// Asks with TFrmQryName and keeps the history of the program's own INI file.
class TNameHistoryPrompt final : public INamePrompt {
public:
    TNameHistoryPrompt(std::filesystem::path iniFile, QWidget* parent,
                       std::function<void()> onHistoryWriteFailed = {})
        : history_(std::move(iniFile)), parent_(parent),
          onHistoryWriteFailed_(std::move(onHistoryWriteFailed)) {}
    std::optional<std::string> AskConnectionName(const std::string& initial) override;
    // Runs the dialog; tests replace it to answer for the user.
    std::function<int(TFrmQryName&)> exec = [](TFrmQryName& d) { return d.exec(); };

private:
    TNameHistory history_;
    QWidget* parent_;
    std::function<void()> onHistoryWriteFailed_;
};

} // namespace kostolux
