// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated line's two files, as anyone may edit them, and a short script of what the
// program does with the line: the input is "entries" NUL "connections" NUL script NUL kinds.
// Without a NUL there is no connections file; an empty first part means no entries file.
// The two bytes of kinds make either file something else: a folder, a FIFO, /dev/zero, its
// text repeated past the size limit, or many numbered copies of it. Files of many lines up to
// the limit itself are the unit tests' (SimulatedDialUpTest): parsed at every step, a megabyte
// would keep the fuzzer at a few inputs a second.
#include "FuzzSupport.h"
#include "OddFiles.h"
#include "platform/SimulatedDialUp.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace kostolux {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t StartSeconds = 946'728'000; // 01.01.2000 12:00 UTC
constexpr std::size_t MaxSteps = 32;
constexpr std::size_t ManyBytes = 8 * 1024;

enum class TKind { Text, Folder, Fifo, DevZero, TooLarge, Many, Count };

TKind KindAt(const std::string& kinds, std::size_t i) {
    return i < kinds.size() ? static_cast<TKind>(static_cast<unsigned char>(kinds[i]) %
                                                 static_cast<unsigned>(TKind::Count))
                            : TKind::Text;
}

bool Unusable(TKind kind) {
    return kind != TKind::Text && kind != TKind::Many;
}

// Writes the file of that kind and gives the text it holds (empty for the odd ones).
std::string MakeFile(const fs::path& file, TKind kind, const std::string& text) {
    fs::remove_all(file);
    std::string content;
    const std::string line = text.empty() ? std::string("Demo\tconnected\t0\n") : text;
    switch (kind) {
    case TKind::Folder:
        test::MakeOddFile(file, test::TOddFile::Folder);
        return {};
    case TKind::Fifo:
        test::MakeOddFile(file, test::TOddFile::Fifo);
        return {};
    case TKind::DevZero:
        test::MakeOddFile(file, test::TOddFile::DevZero);
        return {};
    case TKind::TooLarge:
        // Doubled rather than line by line: a megabyte in twenty appends.
        content = line;
        while (content.size() <= SimFileMaxBytes)
            content += content;
        break;
    case TKind::Many:
        // Many distinct names: the line's work must not grow with their square.
        for (std::size_t n = 1;; ++n) {
            const std::string next = std::to_string(n) + line;
            if (content.size() + next.size() > ManyBytes)
                break;
            content += next;
        }
        break;
    case TKind::Text:
    case TKind::Count:
        content = text;
        break;
    }
    test::WriteBytes(file, content);
    return content;
}

bool IsActive(TSimulatedDialUp& line, TConnectionHandle handle) {
    const auto active = line.ActiveConnections();
    return std::any_of(active.begin(), active.end(),
                       [&](const TActiveConnection& a) { return a.handle == handle; });
}

void CheckActive(TSimulatedDialUp& line) {
    const auto active = line.ActiveConnections();
    std::set<TConnectionHandle> handles;
    for (const TActiveConnection& connection : active) {
        FUZZ_CHECK(connection.handle != 0);
        FUZZ_CHECK(connection.handle == SimHandle(connection.entryName));
        FUZZ_CHECK(handles.insert(connection.handle).second);
    }
}

void FuzzLine(std::string_view input) {
    const std::vector<std::string> parts = fuzz::SplitAtNul(input);
    const fs::path folder = fuzz::ProcessFolder() / "line";
    fs::remove_all(folder);
    fs::create_directory(folder);
    const std::string script = parts.size() > 2 ? parts[2] : std::string();
    const std::string kinds = parts.size() > 3 ? parts[3] : std::string();
    const TKind entriesKind = KindAt(kinds, 0);
    TKind connectionsKind = KindAt(kinds, 1);
    const bool hasEntries = !parts[0].empty() && !Unusable(entriesKind);
    std::string entriesText;
    if (!parts[0].empty())
        entriesText = MakeFile(folder / "entries", entriesKind, parts[0]);
    bool hasConnections = parts.size() > 1;
    if (hasConnections)
        MakeFile(folder / "connections", connectionsKind, parts[1]);

    std::int64_t now = StartSeconds;
    std::size_t reports = 0;
    TSimulatedDialUp line(
        folder, [&now] { return now; },
        [&reports](const std::string& text) {
            FUZZ_CHECK(!text.empty());
            ++reports;
        });
    const std::vector<TSimEntry> entries =
        hasEntries ? ParseSimEntries(entriesText) : std::vector<TSimEntry>{};

    const auto names = line.Entries();
    FUZZ_CHECK(names.has_value() == hasEntries);
    if (!parts[0].empty() && Unusable(entriesKind))
        FUZZ_CHECK(reports == 1);
    if (names) {
        FUZZ_CHECK(names->size() == entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
            FUZZ_CHECK((*names)[i] == entries[i].name);
    }
    CheckActive(line);

    for (std::size_t step = 0; step + 1 < script.size() && step / 2 < MaxSteps; step += 2) {
        const auto op = static_cast<unsigned char>(script[step]) % 6;
        const bool oddConnections = Unusable(connectionsKind) && hasConnections;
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
            FUZZ_CHECK(IsActive(line, SimHandle(entry->name)) == !oddConnections);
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
        case 4: // someone puts something else there
            connectionsKind = static_cast<TKind>(arg % static_cast<unsigned>(TKind::Count));
            MakeFile(folder / "connections", connectionsKind, parts.size() > 1 ? parts[1] : "");
            hasConnections = true;
            break;
        default:
            CheckActive(line);
            break;
        }
    }
    CheckActive(line);
    // Nothing is written over a file that is no line file.
    const fs::path connections = folder / "connections";
    if (hasConnections && Unusable(connectionsKind)) {
        FUZZ_CHECK(line.ActiveConnections().empty());
        const std::string kind = test::KindOf(connections);
        switch (connectionsKind) {
        case TKind::Folder:
            FUZZ_CHECK(kind == "folder");
            break;
        case TKind::Fifo:
            FUZZ_CHECK(kind == "fifo");
            break;
        case TKind::DevZero:
            FUZZ_CHECK(kind == "symlink");
            break;
        default:
            FUZZ_CHECK(fs::file_size(connections) > SimFileMaxBytes);
            break;
        }
    }
}

} // namespace
} // namespace kostolux

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kostolux::FuzzLine(kostolux::fuzz::AsText(data, size));
    return 0;
}
