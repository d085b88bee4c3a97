// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/MemoryPorts.h"

namespace kostolux {

// Gives the in-memory display its starting texts, answers label and hint lookups with an empty
// string when nothing is stored, and sets up the counter's signal choices with their defaults.
TDisplayState::TDisplayState()
    : labels_{
          {TLabel::Betrag, "0,00"},         {TLabel::Einheiten, "0"}, {TLabel::Zeit, "00:00:00"},
          {TLabel::CountDown, "0:00"},      {TLabel::Tarif, ""},      {TLabel::Zone, ""},
          {TLabel::Product, "Kostolux Pro"}} {}

std::string TDisplayState::Label(TLabel label) const {
    const auto it = labels_.find(label);
    return it == labels_.end() ? std::string() : it->second;
}

std::string TDisplayState::Hint(TLabel label) const {
    const auto it = hints_.find(label);
    return it == hints_.end() ? std::string() : it->second;
}

TCounterSettingsValues::TCounterSettingsValues() {
    // Unit-end warning and login signal give the standard beep by default.
    signalChoices[0].kind = skBeep;
    signalChoices[1].kind = skBeep;
}

TSignalChoice TCounterSettingsValues::Signal(int number) const {
    // Signals are numbered from 1 while the array starts at 0, so 5 reads index 4; a number
    // outside 1 to 5 gets a default-made choice instead of reaching past the array.
    if (number < 1 || number > 5)
        return {};
    return signalChoices[static_cast<std::size_t>(number - 1)];
}

} // namespace kostolux
