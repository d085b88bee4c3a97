// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/Controls.h"

#include <QPoint>
#include <functional>
#include <utility>

namespace kostolux {

class TFrmMain;
class TOptionsHolder;

// The settings' controls of the whole program: options dialog, popup menu, tariff
// overview and the display window's position.
class TMainControls final : public IControlStore {
public:
    TMainControls(TFrmMain& main, TOptionsHolder& options);
    // The tariff overview's display kind (RadDarstellung); the overview reads its inputs
    // through these controls, so it comes second.
    void SetTariffOverview(std::function<int()> displayKind,
                           std::function<void(int)> setDisplayKind) {
        displayKind_ = std::move(displayKind);
        setDisplayKind_ = std::move(setDisplayKind);
    }

    bool Checked(TCtl ctl) const override;
    void SetChecked(TCtl ctl, bool checked) override;
    std::string Text(TCtl ctl) const override;
    void SetText(TCtl ctl, const std::string& text) override;
    int ItemIndex(TCtl ctl) const override;
    void SetItemIndex(TCtl ctl, int index) override;
    bool Enabled(TCtl ctl) const override;
    int WindowLeft() const override;
    int WindowTop() const override;
    void SetWindowPos(int left, int top) override;
    void SetDisplayStayOnTop(bool onTop) override;

private:
    TFrmMain& main_;
    TOptionsHolder& options_;
    std::function<int()> displayKind_;
    std::function<void(int)> setDisplayKind_;
    QPoint placed_; // where the program put the display last
};

} // namespace kostolux
