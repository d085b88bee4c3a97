// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The options page "&Kostenlimit": limits per billing period, month and day with what each
// has used, the warning level, "Bei Erreichen auflegen" and "Einheit ausnutzen".

#include "settings/CostLimitOptions.h"

#include <QObject>
#include <array>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace kostolux {

class TFrmOptions;

class TCostLimitPage final : public QObject {
public:
    // Adds the page to the dialog, which owns it.
    explicit TCostLimitPage(TFrmOptions& options);

    TCostLimitOptions Options() const;
    void SetOptions(const TCostLimitOptions& options);
    // What Options() gives back after SetOptions(options): texts trimmed, numbers in range.
    static TCostLimitOptions AsShown(TCostLimitOptions options);

    // The used amount of each period ("12,34 DM, 103 Einheiten"), asked for when the
    // dialog is shown.
    std::function<std::array<std::string, 3>()> usage;
    void ShowUsage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Property of a field whose value cannot be read.
    static constexpr const char* UnreadableProperty = "unlesbar";

private:
    void UpdateEnabled();
    static void MarkUnreadable(QLineEdit& field);

    struct TRow final {
        QCheckBox* on = nullptr;
        QLineEdit* dm = nullptr;
        QLineEdit* units = nullptr;
        QLabel* used = nullptr;
    };
    std::array<TRow, 3> rows_;
    QSpinBox* warnPercent_ = nullptr;
    QCheckBox* hangUp_ = nullptr;
    QCheckBox* unitToEnd_ = nullptr;
    QSpinBox* lead_ = nullptr;
};

} // namespace kostolux
