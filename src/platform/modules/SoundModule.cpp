// SPDX-License-Identifier: GPL-3.0-or-later
// The sound library behind the desktop's sound, a module of its own: libcanberra and its
// codecs are loaded only when the first sound is played.
#include "platform/Sound.h"

#include <canberra.h>
#include <cstdint>

namespace kostolux {

namespace {

// Sound files replace each other like the system's play call does; beeps sound on top.
constexpr std::uint32_t FileSoundId = 1;
constexpr std::uint32_t BeepSoundId = 2;

TPlayResult Classify(int error) {
    switch (error) {
    case CA_SUCCESS:
        return TPlayResult::Started;
    case CA_ERROR_NOTFOUND:
    case CA_ERROR_CORRUPT:
    case CA_ERROR_NOTSUPPORTED:
    case CA_ERROR_TOOBIG:
    case CA_ERROR_ACCESS:
    case CA_ERROR_IO:
        return TPlayResult::BadSound;
    default:
        return TPlayResult::NoOutput;
    }
}

class TCanberraOutput final : public ISoundOutput {
public:
    ~TCanberraOutput() override { Close(); }

    TPlayResult PlayFile(const std::string& path) override {
        if (!Open())
            return TPlayResult::NoOutput;
        ca_context_cancel(context_, FileSoundId);
        // Arbitrary files stay out of the sound server's sample cache.
        return Finish(ca_context_play(context_, FileSoundId, CA_PROP_MEDIA_FILENAME, path.c_str(),
                                      CA_PROP_MEDIA_ROLE, "event", CA_PROP_CANBERRA_CACHE_CONTROL,
                                      "never", nullptr));
    }

    TPlayResult PlayEvent(const std::string& eventId) override {
        if (!Open())
            return TPlayResult::NoOutput;
        const std::uint32_t id = eventId == BeepSoundEvent ? BeepSoundId : FileSoundId;
        if (id == FileSoundId)
            ca_context_cancel(context_, FileSoundId);
        return Finish(ca_context_play(context_, id, CA_PROP_EVENT_ID, eventId.c_str(),
                                      CA_PROP_MEDIA_ROLE, "event", nullptr));
    }

private:
    bool Open() {
        if (context_)
            return true;
        if (ca_context_create(&context_) != CA_SUCCESS) {
            context_ = nullptr;
            return false;
        }
        ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Kostolux Pro",
                                CA_PROP_APPLICATION_ID, "de.kostolux.pro", nullptr);
        if (ca_context_open(context_) != CA_SUCCESS) {
            Close();
            return false;
        }
        return true;
    }

    // A lost connection to the sound server is not repaired inside the library; the next
    // sound starts with a new one.
    TPlayResult Finish(int error) {
        const TPlayResult result = Classify(error);
        if (result == TPlayResult::NoOutput)
            Close();
        return result;
    }

    void Close() {
        if (context_)
            ca_context_destroy(context_);
        context_ = nullptr;
    }

    ca_context* context_ = nullptr;
};

} // namespace

} // namespace kostolux

// The module's one entry; the caller owns the output.
extern "C" __attribute__((visibility("default"))) kostolux::ISoundOutput*
KostoluxCreateSoundOutput() {
    return new kostolux::TCanberraOutput();
}
