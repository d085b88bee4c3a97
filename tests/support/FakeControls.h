// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings controls as maps, starting from the values of the dialog's and the menu's
// design (what they hold before the first load), with the handlers the store relies on.

#include "settings/Controls.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>

namespace kostolux::test {

class TFakeControls final : public IControlStore {
public:
    TFakeControls() {
        checked_[TCtl::RadAnalog] = true;
        checked_[TCtl::RadTitleShort] = true;
        checked_[TCtl::MnuCityZone] = true;
        texts_[TCtl::EdtWarnZeit] = "15";
        texts_[TCtl::EdtCPTag] = "0";
        texts_[TCtl::EdtCPEinheiten] = "0";
    }

    bool Checked(TCtl ctl) const override { return Find(checked_, ctl, false); }
    void SetChecked(TCtl ctl, bool checked) override {
        const bool was = Checked(ctl);
        checked_[ctl] = checked;
        if (checked)
            UncheckPartners(ctl);
        if (ctl == TCtl::ChkWindowDisplay) {
            enabled_[TCtl::RadTitleShort] = checked;
            enabled_[TCtl::RadTitleLong] = checked;
        } else if (ctl == TCtl::ChkAusblenden && was != checked) {
            ++ausblendenLayoutChanges;
        } else if (ctl == TCtl::ChkAutomatik) {
            UpdateMonitoringRows();
        }
    }

    std::string Text(TCtl ctl) const override { return Find(texts_, ctl, std::string()); }
    void SetText(TCtl ctl, const std::string& text) override { texts_[ctl] = text; }

    int ItemIndex(TCtl ctl) const override { return Find(indexes_, ctl, -1); }
    void SetItemIndex(TCtl ctl, int index) override {
        indexes_[ctl] = index >= 0 && index < ItemCount(ctl) ? index : -1;
        UpdateMonitoringRows();
    }

    bool Enabled(TCtl ctl) const override { return Find(enabled_, ctl, true); }
    void SetEnabled(TCtl ctl, bool enabled) { enabled_[ctl] = enabled; }

    int WindowLeft() const override { return left_; }
    int WindowTop() const override { return top_; }
    void SetWindowPos(int left, int top) override {
        left_ = left;
        top_ = top;
    }
    void SetDisplayStayOnTop(bool onTop) override {
        stayOnTop = onTop;
        ++stayOnTopCalls;
    }

    // The items of the combo boxes ("kein akustisches Signal", "Windows Standardsignal",
    // "Sounddatei abspielen") and of the chart's display kind.
    static int ItemCount(TCtl ctl) {
        switch (ctl) {
        case TCtl::CbxSound1:
        case TCtl::CbxSound2:
        case TCtl::CbxSound3:
        case TCtl::CbxSound4:
        case TCtl::CbxSound5:
        case TCtl::RadDarstellung:
            return 3;
        default:
            return 0;
        }
    }

    bool stayOnTop = true; // the display is created always on top
    int stayOnTopCalls = 0;
    int ausblendenLayoutChanges = 0;

private:
    template <typename Map, typename Value>
    static Value Find(const Map& map, TCtl ctl, Value fallback) {
        const auto it = map.find(ctl);
        return it != map.end() ? it->second : fallback;
    }

    template <typename Group> static bool Contains(const Group& group, TCtl ctl) {
        return std::find(std::begin(group), std::end(group), ctl) != std::end(group);
    }

    template <typename Group> void UncheckOthers(const Group& group, TCtl ctl) {
        if (!Contains(group, ctl))
            return;
        for (const TCtl other : group) {
            if (other != ctl)
                checked_[other] = false;
        }
    }

    // The zone items are radio items of one menu group. MnuService shares the top level
    // with City, Region50 and Region200: checking it takes their check and checking one of
    // them takes its check, while a service zone below it leaves it checked.
    void UncheckPartners(TCtl ctl) {
        static constexpr TCtl topLevel[] = {TCtl::MnuCityZone, TCtl::MnuRegion50Zone,
                                            TCtl::MnuRegion200Zone, TCtl::MnuService};
        static constexpr TCtl titleForms[] = {TCtl::RadTitleShort, TCtl::RadTitleLong};
        static constexpr TCtl lineTypes[] = {TCtl::RadAnalog, TCtl::RadISDN};
        UncheckOthers(topLevel, ctl);
        UncheckOthers(ZoneItems, ctl);
        UncheckOthers(titleForms, ctl);
        UncheckOthers(lineTypes, ctl);
    }

    // Rows of login and connection end work only with monitoring on; every row's file
    // field only with "Sounddatei abspielen".
    void UpdateMonitoringRows() {
        const bool monitoring = Checked(TCtl::ChkAutomatik);
        enabled_[TCtl::CbxSound2] = monitoring;
        enabled_[TCtl::CbxSound5] = monitoring;
        enabled_[TCtl::EdtSound] = ItemIndex(TCtl::CbxSound1) == 2;
        enabled_[TCtl::EdtSound2] = monitoring && ItemIndex(TCtl::CbxSound2) == 2;
        enabled_[TCtl::EdtSound3] = ItemIndex(TCtl::CbxSound3) == 2;
        enabled_[TCtl::EdtSound4] = ItemIndex(TCtl::CbxSound4) == 2;
        enabled_[TCtl::EdtSound5] = monitoring && ItemIndex(TCtl::CbxSound5) == 2;
    }

    std::map<TCtl, bool> checked_;
    std::map<TCtl, std::string> texts_;
    std::map<TCtl, int> indexes_;
    std::map<TCtl, bool> enabled_;
    int left_ = 336;
    int top_ = 338;
};

} // namespace kostolux::test
