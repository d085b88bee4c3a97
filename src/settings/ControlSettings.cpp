// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ControlSettings.h"

#include <array>
#include <cstddef>
#include <utility>

namespace kostolux {

namespace {

// Answers the counter's zone and signal queries from the live controls, so a changed option counts
// from the next call. Row n - 1 pairs signal n's combo box with its file field: signal 3 reads row
// 2.
constexpr std::array<std::pair<TCtl, TCtl>, 5> SignalControls{{
    {TCtl::CbxSound1, TCtl::EdtSound},
    {TCtl::CbxSound2, TCtl::EdtSound2},
    {TCtl::CbxSound3, TCtl::EdtSound3},
    {TCtl::CbxSound4, TCtl::EdtSound4},
    {TCtl::CbxSound5, TCtl::EdtSound5},
}};

} // namespace

TTariffZone TControlCounterSettings::CheckedZone() const {
    for (std::size_t zone = 0; zone < std::size(ZoneItems); ++zone) {
        // The loop position becomes the enum value, so ZoneItems must keep the order of the zones.
        if (controls_.Checked(ZoneItems[zone]))
            return static_cast<TTariffZone>(zone);
    }
    return tzCity;
}

TSignalChoice TControlCounterSettings::Signal(int number) const {
    if (number < 1 || number > static_cast<int>(SignalControls.size()))
        return {};
    const auto& [combo, file] = SignalControls[static_cast<std::size_t>(number - 1)];
    return TSignalChoice{controls_.ItemIndex(combo), controls_.Text(file)};
}

} // namespace kostolux
