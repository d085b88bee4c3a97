// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A dial-up line played by two text files in a folder, for trying the program without a
// modem and for end-to-end tests:
//
//   entries      one entry a line: the name, then TAB-separated options
//                connect=SECONDS (default 2), fail=CODE, password=TEXT, user=TEXT,
//                refusehangup=N (the first N hang-ups of its line in a run are refused)
//   connections  one active connection a line: name TAB connecting|connected TAB code
//                [TAB dial time in seconds since 1970]
//
// A dial appends a "connecting" line with its time; once the entry's seconds have passed, the
// next look at the file turns it into "connected" or into the failure. Anyone may edit
// "connections" to play another dialler, a failure or a dropped line: the file is read at
// every poll. A password is compared, never written anywhere. A file that is no usable line
// file (a folder, a FIFO, a device, more than SimFileMaxBytes) and lines that are none are
// reported once and passed over; the line is then not there, and nothing is written over it.

#include "core/DialUp.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kostolux {

inline constexpr std::size_t SimFileMaxBytes = 1 << 20;

struct TSimEntry final {
    std::string name;
    int connectSeconds = 2;
    int failCode = DialErrorNone;
    std::optional<std::string> password;
    std::optional<std::string> user;
    int refuseHangUps = 0;
};

// The entries of an "entries" file; blank lines, lines starting with '#' and malformed lines
// (no name, an unknown option, a bad number) are skipped, CR LF line ends are fine, and a
// name listed twice (letter case ignored) counts once. The numbers (from 1) of the malformed
// lines go to skipped when it is given.
std::vector<TSimEntry> ParseSimEntries(const std::string& text,
                                       std::vector<std::size_t>* skipped = nullptr);

enum class TSimLineState { Connecting, Connected };

struct TSimConnection final {
    std::string name;
    TSimLineState state = TSimLineState::Connecting;
    int errorCode = DialErrorNone;
    std::optional<std::int64_t> dialTime; // seconds since 1970
};

// One line of a "connections" file, or nullopt when it is not one (without its line end).
std::optional<TSimConnection> ParseSimConnection(const std::string& line);
std::string FormatSimConnection(const TSimConnection& connection);

// The handle of a connection line: stable for its name, letter case ignored; never 0.
TConnectionHandle SimHandle(const std::string& name);

class TSimulatedDialUp final : public IDialUp {
public:
    using TSecondsClock = std::function<std::int64_t()>;
    // Takes one German sentence about a file of the line that is passed over.
    using TReport = std::function<void(const std::string&)>;

    explicit TSimulatedDialUp(std::filesystem::path folder, TSecondsClock now = SystemSeconds,
                              TReport report = ReportOnStderr);

    // Fails (nullopt) while the folder has no "entries" file, like a service that is not there.
    std::optional<std::vector<std::string>> Entries() override;
    std::vector<TActiveConnection> ActiveConnections() override;
    TConnectionStatus Status(TConnectionHandle handle) override;
    void Dial(const std::string& entry, const std::string& user,
              const std::string& password) override;
    // Refused when the entry says so, or when the file cannot be written.
    THangUpResult HangUp(TConnectionHandle handle) override;

    static std::int64_t SystemSeconds();
    static void ReportOnStderr(const std::string& text);

private:
    struct TLine {
        std::string raw; // as found, kept untouched when it is not ours to change
        std::optional<TSimConnection> connection;
    };

    std::filesystem::path EntriesFile() const { return folder_ / "entries"; }
    std::filesystem::path ConnectionsFile() const { return folder_ / "connections"; }
    // The file's text, "" for a missing one; nullopt when it is no usable line file.
    std::optional<std::string> ReadLineFile(const std::filesystem::path& file, bool& missing);
    // Says what is wrong with a file once, not at every poll; "" when nothing is.
    void Report(const std::filesystem::path& file, const std::string& problem);
    std::optional<std::vector<TSimEntry>> ReadEntries();
    // The connections as they stand now: due dials are settled and written back. nullopt
    // when the file is no usable line file.
    std::optional<std::vector<TLine>> ReadConnections();
    bool Settle(std::vector<TLine>& lines, const std::vector<TSimEntry>& entries);
    bool WriteConnections(const std::vector<TLine>& lines);

    std::filesystem::path folder_;
    TSecondsClock now_;
    TReport report_;
    std::map<std::string, std::string> reported_; // by file name, the last problem told
    // What our own dials end in once their seconds have passed (691 for a wrong password),
    // by handle: the file has no place for it.
    std::map<TConnectionHandle, int> dialOutcome_;
    std::map<TConnectionHandle, int> hangUpsRefused_;
};

} // namespace kostolux
