// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Dial-up networking through NetworkManager on D-Bus. Its entries are the connection profiles
// a user dials (PPPoE, ADSL, mobile broadband, Bluetooth dial-up, VPN and any profile marked
// metered); only their activations count as active connections. An activation that ends in a
// failure stays listed with its error code until it is hung up, as the program expects from a
// dial-up service. Passwords reach NetworkManager through our own secret agent, for the one
// activation only: they are never stored in a profile, logged or put on a command line.

#include "core/DialUp.h"

#include <QDBusConnection>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kostolux {

namespace nm {

// connection.metered
inline constexpr int MeteredYes = 1;

// NMActiveConnectionState
inline constexpr std::uint32_t ActiveActivating = 1;
inline constexpr std::uint32_t ActiveActivated = 2;
inline constexpr std::uint32_t ActiveDeactivating = 3;
inline constexpr std::uint32_t ActiveDeactivated = 4;

// NMActiveConnectionStateReason
inline constexpr std::uint32_t ReasonUnknown = 0;
inline constexpr std::uint32_t ReasonNone = 1;
inline constexpr std::uint32_t ReasonUserDisconnected = 2;
inline constexpr std::uint32_t ReasonDeviceDisconnected = 3;
inline constexpr std::uint32_t ReasonServiceStopped = 4;
inline constexpr std::uint32_t ReasonIpConfigInvalid = 5;
inline constexpr std::uint32_t ReasonConnectTimeout = 6;
inline constexpr std::uint32_t ReasonServiceStartTimeout = 7;
inline constexpr std::uint32_t ReasonServiceStartFailed = 8;
inline constexpr std::uint32_t ReasonNoSecrets = 9;
inline constexpr std::uint32_t ReasonLoginFailed = 10;
inline constexpr std::uint32_t ReasonConnectionRemoved = 11;
inline constexpr std::uint32_t ReasonDependencyFailed = 12;
inline constexpr std::uint32_t ReasonDeviceRealizeFailed = 13;
inline constexpr std::uint32_t ReasonDeviceRemoved = 14;

// NMDeviceState
inline constexpr std::uint32_t DeviceUnmanaged = 10;
inline constexpr std::uint32_t DeviceUnavailable = 20;
inline constexpr std::uint32_t DeviceDisconnected = 30;
inline constexpr std::uint32_t DevicePrepare = 40;
inline constexpr std::uint32_t DeviceActivated = 100;
inline constexpr std::uint32_t DeviceDeactivating = 110;
inline constexpr std::uint32_t DeviceFailed = 120;

// NMDeviceStateReason
inline constexpr std::uint32_t DeviceReasonNone = 0;
inline constexpr std::uint32_t DeviceReasonUnknown = 1;
inline constexpr std::uint32_t DeviceReasonNowUnmanaged = 3;
inline constexpr std::uint32_t DeviceReasonIpConfigUnavailable = 5;
inline constexpr std::uint32_t DeviceReasonNoSecrets = 7;
inline constexpr std::uint32_t DeviceReasonPppStartFailed = 12;
inline constexpr std::uint32_t DeviceReasonPppDisconnect = 13;
inline constexpr std::uint32_t DeviceReasonPppFailed = 14;
inline constexpr std::uint32_t DeviceReasonModemBusy = 23;
inline constexpr std::uint32_t DeviceReasonModemNoDialTone = 24;
inline constexpr std::uint32_t DeviceReasonModemNoCarrier = 25;
inline constexpr std::uint32_t DeviceReasonModemDialTimeout = 26;
inline constexpr std::uint32_t DeviceReasonModemInitFailed = 28;
inline constexpr std::uint32_t DeviceReasonRemoved = 36;
inline constexpr std::uint32_t DeviceReasonSleeping = 37;
inline constexpr std::uint32_t DeviceReasonUserRequested = 39;
inline constexpr std::uint32_t DeviceReasonCarrier = 40;
inline constexpr std::uint32_t DeviceReasonModemNotFound = 43;
inline constexpr std::uint32_t DeviceReasonModemFailed = 57;
inline constexpr std::uint32_t DeviceReasonNewActivation = 60;

} // namespace nm

// What tells whether a profile is one that is dialled.
struct TNmProfileKind final {
    std::string type;          // connection.type
    bool hasPppoe = false;     // a "pppoe" setting (older PPPoE profiles are of type ethernet)
    std::string bluetoothType; // bluetooth.type: "dun" or "panu"
    int metered = 0;           // connection.metered: 0 unknown, 1 yes, 2 no
};

bool IsDialUpProfile(const TNmProfileKind& kind);

// The error code for an activation that has ended, from the reason the active connection
// gave and the reason its device gave, when known; 0 when it ended without a failure (hung up
// by someone, or for no reason given).
int DialErrorForActivationEnd(std::uint32_t activeReason,
                              std::optional<std::uint32_t> deviceReason = std::nullopt);

class TNetworkManagerDialUp final : public IDialUp {
public:
    // Every call to NetworkManager waits at most timeoutMs, so a daemon that hangs cannot
    // freeze the display for long.
    explicit TNetworkManagerDialUp(const QDBusConnection& bus, int timeoutMs = 2000);
    ~TNetworkManagerDialUp() override;
    TNetworkManagerDialUp(const TNetworkManagerDialUp&) = delete;
    TNetworkManagerDialUp& operator=(const TNetworkManagerDialUp&) = delete;

    std::optional<std::vector<std::string>> Entries() override;
    // Looks at NetworkManager's activations; Status() answers from what this call saw.
    std::vector<TActiveConnection> ActiveConnections() override;
    TConnectionStatus Status(TConnectionHandle handle) override;
    void Dial(const std::string& entry, const std::string& user,
              const std::string& password) override;
    // A deactivation NetworkManager refuses brings the line back in sight; the next try says why.
    THangUpResult HangUp(TConnectionHandle handle) override;
    // Whether NetworkManager has its name on the bus (a question to the bus alone).
    bool ServiceRunning() override;

    // The agent's identifier and object path at NetworkManager.
    static constexpr const char* AgentIdentifier = "org.kostolux.Pro";
    static constexpr const char* AgentPath = "/org/freedesktop/NetworkManager/SecretAgent";

private:
    class TImpl;
    std::unique_ptr<TImpl> impl_;
};

} // namespace kostolux
