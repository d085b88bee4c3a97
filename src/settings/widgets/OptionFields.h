// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What kind of control each option of the options dialog is, for the dialog and for the
// settings held before the dialog is made.

#include "settings/Controls.h"
#include "settings/widgets/MaskedText.h"

#include <array>

namespace kostolux {

// Input masks; '_' shows a position still to be filled in.
inline constexpr TFieldMask StartDayMask{"90.;_", false, false};      // "1" or "15", no "."
inline constexpr TFieldMask AllowanceMask{"900;_", false, false};     // "400"
inline constexpr TFieldMask WarnTimeMask{"90;_", false, false};       // "15"
inline constexpr TFieldMask GridHeightMask{"00;_", false, false};     // "" or "18"
inline constexpr TFieldMask AmountMask{"99,99;_", true, false};       // "05,00"
inline constexpr TFieldMask OnlineTimeMask{"09:99:99;_", true, true}; // "01:00:00", " 1:00:00"
inline constexpr TFieldMask RedialMask{"900;_", false, false};        // "30"

// QLineEdit's default maxLength, which cuts what setText is given.
inline constexpr int EditMaxLength = 32767;

// The signal rows' combo box and file field by signal number - 1 (unit end, login, amount,
// online time, connection end); login and connection end belong to the dial-up monitoring.
inline constexpr TCtl SignalKindCtl[5] = {TCtl::CbxSound1, TCtl::CbxSound2, TCtl::CbxSound3,
                                          TCtl::CbxSound4, TCtl::CbxSound5};
inline constexpr TCtl SignalFileCtl[5] = {TCtl::EdtSound, TCtl::EdtSound2, TCtl::EdtSound3,
                                          TCtl::EdtSound4, TCtl::EdtSound5};
inline constexpr bool SignalRowMonitored[5] = {false, true, false, false, true};

enum class TOptionKind { Check, Radio, MaskedEdit, Edit, Combo };

struct TOptionField final {
    TCtl ctl;
    TOptionKind kind;
    const TFieldMask* mask = nullptr; // MaskedEdit
    int group = 0;                    // Radio: the buttons of one group share it
};

inline constexpr std::array<TOptionField, 33> OptionFields{{
    {TCtl::ChkImmerVorne, TOptionKind::Check},
    {TCtl::ChkMinimiert, TOptionKind::Check},
    {TCtl::ChkAusblenden, TOptionKind::Check},
    {TCtl::ChkJump, TOptionKind::Check},
    {TCtl::ChkRequestName, TOptionKind::Check},
    {TCtl::ChkWindowDisplay, TOptionKind::Check},
    {TCtl::RadTitleShort, TOptionKind::Radio, nullptr, 1},
    {TCtl::RadTitleLong, TOptionKind::Radio, nullptr, 1},
    {TCtl::EdtCPTag, TOptionKind::MaskedEdit, &StartDayMask},
    {TCtl::EdtCPEinheiten, TOptionKind::MaskedEdit, &AllowanceMask},
    {TCtl::RadAnalog, TOptionKind::Radio, nullptr, 2},
    {TCtl::RadISDN, TOptionKind::Radio, nullptr, 2},
    {TCtl::EdtBilanzo, TOptionKind::Edit},
    {TCtl::EdtGridHeight, TOptionKind::MaskedEdit, &GridHeightMask},
    {TCtl::EdtWarnZeit, TOptionKind::MaskedEdit, &WarnTimeMask},
    {TCtl::EdtSoundDM, TOptionKind::MaskedEdit, &OnlineTimeMask},
    {TCtl::EdtSoundTime, TOptionKind::MaskedEdit, &AmountMask},
    {TCtl::CbxSound1, TOptionKind::Combo},
    {TCtl::CbxSound2, TOptionKind::Combo},
    {TCtl::CbxSound3, TOptionKind::Combo},
    {TCtl::CbxSound4, TOptionKind::Combo},
    {TCtl::CbxSound5, TOptionKind::Combo},
    {TCtl::EdtSound, TOptionKind::Edit},
    {TCtl::EdtSound2, TOptionKind::Edit},
    {TCtl::EdtSound3, TOptionKind::Edit},
    {TCtl::EdtSound4, TOptionKind::Edit},
    {TCtl::EdtSound5, TOptionKind::Edit},
    {TCtl::ChkAutomatik, TOptionKind::Check},
    {TCtl::ChkAutoMaxMin, TOptionKind::Check},
    {TCtl::ChkBeenden, TOptionKind::Check},
    {TCtl::ChkRedial, TOptionKind::Check},
    {TCtl::EdtRedial, TOptionKind::MaskedEdit, &RedialMask},
    {TCtl::ChkShowError, TOptionKind::Check},
}};

} // namespace kostolux
