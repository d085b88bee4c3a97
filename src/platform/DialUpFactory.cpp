// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DialUpFactory.h"

#include "platform/NetworkManagerDialUp.h"
#include "platform/SimulatedDialUp.h"

#include <QDBusMessage>
#include <QtGlobal>
#include <cstdlib>

namespace kostolux {

namespace {

// The bound for the NameHasOwner question, and for the blocking calls of TNetworkManagerDialUp,
// which gets it as its timeout: a bus that stays silent holds the program for about two seconds
// per call.
constexpr int BusTimeoutMs = 2000;

} // namespace

TDialUpChoice ParseDialUpChoice(const std::optional<std::string>& value) {
    TDialUpChoice choice;
    if (!value || value->empty())
        return choice;
    // "sim:/tmp/line" gives the folder "/tmp/line". A bare "sim:" has no folder after the prefix
    // and therefore ends in the last branch as a value not understood.
    const std::string simPrefix = "sim:";
    if (*value == "nm") {
        choice.backend = TDialUpBackend::NetworkManager;
    } else if (*value == "none") {
        choice.backend = TDialUpBackend::None;
    } else if (value->rfind(simPrefix, 0) == 0 && value->size() > simPrefix.size()) {
        choice.backend = TDialUpBackend::Simulated;
        choice.folder = value->substr(simPrefix.size());
    } else {
        choice.backend = TDialUpBackend::None;
        choice.understood = false;
    }
    return choice;
}

bool NetworkManagerRunning(const QDBusConnection& bus) {
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    call.setArguments({QStringLiteral("org.freedesktop.NetworkManager")});
    const QDBusMessage reply = bus.call(call, QDBus::Block, BusTimeoutMs);
    // An error or a timeout counts as not running, just like a plain false.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().toBool();
}

std::unique_ptr<IDialUp> CreateNoDialUp() {
    return std::make_unique<TNoDialUp>();
}

std::unique_ptr<IDialUp> CreateDialUp(const TDialUpChoice& choice,
                                      const QDBusConnection& systemBus) {
    switch (choice.backend) {
    case TDialUpBackend::Automatic:
        // Decided once, at creation: a NetworkManager that starts later is not picked up by this
        // choice.
        if (NetworkManagerRunning(systemBus))
            return std::make_unique<TNetworkManagerDialUp>(systemBus, BusTimeoutMs);
        return CreateNoDialUp();
    case TDialUpBackend::NetworkManager:
        // Asked for by name, so no check whether it runs now; the backend looks for the service
        // anew in each operation.
        return std::make_unique<TNetworkManagerDialUp>(systemBus, BusTimeoutMs);
    case TDialUpBackend::Simulated:
        return std::make_unique<TSimulatedDialUp>(choice.folder);
    case TDialUpBackend::None:
        break;
    }
    return CreateNoDialUp();
}

std::unique_ptr<IDialUp> CreateDialUp() {
    const char* value = std::getenv(DialUpVariable);
    const TDialUpChoice choice =
        ParseDialUpChoice(value ? std::optional<std::string>(value) : std::nullopt);
    // An unset variable is always understood, so value is not null when it is printed here.
    if (!choice.understood)
        qWarning("%s=%s names no dial-up networking (nm, sim:DIR or none); running without.",
                 DialUpVariable, value);
    // The simulated line is built from its folder alone, so the system bus is not opened for it.
    if (choice.backend == TDialUpBackend::Simulated)
        return CreateDialUp(choice, QDBusConnection(QString()));
    return CreateDialUp(choice, QDBusConnection::systemBus());
}

} // namespace kostolux
