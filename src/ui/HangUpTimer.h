// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialup/AutoHangUp.h"

#include <QObject>
#include <QTimer>

namespace kostolux {

// TmrHangUp: the minute timer of the automatic hang-up, a child of the given owner so that
// it can be found by its object name.
class THangUpTimer final : public IHangUpTimer {
public:
    explicit THangUpTimer(QObject* owner) : timer_(new QTimer(owner)) {
        timer_->setObjectName("TmrHangUp");
        timer_->setInterval(60000);
    }
    QTimer& Timer() const { return *timer_; }

    void Start() override { timer_->start(); }
    void Stop() override { timer_->stop(); }

private:
    QTimer* timer_;
};

} // namespace kostolux
