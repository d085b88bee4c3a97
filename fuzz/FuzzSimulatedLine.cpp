// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated line's two files, as anyone may edit them, and a short script of what the
// program does with the line: the input is "entries" NUL "connections" NUL script. Without
// a NUL there is no connections file; an empty first part means no entries file.
#include "FuzzSupport.h"
#include "SimulatedDialUp.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kostolux {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t StartSeconds = 946'728'000; // 01.01.2000 12:00 UTC
constexpr std::size_t MaxSteps = 32;

bool IsActive(TSimulatedDialUp& line, TConnectionHandle handle) {
    const auto active = line.ActiveConnections();
    return std::any_of(active.begin(), active.end(),
                       [&](const TActiveConnection& a) { return a.handle == handle; });
}

void CheckActive(TSimulatedDialUp& line) {
    const auto active = line.ActiveConnections();
    for (std::size_t i = 0; i < active.size(); ++i) {
        FUZZ_CHECK(active[i].handle != 0);
        FUZZ_CHECK(active[i].handle == SimHandle(active[i].entryName));
        for (std::size_t j = 0; j < i; ++j)
            FUZZ_CHECK(active[i].handle != active[j].handle);
    }
}

void FuzzLine(std::string_view input) {
    const std::vector<std::string> parts = fuzz::SplitAtNul(input);
    const fs::path folder = fuzz::ProcessFolder() / "line";
    fs::remove_all(folder);
    fs::create_directory(folder);
    const bool hasEntries = !parts[0].empty();
    if (hasEntries)
        test::WriteBytes(folder / "entries", parts[0]);
    if (parts.size() > 1)
        test::WriteBytes(folder / "connections", parts[1]);
    const std::string script = parts.size() > 2 ? parts[2] : std::string();

    std::int64_t now = StartSeconds;
    TSimulatedDialUp line(folder, [&now] { return now; });
    const std::vector<TSimEntry> entries = ParseSimEntries(parts[0]);

    const auto names = line.Entries();
    FUZZ_CHECK(names.has_value() == hasEntries);
    if (names) {
        FUZZ_CHECK(names->size() == entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
            FUZZ_CHECK((*names)[i] == entries[i].name);
    }
    CheckActive(line);

    for (std::size_t step = 0; step + 1 < script.size() && step / 2 < MaxSteps; step += 2) {
        const auto op = static_cast<unsigned char>(script[step]) % 5;
        const auto arg = static_cast<unsigned char>(script[step + 1]);
        const TSimEntry* entry = entries.empty() ? nullptr : &entries[arg % entries.size()];
        const auto active = line.ActiveConnections();
        const TConnectionHandle handle = !active.empty() && (arg & 0x80) != 0
                                             ? active[arg % active.size()].handle
                                         : entry != nullptr ? SimHandle(entry->name)
                                                            : SimHandle(std::string(1, char(arg)));
        switch (op) {
        case 0: { // dial, with the right or a wrong login
            if (entry == nullptr) {
                line.Dial(std::string(1, char(arg)), "", "");
                break;
            }
            const bool right = (arg & 0x40) != 0;
            line.Dial(entry->name, right ? entry->user.value_or("") : "falsch",
                      right ? entry->password.value_or("") : "falsch");
            FUZZ_CHECK(IsActive(line, SimHandle(entry->name)));
            break;
        }
        case 1:
            line.HangUp(handle);
            FUZZ_CHECK(!IsActive(line, handle));
            FUZZ_CHECK(!line.Status(handle).connected);
            FUZZ_CHECK(line.Status(handle).errorCode == DialErrorNone);
            break;
        case 2: {
            // A line nobody dials has nothing to report.
            const TConnectionStatus status = line.Status(handle);
            if (!IsActive(line, handle))
                FUZZ_CHECK(!status.connected && status.errorCode == DialErrorNone);
            fuzz::Touch(line.ErrorText(status.errorCode));
            break;
        }
        case 3: // time passes
            now += arg;
            break;
        default:
            CheckActive(line);
            break;
        }
    }
    CheckActive(line);
}

} // namespace
} // namespace kostolux

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kostolux::FuzzLine(kostolux::fuzz::AsText(data, size));
    return 0;
}
