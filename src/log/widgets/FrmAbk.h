// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace kostolux {

// "Abkürzungen": the column codes of the log viewer, shown beside it without blocking it.
// Deletes itself when closed.
class TFrmAbk final : public QWidget {
    Q_OBJECT
public:
    explicit TFrmAbk(QWidget* parent);
    QPlainTextEdit* Memo1() const { return memo1_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FitToLines();

    QPlainTextEdit* memo1_;
};

} // namespace kostolux
