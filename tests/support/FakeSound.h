// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A sound that records the files it is asked to play and the beeps; `playable` decides
// whether a file plays.

#include "core/CounterPorts.h"

#include <string>
#include <vector>

namespace kostolux::test {

class TRecordingSound final : public ISound {
public:
    bool PlayFileAsync(const std::string& path) override {
        played.push_back(path);
        return playable;
    }
    void Beep() override { ++beeps; }
    std::vector<std::string> played;
    int beeps = 0;
    bool playable = true;
};

} // namespace kostolux::test
