// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NetworkManagerDialUp.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QObject>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <utility>
#include <variant>
#include <vector>

namespace kostolux {

using TNmSettings = QMap<QString, QVariantMap>;
using TNmStringMap = QMap<QString, QString>;

namespace {

// Service and ManagerInterface are spelled alike but play different parts: the first is the bus
// name that calls go to and whose owner is looked up, the second the interface named inside a
// call.
constexpr auto Service = "org.freedesktop.NetworkManager";
constexpr auto ManagerPath = "/org/freedesktop/NetworkManager";
constexpr auto ManagerInterface = "org.freedesktop.NetworkManager";
constexpr auto SettingsPath = "/org/freedesktop/NetworkManager/Settings";
constexpr auto SettingsInterface = "org.freedesktop.NetworkManager.Settings";
constexpr auto ProfileInterface = "org.freedesktop.NetworkManager.Settings.Connection";
constexpr auto ActiveInterface = "org.freedesktop.NetworkManager.Connection.Active";
constexpr auto DeviceInterface = "org.freedesktop.NetworkManager.Device";
constexpr auto AgentManagerPath = "/org/freedesktop/NetworkManager/AgentManager";
constexpr auto AgentManagerInterface = "org.freedesktop.NetworkManager.AgentManager";
constexpr auto PropertiesInterface = "org.freedesktop.DBus.Properties";
// The first two errors are answers our secret agent gives to NetworkManager; the other two are
// compared with the error names of its replies, to tell a refused agent registration and a refused
// dial from other failures.
constexpr auto NoSecretsError = "org.freedesktop.NetworkManager.SecretAgent.NoSecrets";
constexpr auto UserCanceledError = "org.freedesktop.NetworkManager.SecretAgent.UserCanceled";
constexpr auto AgentRefusedError = "org.freedesktop.NetworkManager.AgentManager.PermissionDenied";
constexpr auto PermissionDeniedError = "org.freedesktop.NetworkManager.PermissionDenied";

// NetworkManager answers ActivateConnection before the line is dialled; the wait only covers
// an authorisation prompt of the system's policy agent.
constexpr int ActivationTimeoutMs = 25000;
// NM_SECRET_AGENT_GET_SECRETS_FLAG_REQUEST_NEW: the secrets given before were refused.
constexpr uint RequestNewFlag = 0x2;

// QtDBus can only pack and unpack the nested settings map once its type is registered, so this has
// to run before the first such message and before the agent is exported. The static's initialiser
// runs once per process, however many instances are made.
void RegisterDbusTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<TNmSettings>();
        qDBusRegisterMetaType<TNmStringMap>();
        // The agent's slots name the type by this alias.
        qRegisterMetaType<TNmSettings>("TNmSettings");
        return true;
    }();
    (void)registered;
}

// Takes off one layer of D-Bus variant. A value that is already plain comes back unchanged, so
// PathListOf can be given what Get has unwrapped before.
QVariant Unwrap(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return value.value<QDBusVariant>().variant();
    return value;
}

// A value that is no object path goes through toString, so a missing property, an invalid
// QVariant, gives an empty string. The deviceActivation handler treats that like "/".
QString PathOf(const QVariant& value) {
    const QVariant plain = Unwrap(value);
    if (plain.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return plain.value<QDBusObjectPath>().path();
    return plain.toString();
}

// The list may come still marshalled, as a QDBusArgument, or already as a QList. A value of
// another type, a missing property among them, gives an empty list and no error.
QStringList PathListOf(const QVariant& value) {
    const QVariant plain = Unwrap(value);
    QStringList paths;
    if (plain.metaType() == QMetaType::fromType<QDBusArgument>()) {
        for (const QDBusObjectPath& path : qdbus_cast<QList<QDBusObjectPath>>(plain))
            paths.push_back(path.path());
    } else if (plain.metaType() == QMetaType::fromType<QList<QDBusObjectPath>>()) {
        for (const QDBusObjectPath& path : plain.value<QList<QDBusObjectPath>>())
            paths.push_back(path.path());
    }
    return paths;
}

// A marshalled map is cast through QtDBus, another value through toMap, which gives an empty map
// for what is no map. Callers then read defaults from it.
QVariantMap MapOf(const QVariant& value) {
    const QVariant plain = Unwrap(value);
    if (plain.metaType() == QMetaType::fromType<QDBusArgument>())
        return qdbus_cast<QVariantMap>(plain);
    return plain.toMap();
}

// Errors that mean NetworkManager is not there (any more) or does not answer: further calls
// in the same operation would only wait again.
bool MeansGone(const QDBusMessage& reply) {
    // Errors of a single object do not count: a profile deleted between the listing and its
    // reading gives false here, so that ReadProfiles leaves it out and reads on.
    switch (QDBusError(reply).type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
        return true;
    default:
        return false;
    }
}

void Wipe(QString& secret) {
    // The characters are overwritten before clear, because clear alone would give up the buffer
    // with its contents still in it.
    secret.fill(QChar(u'\0'));
    secret.clear();
}

// Receives NetworkManager's state changes: they carry the reasons that a later look at the
// properties no longer shows.
class TNmSignals final : public QObject {
    Q_OBJECT
public:
    // TImpl sets these functions before it connects the slots to the bus. This object is also the
    // parent and context of TImpl's pending calls, so replies and signals stop together when it is
    // destroyed.
    std::function<void(const QString& path, uint state, uint reason)> activeChanged;
    std::function<void(const QString& path, uint state, uint reason)> deviceChanged;
    // A device took up (or, with "/", left) an activation.
    std::function<void(const QString& device, const QString& active)> deviceActivation;

public Q_SLOTS:
    // The signal's own arguments do not say which connection changed. QtDBus hands the message to
    // a slot that takes it as its last parameter, and its path names the object.
    void ActiveStateChanged(uint state, uint reason, const QDBusMessage& message) {
        if (activeChanged)
            activeChanged(message.path(), state, reason);
    }
    void DeviceStateChanged(uint newState, uint oldState, uint reason,
                            const QDBusMessage& message) {
        (void)oldState;
        if (deviceChanged)
            deviceChanged(message.path(), newState, reason);
    }
    void DevicePropertiesChanged(const QString& interface, const QVariantMap& changed,
                                 const QStringList& invalidated, const QDBusMessage& message) {
        (void)invalidated;
        // The contains test matters: without it a change of some other property would read as an
        // invalid value, PathOf would turn that into an empty string, and the device would be
        // taken to have left its activation.
        if (interface == QLatin1String(DeviceInterface) && deviceActivation &&
            changed.contains(QStringLiteral("ActiveConnection")))
            deviceActivation(message.path(),
                             PathOf(changed.value(QStringLiteral("ActiveConnection"))));
    }
};

// Our secret agent: hands NetworkManager the user name and password of the dial under way.
class TNmSecretAgent final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.SecretAgent")
public:
    // The secrets for a profile's setting, or the name of the error to answer with.
    using TAnswer = std::variant<TNmSettings, QString>;
    // A settings map is sent as the reply, a string as the name of a D-Bus error. TImpl binds this
    // to AnswerSecrets.
    std::function<TAnswer(const QString& profilePath, const QString& setting, uint flags)> answer;

public Q_SLOTS:
    TNmSettings GetSecrets(const TNmSettings& connection, const QDBusObjectPath& profilePath,
                           const QString& setting, const QStringList& hints, uint flags) {
        (void)connection;
        (void)hints;
        TAnswer result = answer ? answer(profilePath.path(), setting, flags)
                                : TAnswer(QString::fromLatin1(NoSecretsError));
        // sendErrorReply makes QtDBus ignore the slot's return value, so the empty map below it is
        // not sent as a second answer. calledFromDBus guards a direct call, which has no message
        // to reply to.
        if (auto* error = std::get_if<QString>(&result)) {
            if (calledFromDBus())
                sendErrorReply(*error, QStringLiteral("No secrets for this request"));
            return {};
        }
        return std::get<TNmSettings>(std::move(result));
    }
    void CancelGetSecrets(const QDBusObjectPath& profilePath, const QString& setting) {
        // Requests are answered at once; there is never one to cancel.
        (void)profilePath;
        (void)setting;
    }
    void SaveSecrets(const TNmSettings& connection, const QDBusObjectPath& profilePath) {
        // Nothing is ever kept beyond the dial it was given for.
        (void)connection;
        (void)profilePath;
    }
    // Nothing is stored by SaveSecrets, so there is nothing to delete; the slot exists so that the
    // call gets its empty reply.
    void DeleteSecrets(const TNmSettings& connection, const QDBusObjectPath& profilePath) {
        (void)connection;
        (void)profilePath;
    }
};

} // namespace

// One sign is enough, and a type that fails its own test can still pass by the last one. A profile
// of type "bluetooth" with bluetoothType "panu" is no "dun", but counts as dial-up if it is marked
// nm::MeteredYes.
bool IsDialUpProfile(const TNmProfileKind& kind) {
    static const std::set<std::string> dialledTypes = {"pppoe", "adsl", "gsm",
                                                       "cdma",  "vpn",  "wireguard"};
    if (kind.hasPppoe || dialledTypes.count(kind.type) != 0)
        return true;
    if (kind.type == "bluetooth" && kind.bluetoothType == "dun")
        return true;
    return kind.metered == nm::MeteredYes;
}

// The device's reason is looked at first and, where it has a code, decides alone:
// nm::DeviceReasonModemBusy gives DialErrorBusy whatever activeReason says. Without a device
// reason, or with one not listed, activeReason decides. DialErrorNone means an ordinary end, which
// Visible then drops from sight.
int DialErrorForActivationEnd(std::uint32_t activeReason,
                              std::optional<std::uint32_t> deviceReason) {
    // True for reasons that leave the cause to the device. nm::ReasonDeviceDisconnected with
    // nm::DeviceReasonUserRequested therefore gives DialErrorNone, while nm::ReasonLoginFailed
    // with the same device reason goes on to the second switch and gives DialErrorAuthentication.
    const bool endedByDevice =
        activeReason == nm::ReasonUnknown || activeReason == nm::ReasonNone ||
        activeReason == nm::ReasonUserDisconnected || activeReason == nm::ReasonDeviceDisconnected;
    if (deviceReason) {
        // The device knows best what went wrong on the line itself.
        switch (*deviceReason) {
        case nm::DeviceReasonModemBusy:
            return DialErrorBusy;
        case nm::DeviceReasonModemNoDialTone:
            return DialErrorNoDialTone;
        case nm::DeviceReasonModemNoCarrier:
        case nm::DeviceReasonModemDialTimeout:
            return DialErrorNoAnswer;
        case nm::DeviceReasonNoSecrets:
            return DialErrorAuthentication;
        case nm::DeviceReasonPppDisconnect:
            return DialErrorRemoteDisconnected;
        case nm::DeviceReasonPppFailed:
            return DialErrorPppTerminated;
        case nm::DeviceReasonPppStartFailed:
        case nm::DeviceReasonModemInitFailed:
        case nm::DeviceReasonModemNotFound:
        case nm::DeviceReasonModemFailed:
            return DialErrorPortInUse;
        case nm::DeviceReasonIpConfigUnavailable:
            return DialErrorNoProtocols;
        case nm::DeviceReasonRemoved:
            return DialErrorPortDisconnected;
        case nm::DeviceReasonCarrier:
            return DialErrorConnectionClosed;
        case nm::DeviceReasonUserRequested:
        case nm::DeviceReasonSleeping:
        case nm::DeviceReasonNowUnmanaged:
        case nm::DeviceReasonNewActivation:
            // Someone took the device down on purpose: the connection simply ended.
            if (endedByDevice)
                return DialErrorNone;
            break;
        default:
            break;
        }
    }
    switch (activeReason) {
    case nm::ReasonUnknown:
    case nm::ReasonNone:
    case nm::ReasonUserDisconnected:
        return DialErrorNone;
    case nm::ReasonDeviceDisconnected:
    case nm::ReasonServiceStopped:
    case nm::ReasonConnectionRemoved:
        return DialErrorConnectionClosed;
    case nm::ReasonIpConfigInvalid:
        return DialErrorNoProtocols;
    case nm::ReasonConnectTimeout:
        return DialErrorNoAnswer;
    case nm::ReasonServiceStartTimeout:
        return DialErrorPppTimeout;
    case nm::ReasonServiceStartFailed:
    case nm::ReasonDeviceRealizeFailed:
        return DialErrorPortInUse;
    case nm::ReasonNoSecrets:
    case nm::ReasonLoginFailed:
        return DialErrorAuthentication;
    case nm::ReasonDeviceRemoved:
        return DialErrorPortDisconnected;
    // A reason not listed counts as an error, so that an end of unknown cause stays in sight
    // instead of vanishing like an ordinary one.
    default:
        return DialErrorRemoteDisconnected;
    }
}

// Keeps a record in tracked_ for the activations it has seen. Refresh compares the records with
// NetworkManager's list, signals received in between supply the reasons for an end, and Conclude
// turns these into an error code. Dial and HangUp return before NetworkManager has answered; the
// reply handlers write the outcome into the same records, where a later ActiveConnections, Status
// or HangUp finds it. Signals and replies need Qt's event delivery to arrive.
class TNetworkManagerDialUp::TImpl final {
public:
    // The handlers are set before the signals are connected, so that the first signal already
    // finds them. Nothing is asked of NetworkManager here, and the agent is only created; its
    // export waits for the first Dial.
    TImpl(const QDBusConnection& bus, int timeoutMs) : bus_(bus), timeoutMs_(timeoutMs) {
        RegisterDbusTypes();
        events_ = std::make_unique<TNmSignals>();
        // The reason is kept even for a path not yet in tracked_: a dial of ours can end before
        // the answer to ActivateConnection has told us its path.
        events_->activeChanged = [this](const QString& path, uint state, uint reason) {
            if (state == nm::ActiveDeactivated)
                endReasons_[path] = reason;
        };
        events_->deviceChanged = [this](const QString& path, uint state, uint reason) {
            OnDeviceState(path, state, reason);
        };
        // Tells OnDeviceState which activation a device's reason belongs to. The device path alone
        // would not do, since the next activation can use the same device.
        events_->deviceActivation = [this](const QString& device, const QString& active) {
            if (active.isEmpty() || active == QLatin1String("/"))
                deviceActivations_.erase(device);
            else
                deviceActivations_[device] = active;
        };
        // An empty object path subscribes to the signal from every object of the service, so
        // activations and devices that appear later need no subscription of their own. The
        // parameter list in SLOT has to match the slot's, the message last.
        bus_.connect(Service, QString(), ActiveInterface, QStringLiteral("StateChanged"),
                     events_.get(), SLOT(ActiveStateChanged(uint, uint, QDBusMessage)));
        bus_.connect(Service, QString(), DeviceInterface, QStringLiteral("StateChanged"),
                     events_.get(), SLOT(DeviceStateChanged(uint, uint, uint, QDBusMessage)));
        // The interface name in braces is matched against the signal's first argument, so property
        // changes of other interfaces do not reach the slot.
        bus_.connect(
            Service, QString(), PropertiesInterface, QStringLiteral("PropertiesChanged"),
            {QString::fromLatin1(DeviceInterface)}, QString(), events_.get(),
            SLOT(DevicePropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
        agent_ = std::make_unique<TNmSecretAgent>();
        agent_->answer = [this](const QString& profilePath, const QString& setting, uint flags) {
            return AnswerSecrets(profilePath, setting, flags);
        };
    }

    // Passwords are overwritten first. The disconnect calls repeat the constructor's arguments,
    // because a subscription is found by them: a change to one list has to be made in the other.
    ~TImpl() {
        for (auto& [path, secrets] : secrets_)
            secrets.Wipe();
        bus_.disconnect(Service, QString(), ActiveInterface, QStringLiteral("StateChanged"),
                        events_.get(), SLOT(ActiveStateChanged(uint, uint, QDBusMessage)));
        bus_.disconnect(Service, QString(), DeviceInterface, QStringLiteral("StateChanged"),
                        events_.get(), SLOT(DeviceStateChanged(uint, uint, uint, QDBusMessage)));
        bus_.disconnect(
            Service, QString(), PropertiesInterface, QStringLiteral("PropertiesChanged"),
            {QString::fromLatin1(DeviceInterface)}, QString(), events_.get(),
            SLOT(DevicePropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
        // Without a dial the agent was not exported and both steps fall away. send does not wait
        // for a reply, so a daemon that hangs cannot hold up the end of the program.
        if (agentExported_) {
            bus_.send(QDBusMessage::createMethodCall(
                Service, AgentManagerPath, AgentManagerInterface, QStringLiteral("Unregister")));
            bus_.unregisterObject(AgentPath);
        }
    }

    // No value means that the profiles could not be read; an empty list means that they were read
    // and none is dial-up. Profiles without a name are left out, as Dial finds a profile by its
    // name.
    std::optional<std::vector<std::string>> Entries() {
        gone_ = false;
        if (!ReadProfiles())
            return std::nullopt;
        std::vector<std::string> names;
        for (const TProfile& profile : profiles_) {
            if (IsDialUpProfile(profile.kind) && !profile.name.empty())
                names.push_back(profile.name);
        }
        return names;
    }

    // Brings the records up to date before listing them. The handles returned are what Status and
    // HangUp take.
    std::vector<TActiveConnection> ActiveConnections() {
        gone_ = false;
        Refresh();
        std::vector<TActiveConnection> result;
        for (const TTracked& rec : tracked_) {
            if (Visible(rec))
                result.push_back({rec.handle, rec.name});
        }
        return result;
    }

    bool ServiceRunning() { return !NetworkManagerOwner().isEmpty(); }

    // Asks nothing of NetworkManager: the answer is as old as the last Refresh or reply. A handle
    // that is unknown or hung up gives the default status, and a line still being dialled gives
    // not connected with DialErrorNone.
    TConnectionStatus Status(TConnectionHandle handle) const {
        const TTracked* rec = FindVisible(handle);
        if (!rec)
            return {};
        return {!rec->ended && rec->state == nm::ActiveActivated, rec->errorCode};
    }

    // Stores the secrets, makes sure NetworkManager has our agent, then asks for the activation.
    // It reports nothing itself: if NetworkManager is absent or the entry unknown it returns with
    // no connection made, and later outcomes show as records in tracked_.
    void Dial(const std::string& entry, const std::string& user, const std::string& password) {
        gone_ = false;
        // Read afresh: a restarted NetworkManager numbers its profiles anew.
        if (!ReadProfiles())
            return;
        const TProfile* profile = FindProfileByName(entry);
        if (!profile)
            return;
        // profile points into profiles_, which the next ReadProfiles replaces. The handlers below
        // run later and so work with copies.
        const QString profilePath = profile->path;
        const std::string name = profile->name;
        ExportAgent();
        // The secrets have to be in place before the activation, since NetworkManager may ask for
        // them before it answers the call. The former ones are overwritten before the assignment,
        // which also resets answered: left true, it would make a first request with RequestNewFlag
        // look like a refused password.
        TSecrets& secrets = secrets_[profilePath];
        secrets.Wipe();
        secrets = TSecrets{};
        secrets.user = QString::fromStdString(user);
        secrets.password = QString::fromStdString(password);

        // NetworkManager keeps one agent of an identifier per user and refuses a second
        // registration; a restarted daemon (another owner of its name) has forgotten it.
        const QString owner = NetworkManagerOwner();
        // No activation will follow, so the secrets just stored go again. No activePath is known
        // yet, and without evenIfDialling ForgetSecrets would keep them.
        if (owner.isEmpty()) {
            ForgetSecrets(profilePath, QString(), /*evenIfDialling=*/true);
            return;
        }
        // Raised before the registration too, not just before the activation, so that Refresh
        // keeps reasons it cannot place for the whole wait. The reply handler in Activate lowers
        // it once.
        ++pendingActivations_;
        if (owner == agentOwner_) {
            Activate(profilePath, name);
            return;
        }
        // Registered first, so that NetworkManager knows whom to ask once it dials.
        QDBusMessage registration = QDBusMessage::createMethodCall(
            Service, AgentManagerPath, AgentManagerInterface, QStringLiteral("Register"));
        registration.setArguments({QString::fromLatin1(AgentIdentifier)});
        auto* watcher =
            new QDBusPendingCallWatcher(bus_.asyncCall(registration, timeoutMs_), events_.get());
        // The activation is sent from this handler to keep the order. It goes out even if the
        // registration failed; agentOwner_ then stays as it was, and the next dial tries to
        // register again.
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, events_.get(),
                         [this, profilePath, name, owner](QDBusPendingCallWatcher* done) {
                             done->deleteLater();
                             const QDBusPendingReply<> reply = *done;
                             // Refused as already known: this daemon has our agent.
                             if (!reply.isError() ||
                                 reply.error().name() == QLatin1String(AgentRefusedError))
                                 agentOwner_ = owner;
                             Activate(profilePath, name);
                         });
    }

    // Returns without waiting for NetworkManager. The record is hidden at once, and a refusal that
    // arrives later brings it back into sight.
    THangUpResult HangUp(TConnectionHandle handle) {
        TTracked* rec = FindVisible(handle);
        if (!rec)
            return {};
        ForgetSecrets(rec->profilePath, rec->path, /*evenIfDialling=*/true);
        // NetworkManager answers after the call has returned: a refusal of the try before
        // is told with this one.
        THangUpResult result;
        // A first HangUp returns the default result; if NetworkManager then refuses, the handler
        // below stores the error name. The second HangUp for the handle returns false with that
        // name and sends the call again. The text is cleared so that it is told once.
        if (!rec->hangUpRefusal.isEmpty()) {
            result = {false, "NetworkManager lehnt das Auflegen ab (" +
                                 rec->hangUpRefusal.toStdString() + ")."};
            rec->hangUpRefusal.clear();
        }
        // An ended record has nothing left to deactivate and is only hidden. For a record from
        // TrackRefusal the test is needed in any case, as its path is no D-Bus object path.
        if (!rec->ended) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                Service, ManagerPath, ManagerInterface, QStringLiteral("DeactivateConnection"));
            call.setArguments({QVariant::fromValue(QDBusObjectPath(rec->path))});
            auto* watcher =
                new QDBusPendingCallWatcher(bus_.asyncCall(call, timeoutMs_), events_.get());
            // The path is captured and not the record, which a Refresh may have removed by the
            // time the reply comes. FindTracked then gives null and the refusal is dropped.
            QObject::connect(watcher, &QDBusPendingCallWatcher::finished, events_.get(),
                             [this, path = rec->path](QDBusPendingCallWatcher* done) {
                                 done->deleteLater();
                                 const QDBusPendingReply<> reply = *done;
                                 TTracked* refused = reply.isError() ? FindTracked(path) : nullptr;
                                 if (!refused || refused->ended)
                                     return;
                                 // Still up: in sight again, so that it is tried once more.
                                 refused->hidden = false;
                                 // Its name: NetworkManager's texts are English.
                                 refused->hangUpRefusal = reply.error().name();
                             });
        }
        // Out of sight at once; forgotten once NetworkManager has dropped it too.
        rec->hidden = true;
        return result;
    }

private:
    // A profile as ReadProfile found it. The path is valid for the NetworkManager instance that
    // listed it, which is why profilesOwner_ is kept beside the list.
    struct TProfile {
        QString path;
        std::string name;
        TNmProfileKind kind;
    };

    // One of NetworkManager's active connections, as far as we have seen it.
    struct TTracked {
        // The key of the record: NetworkManager's object path or, for a dial it refused, a made-up
        // "refused:" name.
        QString path;
        // 0 for an activation that is not dial-up; real handles start at 1.
        TConnectionHandle handle = 0;
        bool dialUp = false;
        std::string name;
        QString profilePath;
        // A record made from a dial's answer starts as activating and keeps that state until
        // Update has read the real one.
        uint state = nm::ActiveActivating;
        // The last list that was not empty, kept for DeviceReason.
        QStringList devices;
        // Set together with errorCode. From then on Refresh neither updates nor concludes the
        // record, so its code is final.
        bool ended = false;
        int errorCode = DialErrorNone;
        bool hidden = false;   // hung up by the program
        QString hangUpRefusal; // NetworkManager's answer to a hang-up it refused
    };

    struct TSecrets {
        QString user;
        QString password;
        QString activePath; // known once NetworkManager has answered the activation
        // Set once secrets were really handed out; a request for new ones after that means they
        // were refused.
        bool answered = false;
        // Lets Conclude report a failed login even where the reasons given for the end are vaguer.
        bool refused = false;
        // Overwrites the two texts and leaves activePath and the flags, which go when the record
        // is erased or, as in Dial, replaced.
        void Wipe() {
            kostolux::Wipe(user);
            kostolux::Wipe(password);
        }
    };

    // A live dial-up connection is in sight until it is hung up. One that ended with DialErrorNone
    // disappears by itself, while one that ended with DialErrorBusy, say, stays until HangUp hides
    // it, so that the program can read the error.
    static bool Visible(const TTracked& rec) {
        return rec.dialUp && !rec.hidden && (!rec.ended || rec.errorCode != DialErrorNone);
    }

    const TTracked* FindVisible(TConnectionHandle handle) const {
        for (const TTracked& rec : tracked_) {
            if (rec.handle == handle && Visible(rec))
                return &rec;
        }
        return nullptr;
    }
    TTracked* FindVisible(TConnectionHandle handle) {
        // as_const picks the const overload; without it the method would call itself without end.
        // The cast is allowed because this object is not const here.
        return const_cast<TTracked*>(std::as_const(*this).FindVisible(handle));
    }

    // Unlike FindVisible, this also finds hidden, ended and other than dial-up records. The
    // pointer stays valid while other records come and go, since tracked_ is a list.
    TTracked* FindTracked(const QString& path) {
        for (TTracked& rec : tracked_) {
            if (rec.path == path)
                return &rec;
        }
        return nullptr;
    }

    // Blocks for up to timeoutMs_. Once a call has shown that NetworkManager is gone, further ones
    // get a local error at once: an operation of five calls to a silent daemon waits one timeout
    // and not five. Entries, ActiveConnections and Dial clear gone_ when they start.
    QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(Service, path, interface, method);
        call.setArguments(arguments);
        if (gone_)
            return call.createErrorReply(QDBusError::ServiceUnknown, QString());
        QDBusMessage reply = bus_.call(call, QDBus::Block, timeoutMs_);
        if (reply.type() == QDBusMessage::ErrorMessage && MeansGone(reply))
            gone_ = true;
        return reply;
    }

    // A reply without arguments counts as failed as well, so that callers may take
    // arguments().first() after this test.
    static bool Failed(const QDBusMessage& reply) {
        return reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty();
    }

    std::optional<QVariantMap> GetAll(const QString& path, const QString& interface) {
        const QDBusMessage reply =
            Call(path, PropertiesInterface, QStringLiteral("GetAll"), {interface});
        if (Failed(reply))
            return std::nullopt;
        return MapOf(reply.arguments().first());
    }

    std::optional<QVariant> Get(const QString& path, const QString& interface,
                                const QString& name) {
        const QDBusMessage reply =
            Call(path, PropertiesInterface, QStringLiteral("Get"), {interface, name});
        if (Failed(reply))
            return std::nullopt;
        return Unwrap(reply.arguments().first());
    }

    // Settings that are absent read as empty strings or 0 and cause no failure. The mere presence
    // of a "pppoe" setting is recorded, as it makes a profile dial-up whatever its type.
    std::optional<TProfile> ReadProfile(const QString& path) {
        const QDBusMessage reply = Call(path, ProfileInterface, QStringLiteral("GetSettings"));
        if (Failed(reply))
            return std::nullopt;
        const auto settings = qdbus_cast<TNmSettings>(reply.arguments().first());
        const QVariantMap connection = settings.value(QStringLiteral("connection"));
        TProfile profile;
        profile.path = path;
        profile.name = connection.value(QStringLiteral("id")).toString().toStdString();
        profile.kind.type = connection.value(QStringLiteral("type")).toString().toStdString();
        profile.kind.metered = connection.value(QStringLiteral("metered")).toInt();
        profile.kind.hasPppoe = settings.contains(QStringLiteral("pppoe"));
        profile.kind.bluetoothType = settings.value(QStringLiteral("bluetooth"))
                                         .value(QStringLiteral("type"))
                                         .toString()
                                         .toStdString();
        return profile;
    }

    bool ReadProfiles() {
        // Asked before the list is read. If NetworkManager restarts in between, the profiles carry
        // the former owner's name and the next Refresh clears them; asked afterwards, old profiles
        // could pass for those of the new instance.
        const QString owner = NetworkManagerOwner();
        const QDBusMessage reply =
            Call(SettingsPath, SettingsInterface, QStringLiteral("ListConnections"));
        if (Failed(reply))
            return false;
        // Collected aside, so that a failure halfway leaves profiles_ as it was.
        std::vector<TProfile> profiles;
        for (const QString& path : PathListOf(reply.arguments().first())) {
            auto profile = ReadProfile(path);
            if (gone_)
                return false;
            if (profile) // a profile deleted meanwhile is simply left out
                profiles.push_back(std::move(*profile));
        }
        profiles_ = std::move(profiles);
        profilesOwner_ = owner;
        return true;
    }

    const TProfile* FindProfileByName(const std::string& name) const {
        // An exact match goes before one that ignores case. With entries "Home" and "home", a dial
        // of "home" finds the second one, while "HOME" finds whichever is listed first.
        for (const TProfile& profile : profiles_) {
            if (IsDialUpProfile(profile.kind) && profile.name == name)
                return &profile;
        }
        const QString wanted = QString::fromStdString(name);
        for (const TProfile& profile : profiles_) {
            if (IsDialUpProfile(profile.kind) &&
                QString::fromStdString(profile.name).compare(wanted, Qt::CaseInsensitive) == 0)
                return &profile;
        }
        return nullptr;
    }

    // The profile behind an activation; a profile we cannot read still has the activation's
    // type to go by.
    TProfile ProfileOfActivation(const QString& profilePath, const QVariantMap& active) {
        // The profiles read last are tried first, which saves a call per activation. A profile
        // read here serves this activation and is not added to profiles_.
        for (const TProfile& profile : profiles_) {
            if (profile.path == profilePath)
                return profile;
        }
        if (auto profile = ReadProfile(profilePath))
            return *profile;
        // The activation's own type is enough for the types that IsDialUpProfile knows by name: a
        // "vpn" whose profile cannot be read still counts as dial-up.
        TProfile fallback;
        fallback.path = profilePath;
        fallback.name = active.value(QStringLiteral("Id")).toString().toStdString();
        fallback.kind.type = active.value(QStringLiteral("Type")).toString().toStdString();
        return fallback;
    }

    // An activation that vanished since it was listed fails in GetAll and gets no record, so
    // Refresh has to look it up again after this call.
    void Track(const QString& path) {
        const auto active = GetAll(path, ActiveInterface);
        if (!active)
            return;
        const QString profilePath = PathOf(active->value(QStringLiteral("Connection")));
        const TProfile profile = ProfileOfActivation(profilePath, *active);
        // Without this check an activation whose profile could not be read because the daemon had
        // just gone would be recorded from the fallback.
        if (gone_)
            return;
        TTracked rec;
        rec.path = path;
        rec.dialUp = IsDialUpProfile(profile.kind);
        // Activations that are not dial-up are recorded too, so that later looks know their path
        // and need not read their properties and profile again. They use up no handle.
        rec.handle = rec.dialUp ? nextHandle_++ : 0;
        rec.name = profile.name;
        rec.profilePath = profilePath;
        rec.state = active->value(QStringLiteral("State")).toUInt();
        rec.devices = PathListOf(active->value(QStringLiteral("Devices")));
        tracked_.push_back(std::move(rec));
    }

    void Update(TTracked& rec) {
        // On failure the record keeps its last state. If the activation has really gone, Refresh
        // notices by its absence from the next list.
        const auto active = GetAll(rec.path, ActiveInterface);
        if (!active)
            return;
        rec.state = active->value(QStringLiteral("State")).toUInt();
        // A device list emptied by the deactivation still has to tell the device's reason.
        const QStringList devices = PathListOf(active->value(QStringLiteral("Devices")));
        if (!devices.isEmpty())
            rec.devices = devices;
    }

    void Refresh() {
        // A NetworkManager started anew (another owner of its name, even between two looks)
        // numbers its profiles and activations anew: what we knew of the former one would put
        // old names on new activations.
        const QString owner = NetworkManagerOwner();
        // seenOwner_ is empty at the first look, when there is no former instance to forget and
        // records made by an earlier Dial have to stay. A change from ":1.7" to ":1.42" clears the
        // old records, and so does a change from ":1.7" to no owner.
        if (!seenOwner_.isEmpty() && owner != seenOwner_)
            NetworkManagerGone();
        seenOwner_ = owner;
        // Dial and Entries may have read the profiles from another instance than this one. Once
        // cleared, they are read again one by one in ProfileOfActivation.
        if (owner != profilesOwner_)
            profiles_.clear();
        if (owner.isEmpty())
            return;
        const auto listedValue =
            Get(ManagerPath, ManagerInterface, QStringLiteral("ActiveConnections"));
        // State changes that came in while we waited carry the reasons for what the list shows
        // now; only this object's deliveries run here, nothing else of the program.
        QCoreApplication::sendPostedEvents(events_.get(), QEvent::MetaCall);
        // A list that could not be read must not be taken for an empty one: every connection would
        // look ended and get an error code.
        if (!listedValue) {
            NetworkManagerGone();
            return;
        }
        const QStringList listed = PathListOf(*listedValue);
        // Ended and hidden records are passed over without a call, their outcome being settled.
        // New paths get a record, live dial-up ones their present state.
        for (const QString& path : listed) {
            TTracked* rec = FindTracked(path);
            if (!rec) {
                Track(path);
                rec = FindTracked(path);
            } else if (rec->dialUp && !rec->hidden && !rec->ended) {
                Update(*rec);
            }
            // NetworkManagerGone removes records from tracked_, rec perhaps among them, so the
            // loop cannot go on after it.
            if (gone_) {
                NetworkManagerGone();
                return;
            }
            // NetworkManager can still list a connection that is already deactivated; it is
            // concluded now and not at a later look.
            if (rec && rec->dialUp && !rec->hidden && !rec->ended &&
                rec->state == nm::ActiveDeactivated)
                Conclude(*rec);
        }
        // What has dropped out of the list has ended, even if no signal said so. Hidden records
        // get no error code, as the program hung them up itself.
        for (TTracked& rec : tracked_) {
            if (!listed.contains(rec.path) && rec.dialUp && !rec.hidden && !rec.ended)
                Conclude(rec);
        }
        // A record goes when its path is no longer listed, unless it still has an error to show.
        // Hidden and ordinarily ended ones stay as long as NetworkManager lists them: removed
        // earlier, they would be tracked anew at the next look, and a hung-up line would reappear
        // under a new handle.
        tracked_.remove_if([&](const TTracked& rec) {
            return !listed.contains(rec.path) && !(Visible(rec) && rec.ended);
        });
        // While an activation of ours is unanswered, its reasons may already be here.
        if (pendingActivations_ == 0) {
            // Reasons are kept as long as their activation is listed or has a record that Conclude
            // may still read. The others are dropped so that the two maps do not grow with each
            // activation on the system.
            const auto unknown = [&](const QString& path) {
                return !listed.contains(path) && !FindTracked(path);
            };
            std::erase_if(endReasons_, [&](const auto& item) { return unknown(item.first); });
            std::erase_if(activationEnds_, [&](const auto& item) { return unknown(item.first); });
        }
    }

    // Takes the first device with a reason noted from its signals, and asks the devices themselves
    // only if none has one.
    std::optional<uint> DeviceReason(const QStringList& devices) {
        for (const QString& device : devices) {
            if (const auto it = deviceEnds_.find(device); it != deviceEnds_.end())
                return it->second;
        }
        // Without its signal, a device still showing its failure tells the reason itself.
        for (const QString& device : devices) {
            const auto value = Get(device, DeviceInterface, QStringLiteral("StateReason"));
            if (!value || value->metaType() != QMetaType::fromType<QDBusArgument>())
                continue;
            const auto argument = value->value<QDBusArgument>();
            // The extraction below reads exactly two unsigned numbers, so a structure of another
            // shape is skipped.
            if (argument.currentSignature() != QLatin1String("(uu)"))
                continue;
            uint state = 0;
            uint reason = 0;
            argument.beginStructure();
            argument >> state >> reason;
            argument.endStructure();
            // In another state the property explains that state and not the failure of this
            // activation, so the next device is tried.
            if (state == nm::DeviceFailed)
                return reason;
        }
        return std::nullopt;
    }

    // Settles how an activation ended. It runs once per record, since Refresh passes over ended
    // ones, and it has to come before Refresh drops the saved reasons.
    void Conclude(TTracked& rec) {
        const auto reason = endReasons_.find(rec.path);
        // The device's reason as it left this very activation; an activation we only know
        // from our own dial may have had its device for a few milliseconds only.
        std::optional<uint> deviceReason;
        if (const auto it = activationEnds_.find(rec.path); it != activationEnds_.end())
            deviceReason = it->second;
        else
            deviceReason = DeviceReason(rec.devices);
        int code = DialErrorForActivationEnd(
            reason == endReasons_.end() ? nm::ReasonUnknown : reason->second, deviceReason);
        // A refused password can end the activation with a vaguer reason. If these very secrets
        // were refused, a code such as DialErrorRemoteDisconnected becomes
        // DialErrorAuthentication; an ordinary end stays DialErrorNone.
        const auto secrets = secrets_.find(rec.profilePath);
        if (code != DialErrorNone && secrets != secrets_.end() &&
            secrets->second.activePath == rec.path && secrets->second.refused)
            code = DialErrorAuthentication;
        rec.ended = true;
        rec.state = nm::ActiveDeactivated;
        rec.errorCode = code;
        // With evenIfDialling false, the secrets of a newer dial of the same profile stay: their
        // activePath is still empty or names another activation.
        ForgetSecrets(rec.profilePath, rec.path, /*evenIfDialling=*/false);
    }

    // Forgets what was tied to the paths of the former instance, since a new one can give the same
    // paths to other things. Ended connections with an error stay until they are hung up; live
    // ones vanish without one. nextHandle_ runs on, so an old handle cannot hit a new connection.
    void NetworkManagerGone() {
        tracked_.remove_if([](const TTracked& rec) { return !(Visible(rec) && rec.ended); });
        for (auto& [path, secrets] : secrets_)
            secrets.Wipe();
        secrets_.clear();
        endReasons_.clear();
        deviceEnds_.clear();
        deviceActivations_.clear();
        activationEnds_.clear();
    }

    void OnDeviceState(const QString& path, uint state, uint reason) {
        if (state == nm::DevicePrepare) {
            // Only the device's entry goes. The reason saved for the former activation in
            // activationEnds_ stays for Conclude.
            deviceEnds_.erase(path); // a new activation begins
            return;
        }
        const bool leaving = state == nm::DeviceDeactivating || state == nm::DeviceFailed ||
                             state == nm::DeviceDisconnected || state == nm::DeviceUnavailable ||
                             state == nm::DeviceUnmanaged;
        // The first real reason counts: the rest of the way down repeats "none" or "unknown".
        if (!leaving || reason == nm::DeviceReasonNone || reason == nm::DeviceReasonUnknown)
            return;
        // try_emplace keeps what is there. If a device fails with nm::DeviceReasonModemBusy and is
        // then reported disconnected with another reason, the busy line remains the answer. The
        // second map ties it to the activation, so that it outlasts the device's next use.
        deviceEnds_.try_emplace(path, reason);
        if (const auto it = deviceActivations_.find(path); it != deviceActivations_.end())
            activationEnds_.try_emplace(it->second, reason);
    }

    // The unique bus name of the running NetworkManager, empty when none runs.
    QString NetworkManagerOwner() {
        // The question goes to the bus itself and not through Call, so gone_ neither blocks it nor
        // is set by it. A restarted daemon gets a new unique name, which is why the name serves to
        // tell one instance from another.
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
        call.setArguments({QString::fromLatin1(Service)});
        const QDBusMessage reply = bus_.call(call, QDBus::Block, timeoutMs_);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        return reply.arguments().value(0).toString();
    }

    // Has to come before the registration, because NetworkManager may call the agent as soon as it
    // knows it. If the export fails the flag stays false and the next dial tries again.
    void ExportAgent() {
        if (!agentExported_)
            agentExported_ =
                bus_.registerObject(AgentPath, agent_.get(), QDBusConnection::ExportAllSlots);
    }

    // Expects Dial to have stored the secrets and raised pendingActivations_. The count is lowered
    // at the top of the reply handler, so that success and failure both pass it.
    void Activate(const QString& profilePath, const std::string& name) {
        QDBusMessage call = QDBusMessage::createMethodCall(Service, ManagerPath, ManagerInterface,
                                                           QStringLiteral("ActivateConnection"));
        // The "/" paths stand for no particular device and no particular object: NetworkManager
        // chooses a device that fits the profile.
        call.setArguments({QVariant::fromValue(QDBusObjectPath(profilePath)),
                           QVariant::fromValue(QDBusObjectPath(QStringLiteral("/"))),
                           QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))});
        auto* watcher =
            new QDBusPendingCallWatcher(bus_.asyncCall(call, ActivationTimeoutMs), events_.get());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, events_.get(),
                         [this, profilePath, name](QDBusPendingCallWatcher* done) {
                             done->deleteLater();
                             --pendingActivations_;
                             const QDBusPendingReply<QDBusObjectPath> reply = *done;
                             if (reply.isError()) {
                                 // The activation has no path yet, so ForgetSecrets can match
                                 // nothing and has to be told to forget in any case.
                                 ForgetSecrets(profilePath, QString(), /*evenIfDialling=*/true);
                                 // The system's policy (polkit) does not let this user dial: that
                                 // is told like a failed dial. Other refusals leave no connection,
                                 // as with a dial the service refuses.
                                 if (reply.error().name() == QLatin1String(PermissionDeniedError))
                                     TrackRefusal(name, profilePath);
                                 return;
                             }
                             const QString activePath = reply.value().path();
                             // Ties the secrets to this activation, so that its end, and not that
                             // of another one of the same profile, forgets them. If a hang-up has
                             // removed them meanwhile there is nothing to tie.
                             if (const auto it = secrets_.find(profilePath);
                                 it != secrets_.end() && it->second.activePath.isEmpty())
                                 it->second.activePath = activePath;
                             // Listed from now on, so that even a dial failing before the next look
                             // at NetworkManager shows its error.
                             if (!FindTracked(activePath)) {
                                 // A Refresh during the wait may have tracked the path already;
                                 // that record then keeps its handle. If the dial has already
                                 // failed, the next Refresh finds this record missing from the
                                 // list and concludes it with the reasons saved meanwhile.
                                 TTracked rec;
                                 rec.path = activePath;
                                 rec.dialUp = true;
                                 rec.handle = nextHandle_++;
                                 rec.name = name;
                                 rec.profilePath = profilePath;
                                 tracked_.push_back(std::move(rec));
                             }
                         });
    }

    // A dial NetworkManager refused: listed with its error until it is hung up.
    void TrackRefusal(const std::string& name, const QString& profilePath) {
        // The handle comes first because the path is made from it: handle 5 gives "refused:5".
        // Without a leading "/" it cannot equal a path of NetworkManager's, and being ended with
        // an error it survives each Refresh until it is hung up.
        TTracked rec;
        rec.handle = nextHandle_++;
        rec.path =
            QStringLiteral("refused:%1").arg(rec.handle); // no activation of NetworkManager's
        rec.dialUp = true;
        rec.name = name;
        rec.profilePath = profilePath;
        rec.ended = true;
        rec.state = nm::ActiveDeactivated;
        rec.errorCode = DialErrorNotPermitted;
        tracked_.push_back(std::move(rec));
    }

    TNmSecretAgent::TAnswer AnswerSecrets(const QString& profilePath, const QString& setting,
                                          uint flags) {
        const auto it = secrets_.find(profilePath);
        if (it == secrets_.end())
            return QString::fromLatin1(NoSecretsError);
        TSecrets& secrets = it->second;
        // A first request is served even with RequestNewFlag set, as nothing was handed out
        // before. After an answer, a request with flags 0x2 is a refusal, while one with flags 0
        // gets the same secrets again.
        if ((flags & RequestNewFlag) != 0 && secrets.answered) {
            // NetworkManager asks again: what we gave was refused. Giving it again would only
            // loop; the dial fails as a refused login.
            secrets.refused = true;
            return QString::fromLatin1(UserCanceledError);
        }
        TNmSettings result;
        if (setting == QLatin1String("vpn")) {
            // A VPN gets the password alone, inside a map of strings under "secrets". This inner
            // map is why TNmStringMap has to be registered as a type of its own.
            if (secrets.password.isEmpty())
                return QString::fromLatin1(NoSecretsError);
            QVariantMap vpn;
            vpn.insert(
                QStringLiteral("secrets"),
                QVariant::fromValue(TNmStringMap{{QStringLiteral("password"), secrets.password}}));
            result.insert(setting, vpn);
        } else if (setting == QLatin1String("pppoe") || setting == QLatin1String("adsl") ||
                   setting == QLatin1String("gsm") || setting == QLatin1String("cdma")) {
            // Only values that were given are passed on, so an empty user name does not go out as
            // one. Either of the two is enough for an answer.
            QVariantMap values;
            if (!secrets.user.isEmpty())
                values.insert(QStringLiteral("username"), secrets.user);
            if (!secrets.password.isEmpty())
                values.insert(QStringLiteral("password"), secrets.password);
            if (values.isEmpty())
                return QString::fromLatin1(NoSecretsError);
            result.insert(setting, values);
        } else if (setting == QLatin1String("802-1x")) {
            // A line that logs in with 802.1X (some fibre and DSL lines do) takes the entry's
            // user name and password as its identity and password.
            if (secrets.password.isEmpty())
                return QString::fromLatin1(NoSecretsError);
            QVariantMap values{{QStringLiteral("password"), secrets.password}};
            if (!secrets.user.isEmpty())
                values.insert(QStringLiteral("identity"), secrets.user);
            result.insert(setting, values);
        } else {
            return QString::fromLatin1(NoSecretsError);
        }
        secrets.answered = true;
        return result;
    }

    // Secrets live exactly as long as their activation: forgotten when it ends, when it is hung
    // up, or when NetworkManager refuses to start it.
    void ForgetSecrets(const QString& profilePath, const QString& activePath, bool evenIfDialling) {
        const auto it = secrets_.find(profilePath);
        if (it == secrets_.end())
            return;
        const QString& dialled = it->second.activePath;
        // While the activation is unanswered dialled is empty, and the end of an older activation
        // must not take the new dial's secrets. Once the paths agree, they go.
        if (!evenIfDialling && (dialled.isEmpty() || dialled != activePath))
            return;
        // Erasing alone would free the texts without overwriting them.
        it->second.Wipe();
        secrets_.erase(it);
    }

    QDBusConnection bus_;
    // Limits the blocking calls as well as the pending Register and DeactivateConnection calls;
    // ActivateConnection has its own limit.
    const int timeoutMs_;
    bool gone_ = false; // NetworkManager stopped answering during the current operation
    std::vector<TProfile> profiles_;
    // A list, because Refresh and HangUp hold pointers to single records, which have to stay valid
    // when others are added or removed.
    std::list<TTracked> tracked_;
    // Not reset when NetworkManager restarts, so that a handle is not given out twice.
    TConnectionHandle nextHandle_ = 1;
    std::map<QString, uint> endReasons_; // active connection -> reason of its deactivation
    std::map<QString, uint> deviceEnds_; // device -> reason it left its activation
    std::map<QString, QString> deviceActivations_; // device -> the activation it carries
    std::map<QString, uint> activationEnds_;       // activation -> reason its device left it
    int pendingActivations_ = 0;                   // our ActivateConnection calls not yet answered
    QString agentOwner_;                           // the NetworkManager instance that has our agent
    QString seenOwner_;                            // the NetworkManager instance of the last look
    QString profilesOwner_;               // the NetworkManager instance profiles_ come from
    std::map<QString, TSecrets> secrets_; // profile -> secrets of the dial under way
    std::unique_ptr<TNmSecretAgent> agent_;
    bool agentExported_ = false;
    // Last, so that it goes first: pending calls die with it before anything they touch.
    std::unique_ptr<TNmSignals> events_;
};

TNetworkManagerDialUp::TNetworkManagerDialUp(const QDBusConnection& bus, int timeoutMs)
    : impl_(std::make_unique<TImpl>(bus, timeoutMs)) {}

// Defined here, where TImpl is a complete type, which the unique_ptr needs in order to delete it.
TNetworkManagerDialUp::~TNetworkManagerDialUp() = default;

std::optional<std::vector<std::string>> TNetworkManagerDialUp::Entries() {
    return impl_->Entries();
}

std::vector<TActiveConnection> TNetworkManagerDialUp::ActiveConnections() {
    return impl_->ActiveConnections();
}

// Does not look at NetworkManager: call ActiveConnections first for a fresh state.
TConnectionStatus TNetworkManagerDialUp::Status(TConnectionHandle handle) {
    return impl_->Status(handle);
}

void TNetworkManagerDialUp::Dial(const std::string& entry, const std::string& user,
                                 const std::string& password) {
    impl_->Dial(entry, user, password);
}

THangUpResult TNetworkManagerDialUp::HangUp(TConnectionHandle handle) {
    return impl_->HangUp(handle);
}

bool TNetworkManagerDialUp::ServiceRunning() {
    return impl_->ServiceRunning();
}

} // namespace kostolux

#include "NetworkManagerDialUp.moc"
