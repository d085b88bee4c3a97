// SPDX-License-Identifier: GPL-3.0-or-later
// The program's INI file as found on disk, loaded by the configuration store into the
// controls, saved from them and loaded by the next run.
#include "CounterFixture.h"
#include "FakeControls.h"
#include "FuzzSupport.h"
#include "RecordingMessages.h"
#include "settings/ConfigStore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace kostolux {
namespace {

// One program run over the folder, as at start-up.
struct TRun final {
    TRun() : store(controls, rig.counter, rig.log, messages, rig.clock, paths) {
        store.ParseCommandLine({});
    }
    TProgramPaths paths = ProgramPathsIn(fuzz::ProcessFolder());
    test::TCounterRig rig{test::At(2000, 3, 20, 10, 0)};
    test::TFakeControls controls;
    test::TRecordingMessages messages;
    TConfigStore store;
};

// The writer turns CR into a blank (a documented loss), so a CR left inside a value compares
// as a blank.
std::string AsWritten(std::string text) {
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

// Every setting the store loads, for comparing two runs.
std::vector<std::string> Snapshot(const TRun& run) {
    std::vector<std::string> out;
    for (int i = 0; i <= static_cast<int>(TCtl::RadDarstellung); ++i) {
        const auto ctl = static_cast<TCtl>(i);
        out.push_back(std::to_string(i) + (run.controls.Checked(ctl) ? " checked" : "") +
                      " text [" + AsWritten(run.controls.Text(ctl)) + "] index " +
                      std::to_string(run.controls.ItemIndex(ctl)) +
                      (run.controls.Enabled(ctl) ? "" : " disabled"));
    }
    out.push_back("window " + std::to_string(run.controls.WindowLeft()) + "/" +
                  std::to_string(run.controls.WindowTop()));
    out.push_back("counters " + std::to_string(run.rig.counter.CityPlusUsed()) + " " +
                  std::to_string(run.rig.counter.TOnlineUsed()) + " allowance " +
                  std::to_string(run.store.CityPlusAllowance()));
    out.push_back("log " + AsWritten(run.rig.log.LogFileName()));
    return out;
}

void FuzzConfigStore(std::string_view bytes) {
    auto first = std::make_unique<TRun>();
    test::WriteBytes(first->store.IniFileName(), std::string(bytes));
    const bool loaded = first->store.Load(true);
    FUZZ_CHECK(loaded == first->messages.errors.empty());
    if (!loaded)
        return;
    FUZZ_CHECK(first->store.Load(false));

    // What a run saves, the next run loads unchanged.
    const std::vector<std::string> settings = Snapshot(*first);
    FUZZ_CHECK(first->store.Save());
    auto second = std::make_unique<TRun>();
    FUZZ_CHECK(second->store.Load(true));
    const std::vector<std::string> reloaded = Snapshot(*second);
    for (std::size_t i = 0; i < settings.size(); ++i) {
        if (reloaded[i] != settings[i])
            std::fprintf(stderr, "loaded:   %s\nreloaded: %s\n", settings[i].c_str(),
                         reloaded[i].c_str());
    }
    FUZZ_CHECK(reloaded == settings);
}

} // namespace
} // namespace kostolux

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kostolux::FuzzConfigStore(kostolux::fuzz::AsText(data, size));
    return 0;
}
