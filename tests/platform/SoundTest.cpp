// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Sound.h"

#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "VirtualScreen.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Xlib's macros (None, Bool, Status) would break the test framework's headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <ostream>

namespace kostolux {
namespace {

using test::TScopedEnvironment;
using test::TTempFolder;
using test::WriteBytes;
namespace fs = std::filesystem;

// The smallest PCM WAV file: header, format chunk, one silent sample.
std::string TinyWav() {
    std::string wav = "RIFF";
    wav += std::string("\x26\x00\x00\x00", 4) + "WAVEfmt ";
    wav += std::string("\x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x40\x1f\x00\x00"
                       "\x01\x00\x08\x00",
                       20);
    wav += "data" + std::string("\x01\x00\x00\x00\x80", 5);
    return wav;
}

// Stands in for the sound library: it plays nothing, writes down each request and returns whatever
// result the test has set beforehand. File and event requests share one list, so a test can check
// their order as well as their number.
class TFakeOutput final : public ISoundOutput {
public:
    TPlayResult PlayFile(const std::string& path) override {
        // Only the file name is recorded, because the temporary folder's path is not known when
        // the expected lists are written. A path ending in /ding.wav becomes "file:ding.wav".
        calls.push_back("file:" + fs::path(path).filename().string());
        return fileResult;
    }
    TPlayResult PlayEvent(const std::string& eventId) override {
        calls.push_back("event:" + eventId);
        return eventResult;
    }
    TPlayResult fileResult = TPlayResult::Started;
    TPlayResult eventResult = TPlayResult::Started;
    std::vector<std::string> calls;
};

// Counts the rings and reports success each time, so a failing bell cannot be tested with it.
class TFakeBell final : public IBell {
public:
    bool Ring() override {
        ++rings;
        return true;
    }
    int rings = 0;
};

// A desktop sound with an output whose answers the test chooses.
struct TSoundRig {
    // The raw pointers are taken before the unique_ptrs are moved away; afterwards they are the
    // only way to reach the fakes.
    explicit TSoundRig(bool outputPresent) : present(outputPresent) {
        auto fakeOutput = std::make_unique<TFakeOutput>();
        auto fakeBell = std::make_unique<TFakeBell>();
        output = fakeOutput.get();
        bell = fakeBell.get();
        // The probe captures this and reads present when it is called, so the rig has to stay at
        // the address where it was built.
        sound = std::make_unique<TDesktopSound>([this] { return present; }, std::move(fakeOutput),
                                                std::move(fakeBell));
    }
    bool present;
    // Borrowed, as is bell: ownership went to the constructor of the sound, so neither pointer may
    // be deleted here.
    TFakeOutput* output;
    TFakeBell* bell;
    std::unique_ptr<TDesktopSound> sound;
};

// Gives each test a new folder with two files that should pass as sounds and three entries that
// should not, although all three are named .wav.
class SoundFiles : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(folder.Path() / "ding.wav", TinyWav());
        // The explicit length 6 keeps the zero byte inside the literal; without it the string
        // would end after "OggS". With the 40 zero bytes the file is 46 bytes long.
        WriteBytes(folder.Path() / "tada.ogg",
                   std::string("OggS\0\x02", 6) + std::string(40, '\0'));
        WriteBytes(folder.Path() / "notes.wav", "Dies ist keine Sounddatei, nur Text.");
        // The right first four bytes and then the end of the file, so a check that reads further
        // must cope with a short read.
        WriteBytes(folder.Path() / "short.wav", "RIFF");
        fs::create_directory(folder.Path() / "folder.wav");
    }
    // Only builds the path and creates nothing, which is why File("missing.wav") can name a file
    // that is not there.
    std::string File(const std::string& name) const { return (folder.Path() / name).string(); }
    TTempFolder folder;
};

// The content decides, not the extension: notes.wav has the right ending but holds text. A
// directory and a missing file must give a plain false as well.
TEST_F(SoundFiles, OnlyWavAndOggFilesCountAsSoundFiles) {
    EXPECT_TRUE(LooksLikeSoundFile(File("ding.wav")));
    EXPECT_TRUE(LooksLikeSoundFile(File("tada.ogg")));
    EXPECT_FALSE(LooksLikeSoundFile(File("notes.wav")));
    EXPECT_FALSE(LooksLikeSoundFile(File("short.wav")));
    EXPECT_FALSE(LooksLikeSoundFile(File("folder.wav")));
    EXPECT_FALSE(LooksLikeSoundFile(File("missing.wav")));
}

// One run of PlayFileAsync. fileResult matters only if the file gets as far as PlayFile, and
// eventResult only if the default sound is asked for; in the other cases they are fillers.
struct TPlayCase {
    const char* name;
    bool outputPresent;
    const char* file;
    TPlayResult fileResult;
    TPlayResult eventResult;
    bool expected;
    // The complete list in order; an additional call fails the case just as a missing one does.
    std::vector<std::string> calls;
};

// Names the case in test listings (ctest -R).
std::ostream& operator<<(std::ostream& out, const TPlayCase& c) {
    return out << c.name;
}

// SoundFiles is already a test fixture, so only the parameter interface is added. TestWithParam
// would bring in a second ::testing::Test base.
class PlayFileAsync : public SoundFiles, public ::testing::WithParamInterface<TPlayCase> {};

TEST_P(PlayFileAsync, PlaysTheFileOrTheDefaultSound) {
    const TPlayCase& c = GetParam();
    TSoundRig rig(c.outputPresent);
    rig.output->fileResult = c.fileResult;
    rig.output->eventResult = c.eventResult;

    // True does not promise that something was heard: it is also expected when the output works
    // but the theme has no default sound.
    EXPECT_EQ(rig.sound->PlayFileAsync(File(c.file)), c.expected);
    EXPECT_EQ(rig.output->calls, c.calls);
    EXPECT_EQ(rig.bell->rings, 0) << "the fallback beep is the caller's decision";
}

using R = TPlayResult;
// BadSound and NoOutput lead to different paths. For ding.wav with BadSound the default is tried
// next, giving "file:ding.wav", "event:bell" and true. With NoOutput the default is not tried,
// since it would fail too, and the result is false. Missing files and text files go straight to
// "event:bell" without a PlayFile call. The names become part of the test names, so they must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayFileAsync,
    ::testing::Values(
        TPlayCase{"NoOutputPlaysNothing", false, "ding.wav", R::Started, R::Started, false, {}},
        TPlayCase{"WavStarted", true, "ding.wav", R::Started, R::Started, true, {"file:ding.wav"}},
        TPlayCase{"OggStarted", true, "tada.ogg", R::Started, R::Started, true, {"file:tada.ogg"}},
        TPlayCase{"UnplayableWavGivesDefault",
                  true,
                  "ding.wav",
                  R::BadSound,
                  R::Started,
                  true,
                  {"file:ding.wav", "event:bell"}},
        TPlayCase{"OutputFailsWhilePlaying",
                  true,
                  "ding.wav",
                  R::NoOutput,
                  R::Started,
                  false,
                  {"file:ding.wav"}},
        TPlayCase{"MissingFileGivesDefault",
                  true,
                  "missing.wav",
                  R::Started,
                  R::Started,
                  true,
                  {"event:bell"}},
        TPlayCase{"TextFileGivesDefault",
                  true,
                  "notes.wav",
                  R::Started,
                  R::Started,
                  true,
                  {"event:bell"}},
        TPlayCase{"ThemeWithoutDefaultStillCounts",
                  true,
                  "missing.wav",
                  R::Started,
                  R::BadSound,
                  true,
                  {"event:bell"}},
        TPlayCase{"MissingFileWithoutServer",
                  true,
                  "missing.wav",
                  R::Started,
                  R::NoOutput,
                  false,
                  {"event:bell"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Three separate rigs, so that calls and rings start from zero each time: the theme beep works,
// the theme beep fails, and there is no output at all.
TEST(DesktopBeep, UsesTheThemeBeepAndTheBellOnlyWhenThatFails) {
    {
        TSoundRig rig(true);
        rig.sound->Beep();
        EXPECT_EQ(rig.output->calls, std::vector<std::string>{"event:bell-window-system"});
        EXPECT_EQ(rig.bell->rings, 0);
    }
    {
        TSoundRig rig(true);
        rig.output->eventResult = TPlayResult::BadSound;
        rig.sound->Beep();
        EXPECT_EQ(rig.bell->rings, 1);
    }
    {
        // Without an output the theme beep must not even be attempted, hence the check for an
        // empty call list.
        TSoundRig rig(false);
        rig.sound->Beep();
        EXPECT_TRUE(rig.output->calls.empty());
        EXPECT_EQ(rig.bell->rings, 1);
    }
}

// Here the caller's side of the fallback is tested: PlayFileAsync only reports false, and
// GiveSignal turns that into a ring. The ring count adds up over the three signals: 1, 2, and
// still 2.
TEST_F(SoundFiles, SignalWithoutOutputFallsBackToTheBell) {
    TSoundRig rig(false);
    GiveSignal(*rig.sound, skSoundFile, File("ding.wav"));
    EXPECT_EQ(rig.bell->rings, 1);
    GiveSignal(*rig.sound, skBeep, "");
    EXPECT_EQ(rig.bell->rings, 2);
    // The file name is given on purpose: skNone must stay silent even when a playable file is set.
    GiveSignal(*rig.sound, skNone, File("ding.wav"));
    EXPECT_EQ(rig.bell->rings, 2);
    EXPECT_TRUE(rig.output->calls.empty());
}

// --- Where sound could go ---------------------------------------------------------------

// A socket file as a sound server leaves it; nobody needs to listen for the probe.
void MakeSocket(const fs::path& path) {
    fs::create_directories(path.parent_path());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // ASSERT in a helper function leaves only the helper. The calling test runs on, though it is
    // marked as failed.
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly smaller, because strcpy also writes the terminating zero. Socket paths are limited
    // to the size of sun_path, so the folder's path must be short.
    ASSERT_LT(path.string().size(), sizeof(address.sun_path));
    std::strcpy(address.sun_path, path.c_str());
    // Binding is what creates the socket file. Closing the descriptor does not remove it, so it is
    // still there for the probe.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

// One arrangement of sockets, plain files and server setting, together with the answer the probe
// should give for it.
struct TProbeCase {
    const char* name;
    std::vector<std::string> sockets; // below the folder
    std::vector<std::string> files;   // below the folder
    std::string pulseServer;          // "@" stands for the folder
    bool expected;
};

// Names the case in test listings (ctest -R).
std::ostream& operator<<(std::ostream& out, const TProbeCase& c) {
    return out << c.name;
}

class AudioProbe : public ::testing::TestWithParam<TProbeCase> {};

TEST_P(AudioProbe, FindsServersAndPlaybackDevices) {
    const TProbeCase& c = GetParam();
    TTempFolder folder;
    const fs::path base = folder.Path();
    // Both folders exist in every case, even in "Nothing", so a negative answer comes from what
    // they contain and not from their absence.
    fs::create_directories(base / "run");
    fs::create_directories(base / "snd");
    for (const auto& s : c.sockets)
        MakeSocket(base / s);
    // Sound devices are imitated by empty ordinary files, so the probe has to recognise them by
    // name.
    for (const auto& f : c.files) {
        fs::create_directories((base / f).parent_path());
        WriteBytes(base / f, "");
    }
    TAudioPlaces places;
    places.runtimeDir = (base / "run").string();
    places.soundDeviceDir = (base / "snd").string();
    places.pulseServer = c.pulseServer;
    // Replaces every "@", as a list may contain several: "unix:@/gone unix:@/s" needs two rounds.
    // The search starts from the front each time, so the folder's own path must not contain an
    // "@".
    for (auto at = places.pulseServer.find('@'); at != std::string::npos;
         at = places.pulseServer.find('@'))
        places.pulseServer.replace(at, 1, base.string());

    EXPECT_EQ(HasAudioOutput(places), c.expected);
}

// For a server on this machine the socket must exist, but a network address counts without being
// contacted. In a list one usable entry is enough, and a machine name in braces before the address
// is skipped. A device name counts only if it matches as a whole: pcmC12D3p passes, while a final
// c means capture, and pcmCD0p or pcmC0D0px are rejected for a missing number or an extra letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioProbe,
    ::testing::Values(
        TProbeCase{"Nothing", {}, {}, "", false},
        TProbeCase{"PulseSocket", {"run/pulse/native"}, {}, "", true},
        TProbeCase{"PulseFileIsNoSocket", {}, {"run/pulse/native"}, "", false},
        TProbeCase{"PipeWireSocket", {"run/pipewire-0"}, {}, "", true},
        TProbeCase{"PulseServerUnixSocket", {"elsewhere/sock"}, {}, "unix:@/elsewhere/sock", true},
        TProbeCase{"PulseServerPlainPath", {"elsewhere/sock"}, {}, "@/elsewhere/sock", true},
        TProbeCase{"PulseServerMissingSocket", {}, {}, "unix:@/elsewhere/sock", false},
        TProbeCase{"PulseServerOnNetwork", {}, {}, "tcp:soundbox:4713", true},
        TProbeCase{"PulseServerForMachine", {"s"}, {}, "{0123abcd}unix:@/s", true},
        TProbeCase{"PulseServerList", {"s"}, {}, "unix:@/gone unix:@/s", true},
        TProbeCase{"AlsaPlayback", {}, {"snd/controlC0", "snd/pcmC0D0p"}, "", true},
        TProbeCase{"AlsaSecondCard", {}, {"snd/pcmC12D3p"}, "", true},
        TProbeCase{"AlsaCaptureOnly", {}, {"snd/controlC0", "snd/pcmC0D0c"}, "", false},
        TProbeCase{"AlsaOddNames", {}, {"snd/pcmC0D0px", "snd/pcmCD0p", "snd/pcmC0Dp"}, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The real bell and the real library --------------------------------------------------

// Everything written to the terminal while `action` runs.
template <typename F> std::string TerminalOutput(F action) {
    TTempFolder folder;
    const fs::path capture = folder.Path() / "out";
    // Text still buffered from before must go to the real terminal now; otherwise it would end up
    // in the capture and look like output of the action.
    std::fflush(stdout);
    std::fflush(stderr);
    // The redirection works on the descriptors and not on the C++ streams, so that text which
    // libraries write directly is caught too. The copies are needed to restore both afterwards.
    const int savedOut = ::dup(1);
    const int savedErr = ::dup(2);
    const int file = ::open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 1);
    ::dup2(file, 2);
    // The action has to return normally, because the terminal is only restored by the lines after
    // it.
    action();
    // Flushed while the redirection is still active, or the action's buffered text would appear on
    // the terminal and be missing from the result.
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    ::close(savedOut);
    ::close(savedErr);
    ::close(file);
    return test::ReadBytes(capture);
}

TEST(X11Bell, BeepWithoutOutputRingsTheDisplaysBell) {
    if (!test::TVirtualScreen::Installed())
        GTEST_SKIP() << "Xvfb is not installed";
    const test::TVirtualScreen server("320x240x24");
    ASSERT_EQ(server.Problem(), "");
    // A second client of the same server, independent of the connection the bell opens for itself.
    // It only listens.
    Display* watcher = XOpenDisplay(server.DisplayName().c_str());
    ASSERT_NE(watcher, nullptr);
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    // Fills in event, the number under which the server delivers keyboard extension events; the
    // loop below compares against it.
    ASSERT_TRUE(XkbQueryExtension(watcher, &opcode, &event, &error, &major, &minor));
    XkbSelectEvents(watcher, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    // Waits until the server has handled the selection. Without this the bell could ring before
    // anyone is registered to hear it.
    XSync(watcher, False);

    const TScopedEnvironment display("DISPLAY", server.DisplayName());
    // A probe that says no leads Beep straight to the bell, so the result does not depend on the
    // sound setup of the machine.
    TDesktopSound sound([] { return false; }, CreateCanberraOutput(), CreateX11Bell());
    EXPECT_EQ(TerminalOutput([&] { sound.Beep(); }), "");

    bool rang = false;
    pollfd wait{ConnectionNumber(watcher), POLLIN, 0};
    // XPending comes first because Xlib may already have read the event into its own queue, where
    // poll would not see it. The ten seconds apply to each wait; when one runs out, the loop ends
    // with rang still false.
    while (!rang && (XPending(watcher) > 0 || ::poll(&wait, 1, 10000) > 0)) {
        XEvent e;
        XNextEvent(watcher, &e);
        // All events of the keyboard extension share one event number, so the subtype has to be
        // checked as well.
        rang = e.type == event && reinterpret_cast<XkbEvent*>(&e)->any.xkb_type == XkbBellNotify;
    }
    EXPECT_TRUE(rang);
    XCloseDisplay(watcher);
}

TEST(X11Bell, BeepWithoutAnyOutputIsSilent) {
    // An empty name and a display where no server is expected: both must make the bell fail
    // quietly.
    for (const char* display : {"", ":4711"}) {
        SCOPED_TRACE(display);
        const TScopedEnvironment env("DISPLAY", std::string(display));
        TDesktopSound sound([] { return false; }, CreateCanberraOutput(), CreateX11Bell());
        EXPECT_EQ(TerminalOutput([&] { sound.Beep(); }), "") << "no terminal bell, no message";
        // Beep returns nothing to check, so a bell of its own shows that the failure is reported
        // to the caller.
        EXPECT_FALSE(CreateX11Bell()->Ring());
    }
}

// A server socket nobody answers on: the library cannot play, and that must come back as
// "no output", not as a file the user has to replace.
TEST_F(SoundFiles, DeadSoundServerMeansNoOutput) {
    // The library might choose the card over the dead server, and then the expected NoOutput would
    // not come.
    if (fs::exists("/dev/snd"))
        GTEST_SKIP() << "a sound card is present; the library would play on it";
    MakeSocket(folder.Path() / "pulse" / "native");
    const TScopedEnvironment server("PULSE_SERVER", "unix:" + File("pulse/native"));
    // Keeps the lookup away from the runtime folder of the logged-in user, where a working sound
    // server may have its socket.
    const TScopedEnvironment runtime("XDG_RUNTIME_DIR", folder.Path().string());
    // The probe only looks for the socket and is satisfied. The failures below therefore come from
    // the attempt to play, not from the probe.
    ASSERT_TRUE(HasAudioOutput(AudioPlacesFromEnvironment()));

    auto output = CreateCanberraOutput();
    EXPECT_EQ(output->PlayFile(File("ding.wav")), TPlayResult::NoOutput);
    EXPECT_EQ(output->PlayEvent(BeepSoundEvent), TPlayResult::NoOutput);

    const TScopedEnvironment display("DISPLAY", std::nullopt);
    auto sound = CreateDesktopSound();
    // Two different ways to the same answer: ding.wav fails when it is played itself, missing.wav
    // only when the default sound is tried in its place.
    EXPECT_FALSE(sound->PlayFileAsync(File("ding.wav")));
    EXPECT_FALSE(sound->PlayFileAsync(File("missing.wav")));
}

} // namespace
} // namespace kostolux
