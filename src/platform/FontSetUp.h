// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

namespace kostolux {

// Reads the desktop's font configuration (fontconfig: its rules and font caches) on a thread
// of its own while the program connects to the window system, which is the longest part of
// making the first window besides it. Qt reads it at the first text it lays out; read here,
// the same configuration is the one Qt then finds, with nothing changed in it.
class TFontSetUpAhead final {
public:
    TFontSetUpAhead();
    // Waits for the reading; before anything else of the program lays out text.
    ~TFontSetUpAhead();
    TFontSetUpAhead(const TFontSetUpAhead&) = delete;
    TFontSetUpAhead& operator=(const TFontSetUpAhead&) = delete;

    void Wait();

private:
    std::thread reader_;
};

} // namespace kostolux
