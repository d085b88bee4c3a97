// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Sound.h"

#include "platform/OnDemand.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace kostolux {

namespace {

// Checks that there is somewhere to play to before the sound library is asked, then falls back
// step by step. The environment is read into TAudioPlaces, which HasAudioOutput searches for a
// server or a playback device. TDesktopSound repeats that check for each sound and hands the file
// or a theme event to its ISoundOutput; Beep turns to the bell last. The output that
// CreateDesktopSound passes in is a stand-by object that loads the real one from a module at the
// first sound.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// stat follows symbolic links, so a link to a socket counts too. Nothing connects here: a socket
// whose server has stopped still passes.
bool IsSocket(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// One entry of $PULSE_SERVER: "unix:/path", "/path", "tcp:host:port", "host", each
// optionally behind "{machine-id}".
bool PulseServerUsable(std::string entry) {
    // "{id}unix:/run/p" goes on as "unix:/run/p"; "{id}" alone becomes empty and ends as unusable.
    if (!entry.empty() && entry.front() == '{') {
        const auto close = entry.find('}');
        if (close == std::string::npos)
            return false;
        entry.erase(0, close + 1);
    }
    if (entry.rfind("unix:", 0) == 0)
        return IsSocket(entry.substr(5));
    if (!entry.empty() && entry.front() == '/')
        return IsSocket(entry);
    // A server on the network was set up on purpose; whether it answers is the library's
    // business.
    return !entry.empty();
}

bool IsPlaybackDeviceName(const char* name) {
    // pcmC<card>D<device>p
    if (std::strncmp(name, "pcmC", 4) != 0)
        return false;
    const char* p = name + 4;
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (p == digits || *p != 'D')
        return false;
    // Marks the start of the second number, so that a missing one is noticed: "pcmC0D3p" passes,
    // "pcmC0Dp" and "pcmC0D3c" do not.
    digits = ++p;
    while (*p >= '0' && *p <= '9')
        ++p;
    return p != digits && p[0] == 'p' && p[1] == '\0';
}

bool HasPlaybackDevice(const std::string& deviceDir) {
    DIR* dir = ::opendir(deviceDir.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        // A device the user may not both read and write does not count, so the search goes on to
        // the next entry.
        if (IsPlaybackDeviceName(entry->d_name) &&
            ::access((deviceDir + "/" + entry->d_name).c_str(), R_OK | W_OK) == 0) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

TAudioPlaces AudioPlacesFromEnvironment() {
    TAudioPlaces places;
    places.pulseServer = Environment("PULSE_SERVER");
    places.runtimeDir = Environment("XDG_RUNTIME_DIR");
    return places;
}

bool HasAudioOutput(const TAudioPlaces& places) {
    std::istringstream servers(places.pulseServer);
    // Entries are split at white space and one usable entry is enough. If none is, the runtime
    // folder and the devices are still tried.
    for (std::string entry; servers >> entry;) {
        if (PulseServerUsable(entry))
            return true;
    }
    if (!places.runtimeDir.empty() && (IsSocket(places.runtimeDir + "/pulse/native") ||
                                       IsSocket(places.runtimeDir + "/pipewire-0")))
        return true;
    return HasPlaybackDevice(places.soundDeviceDir);
}

bool LooksLikeSoundFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<char, 12> head{};
    // Fails for a missing file and for one shorter than 12 bytes, even if it begins with "OggS".
    if (!file.read(head.data(), head.size()))
        return false;
    const std::string_view bytes(head.data(), head.size());
    // Bytes 4 to 7 of a RIFF header hold a size that differs from file to file, so they are not
    // compared.
    return (bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE") ||
           bytes.substr(0, 4) == "OggS";
}

TDesktopSound::TDesktopSound(std::function<bool()> hasAudioOutput,
                             std::unique_ptr<ISoundOutput> output, std::unique_ptr<IBell> bell)
    : hasAudioOutput_(std::move(hasAudioOutput)), output_(std::move(output)),
      bell_(std::move(bell)) {}

bool TDesktopSound::PlayFileAsync(const std::string& path) {
    if (!hasAudioOutput_())
        return false;
    if (LooksLikeSoundFile(path)) {
        switch (output_->PlayFile(path)) {
        case TPlayResult::Started:
            return true;
        case TPlayResult::NoOutput:
            return false;
        // Leaves the switch for the default event below, where a file that failed the header check
        // ends up as well.
        case TPlayResult::BadSound:
            break;
        }
    }
    // BadSound counts as success here: the output works, only the theme's event could not be
    // played.
    return output_->PlayEvent(DefaultSoundEvent) != TPlayResult::NoOutput;
}

void TDesktopSound::Beep() {
    // Stricter than PlayFileAsync: BadSound leads to the bell too, not only NoOutput.
    if (hasAudioOutput_() && output_->PlayEvent(BeepSoundEvent) == TPlayResult::Started)
        return;
    bell_->Ring();
}

namespace {

class TOnDemandSoundOutput final : public ISoundOutput {
public:
    explicit TOnDemandSoundOutput(std::string module) : module_(std::move(module)) {}

    TPlayResult PlayFile(const std::string& path) override {
        ISoundOutput* output = Load();
        return output ? output->PlayFile(path) : TPlayResult::NoOutput;
    }

    TPlayResult PlayEvent(const std::string& eventId) override {
        ISoundOutput* output = Load();
        return output ? output->PlayEvent(eventId) : TPlayResult::NoOutput;
    }

private:
    ISoundOutput* Load() {
        if (!output_ && !tried_) {
            // Set before the attempt, so a module that cannot be loaded is asked for once; every
            // later sound gets NoOutput straight away.
            tried_ = true;
            using TCreate = ISoundOutput* (*)();
            if (auto create =
                    reinterpret_cast<TCreate>(OnDemandSymbol(module_, "KostoluxCreateSoundOutput")))
                output_.reset(create());
        }
        return output_.get();
    }

    std::string module_;
    bool tried_ = false;
    std::unique_ptr<ISoundOutput> output_;
};

} // namespace

std::unique_ptr<ISoundOutput> CreateCanberraOutput(const std::string& module) {
    return std::make_unique<TOnDemandSoundOutput>(module);
}

std::unique_ptr<ISound> CreateDesktopSound() {
    // The environment and the sockets are looked at on each call, so a server started later is
    // found.
    return std::make_unique<TDesktopSound>(
        [] { return HasAudioOutput(AudioPlacesFromEnvironment()); }, CreateCanberraOutput(),
        CreateX11Bell());
}

} // namespace kostolux
