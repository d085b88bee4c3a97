// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the program uses of the system's dial-up networking: the entries, the active
// connections with their state, dialling and hanging up. Error codes keep the numbering of
// the classic dial-up service (0 no error, 600 pending, 691 authentication failed, ...).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kostolux {

inline constexpr int DialErrorNone = 0;
inline constexpr int DialErrorPending = 600;
inline constexpr int DialErrorPortOpen = 602;
inline constexpr int DialErrorPortDisconnected = 619;
inline constexpr int DialErrorConnectionClosed = 628;
inline constexpr int DialErrorRemoteDisconnected = 629;
inline constexpr int DialErrorPortInUse = 633;
inline constexpr int DialErrorBusy = 676;
inline constexpr int DialErrorNoAnswer = 678;
inline constexpr int DialErrorNoDialTone = 680;
inline constexpr int DialErrorAuthentication = 691;
inline constexpr int DialErrorPppTimeout = 718;
inline constexpr int DialErrorNoProtocols = 720;
inline constexpr int DialErrorPppNoResponse = 721;
inline constexpr int DialErrorPppTerminated = 734;
inline constexpr int DialErrorRemoteModemDown = 777;
// The system does not let this user dial (access denied).
inline constexpr int DialErrorNotPermitted = 5;

// German texts for the error codes the backends report.
std::string DialErrorText(int code);

using TConnectionHandle = std::uint64_t;

struct TActiveConnection final {
    TConnectionHandle handle = 0;
    std::string entryName; // UTF-8
};

struct TConnectionStatus final {
    bool connected = false;
    int errorCode = DialErrorNone;
};

// What the service answered to a hang-up. Taken is no proof the line has gone: that shows
// at a later poll.
struct THangUpResult final {
    bool taken = true;
    std::string reason; // German, when it was refused
};

class IDialUp {
public:
    virtual ~IDialUp() = default;
    // The dial-up entries in the service's order, or nullopt when it cannot list them.
    virtual std::optional<std::vector<std::string>> Entries() = 0;
    virtual std::vector<TActiveConnection> ActiveConnections() = 0;
    virtual TConnectionStatus Status(TConnectionHandle handle) = 0;
    // Starts dialling and returns at once; progress and failure show in later polls.
    virtual void Dial(const std::string& entry, const std::string& user,
                      const std::string& password) = 0;
    virtual THangUpResult HangUp(TConnectionHandle handle) = 0;
    // German text for an error code; empty when there is none.
    virtual std::string ErrorText(int code) const { return DialErrorText(code); }
    // Whether the service runs now. A service that can stop (a daemon) looks afresh at every
    // call; it must be cheap enough for every poll.
    virtual bool ServiceRunning() { return true; }
};

// No dial-up service: no entries, never a connection.
class TNoDialUp final : public IDialUp {
public:
    std::optional<std::vector<std::string>> Entries() override { return std::nullopt; }
    std::vector<TActiveConnection> ActiveConnections() override { return {}; }
    TConnectionStatus Status(TConnectionHandle) override { return {}; }
    void Dial(const std::string&, const std::string&, const std::string&) override {}
    THangUpResult HangUp(TConnectionHandle) override { return {}; }
};

// What the user is told when the dial-up service stops and when it is back.
inline constexpr const char* DialServiceGoneTooltip =
    "Kostolux Pro: Der DFÜ-Dienst (NetworkManager) läuft nicht.";
inline constexpr const char* DialServiceBackTooltip =
    "Kostolux Pro: Der DFÜ-Dienst (NetworkManager) läuft wieder.";
inline constexpr const char* DialServiceGoneText =
    "Der DFÜ-Dienst (NetworkManager) läuft nicht.\rDie Verbindung kann nicht gewählt werden.";

} // namespace kostolux
