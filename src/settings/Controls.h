// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The controls that hold the settings during a run: the options dialog's check boxes, radio
// buttons, combo boxes and edit fields, the popup menu's check items and the tariff
// overview's display kind. Logic reads and writes them through IControlStore; the windows
// implement it with their widgets, tests with a map.

#include <string>

namespace kostolux {

enum class TCtl {
    // Options dialog, page "&Allgemein"
    ChkImmerVorne,
    ChkMinimiert,
    ChkAusblenden,
    ChkJump,
    ChkRequestName,
    ChkWindowDisplay,
    RadTitleShort,
    RadTitleLong,
    EdtCPTag,
    EdtCPEinheiten,
    RadAnalog,
    RadISDN,
    EdtBilanzo,
    EdtGridHeight,
    // Page "&Signale"
    EdtWarnZeit,
    EdtSoundDM,   // online-time threshold "01:00:00"
    EdtSoundTime, // amount threshold "05,00"
    CbxSound1,
    CbxSound2,
    CbxSound3,
    CbxSound4,
    CbxSound5,
    EdtSound,
    EdtSound2,
    EdtSound3,
    EdtSound4,
    EdtSound5,
    // Page "&DFÜ-Netzwerk-Verbindungen"
    ChkAutomatik,
    ChkAutoMaxMin,
    ChkBeenden,
    ChkRedial,
    EdtRedial,
    ChkShowError,
    // Popup menu: the zone radio items in zone order, the service submenu, the offers
    MnuCityZone,
    MnuRegion50Zone,
    MnuRegion200Zone,
    MnuWU82,
    MnuWU83,
    MnuWU85,
    MnuWU91,
    MnuWU94,
    MnuWU97,
    MnuWU98,
    MnuTOnline,
    MnuService,
    MnuSonder,
    MnuCityWeekend,
    MnuCityPlus,
    MnuBuendelung,
    // Tariff overview: item index of "Darstellung"
    RadDarstellung,
};

// The zone items in the order of the zones (tzCity ... tzTOnline).
inline constexpr TCtl ZoneItems[] = {
    TCtl::MnuCityZone, TCtl::MnuRegion50Zone, TCtl::MnuRegion200Zone, TCtl::MnuWU82,
    TCtl::MnuWU83,     TCtl::MnuWU85,         TCtl::MnuWU91,          TCtl::MnuWU94,
    TCtl::MnuWU97,     TCtl::MnuWU98,         TCtl::MnuTOnline};

// The signal kinds each signal's combo box offers (skNone, skBeep, skSoundFile).
inline constexpr int SignalKindCount = 3;

class IControlStore {
public:
    virtual ~IControlStore() = default;
    // Check state of a check box, radio button or check item. Setting it runs the control's
    // handler as a click would (enabling rules; the layout change of ChkAusblenden only
    // when the state really changes). Checking a radio item unchecks the others of its group.
    virtual bool Checked(TCtl ctl) const = 0;
    virtual void SetChecked(TCtl ctl, bool checked) = 0;
    // Text of an edit field as the setting holds it (what the input mask keeps).
    virtual std::string Text(TCtl ctl) const = 0;
    virtual void SetText(TCtl ctl, const std::string& text) = 0;
    // Item index of a combo box or radio group; -1 when none is selected. Setting an index
    // outside the items selects none; the change handler runs.
    virtual int ItemIndex(TCtl ctl) const = 0;
    virtual void SetItemIndex(TCtl ctl, int index) = 0;
    virtual bool Enabled(TCtl ctl) const = 0;
    // Left and top edge of the display window.
    virtual int WindowLeft() const = 0;
    virtual int WindowTop() const = 0;
    virtual void SetWindowPos(int left, int top) = 0;
    // "Immer im Vordergrund" off at load: the display's style becomes normal.
    virtual void SetDisplayStayOnTop(bool onTop) = 0;
};

} // namespace kostolux
