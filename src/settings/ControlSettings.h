// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/CounterPorts.h"
#include "settings/Controls.h"

namespace kostolux {

// The counter's settings read from the controls at each use.
class TControlCounterSettings final : public ICounterSettings {
public:
    explicit TControlCounterSettings(IControlStore& controls) : controls_(controls) {}

    // The first checked zone item in zone order; City when none is checked.
    TTariffZone CheckedZone() const override;
    bool CityWeekend() const override { return controls_.Checked(TCtl::MnuCityWeekend); }
    bool CityPlus() const override { return controls_.Checked(TCtl::MnuCityPlus); }
    void SetCityPlus(bool checked) override { controls_.SetChecked(TCtl::MnuCityPlus, checked); }
    bool Bundling() const override { return controls_.Checked(TCtl::MnuBuendelung); }
    bool Isdn() const override { return controls_.Checked(TCtl::RadISDN); }
    std::string CityPlusAllowanceText() const override {
        return controls_.Text(TCtl::EdtCPEinheiten);
    }
    std::string WarnTimeText() const override { return controls_.Text(TCtl::EdtWarnZeit); }
    std::string AmountThresholdText() const override { return controls_.Text(TCtl::EdtSoundTime); }
    std::string OnlineTimeThresholdText() const override {
        return controls_.Text(TCtl::EdtSoundDM);
    }
    // 1 unit end, 2 login, 3 amount, 4 online time, 5 connection end; none for others.
    TSignalChoice Signal(int number) const override;
    bool TitleFormatLong() const override { return controls_.Checked(TCtl::RadTitleLong); }
    bool TitleBarDisplay() const override { return controls_.Checked(TCtl::ChkWindowDisplay); }
    bool Monitoring() const override { return controls_.Checked(TCtl::ChkAutomatik); }
    bool CloseAfterEnd() const override { return controls_.Checked(TCtl::ChkBeenden); }
    bool AutoMaxMin() const override { return controls_.Checked(TCtl::ChkAutoMaxMin); }

private:
    IControlStore& controls_;
};

} // namespace kostolux
