// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The entry list with its connection profiles, as dialling and the program launcher read
// it. The profiles themselves (storage, protected password, options page) implement it.

#include <string>
#include <vector>

namespace kostolux {

// One program of a profile, the five stored strings as they are held.
struct TProgramEntry final {
    std::string FileName;          // full path
    std::string StartMoment = "0"; // "0" when dialling, "1" after the login
    std::string WindowMode = "0";  // "0" normal, "1" minimised, "2" maximised
    std::string CloseAtEnd = "0";  // "1": terminated when the connection ends
    std::string Parameters;        // command-line parameters
};

class IProfileDirectory {
public:
    virtual ~IProfileDirectory() = default;
    // The dial-up entries listed at start-up, in the service's order.
    virtual int Count() const = 0;
    virtual std::string EntryName(int index) const = 0;
    // Position of the entry in the list or -1; letter case is ignored.
    virtual int FindProfile(const std::string& entryName) const = 0;
    // Per entry, index valid.
    virtual std::string UserId(int index) const = 0;
    // The password as typed; empty when none is stored.
    virtual std::string RevealPassword(int index) const = 0;
    virtual std::vector<TProgramEntry> Programs(int index) const = 0;
};

} // namespace kostolux
