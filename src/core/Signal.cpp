// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/CounterPorts.h"

namespace kostolux {

// Gives the chosen signal: a sound file that PlayFileAsync reports as not played becomes a beep,
// other choices stay silent.
void GiveSignal(ISound& sound, int choice, const std::string& file) {
    switch (choice) {
    case skBeep:
        sound.Beep();
        break;
    case skSoundFile:
        if (!sound.PlayFileAsync(file))
            sound.Beep();
        break;
    default:
        break;
    }
}

} // namespace kostolux
