// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/DialogFrame.h"

#include "platform/WindowFrame.h"

#include <QDialog>
#include <QEvent>
#include <QWindow>

namespace kostolux {

namespace {

// The request must reach the window manager before the window is mapped: the show event
// comes after the native window is created and before it is mapped.
class TFrameRequest final : public QObject {
public:
    explicit TFrameRequest(QDialog& dialog) : QObject(&dialog), dialog_(dialog) {
        dialog.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &dialog_ && event->type() == QEvent::Show && dialog_.windowHandle())
            RequestFrameWithoutButtons(*dialog_.windowHandle());
        return false;
    }

private:
    QDialog& dialog_;
};

} // namespace

void UseFrameWithoutButtons(QDialog& dialog) {
    new TFrameRequest(dialog);
}

} // namespace kostolux
