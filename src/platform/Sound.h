// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/CounterPorts.h"

#include <functional>
#include <memory>
#include <string>

namespace kostolux {

// The desktop's sound: sound files played asynchronously and the standard beep.
std::unique_ptr<ISound> CreateDesktopSound();

// Neither the sound library nor the toolkit tells reliably that there is nowhere to play to,
// so the places where a sound server or a sound card would be are looked at first.
struct TAudioPlaces final {
    std::string pulseServer; // $PULSE_SERVER, may list several servers
    std::string runtimeDir;  // $XDG_RUNTIME_DIR
    std::string soundDeviceDir = "/dev/snd";
};

TAudioPlaces AudioPlacesFromEnvironment();

// A PulseAudio/PipeWire server socket or an ALSA playback device (pcmC<n>D<m>p).
bool HasAudioOutput(const TAudioPlaces& places);

// A WAV (RIFF/WAVE) or Ogg file that can be read: the formats the sound library plays.
bool LooksLikeSoundFile(const std::string& path);

enum class TPlayResult {
    Started,  // playing runs in the background
    BadSound, // the file or the theme's event cannot be played, the output is fine
    NoOutput, // nothing can be played at all
};

// The sound library: plays a file or an event of the sound theme without waiting.
class ISoundOutput {
public:
    virtual ~ISoundOutput() = default;
    virtual TPlayResult PlayFile(const std::string& path) = 0;
    virtual TPlayResult PlayEvent(const std::string& eventId) = 0;
};

// The display's bell, for a desktop without any sound output; false when there is none.
class IBell {
public:
    virtual ~IBell() = default;
    virtual bool Ring() = 0;
};

// The sound library's module of that name, loaded at the first sound; without it nothing
// can be played (NoOutput).
std::unique_ptr<ISoundOutput> CreateCanberraOutput(const std::string& module = "sound");
// Rings on the X display named by $DISPLAY, if it can be reached.
std::unique_ptr<IBell> CreateX11Bell();

// Theme events: the one played in place of a file that cannot be played, and the beep.
inline constexpr const char* DefaultSoundEvent = "bell";
inline constexpr const char* BeepSoundEvent = "bell-window-system";

class TDesktopSound final : public ISound {
public:
    TDesktopSound(std::function<bool()> hasAudioOutput, std::unique_ptr<ISoundOutput> output,
                  std::unique_ptr<IBell> bell);

    // A file that is missing or no sound file plays the default sound, as the user expects
    // from the system's play call; false only when nothing can be played.
    bool PlayFileAsync(const std::string& path) override;
    // The theme's beep, else the display's bell, else silence: never the terminal's bell.
    void Beep() override;

private:
    std::function<bool()> hasAudioOutput_;
    std::unique_ptr<ISoundOutput> output_;
    std::unique_ptr<IBell> bell_;
};

} // namespace kostolux
