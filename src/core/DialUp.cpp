// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DialUp.h"

namespace kostolux {

// Turns a dial-up error code into the German sentence shown to the user, by one switch without
// state or side effects. IDialUp::ErrorText falls back on it for services that bring no texts of
// their own, and TDeferredDialUp::ErrorText uses it as long as no service is attached, so asking
// for a text does not trigger the connect.
std::string DialErrorText(int code) {
    switch (code) {
    case DialErrorNone:
        // The empty string stands for "nothing went wrong", so a caller can test the text instead
        // of the code.
        return {};
    case DialErrorNotPermitted:
        return "Zugriff verweigert: Sie dürfen diese Verbindung nicht wählen.";
    case DialErrorPending:
        return "Der Vorgang ist noch nicht abgeschlossen.";
    case DialErrorPortOpen:
        return "Der Anschluss ist bereits geöffnet.";
    case DialErrorPortDisconnected:
        return "Die Verbindung zum Anschluss wurde getrennt.";
    case DialErrorConnectionClosed:
        return "Die Verbindung wurde geschlossen.";
    case DialErrorRemoteDisconnected:
        return "Die Verbindung wurde von der Gegenstelle getrennt.";
    case DialErrorPortInUse:
        return "Der Anschluss wird bereits verwendet oder ist nicht für DFÜ-Verbindungen "
               "eingerichtet.";
    case DialErrorBusy:
        return "Die Leitung ist besetzt.";
    case DialErrorNoAnswer:
        return "Die Gegenstelle antwortet nicht.";
    case DialErrorNoDialTone:
        return "Kein Wählton.";
    case DialErrorAuthentication:
        return "Zugriff verweigert: Benutzername oder Paßwort ist ungültig.";
    case DialErrorPppTimeout:
        return "Die Gegenstelle hat bei der PPP-Anmeldung nicht rechtzeitig geantwortet.";
    case DialErrorNoProtocols:
        return "Die Netzwerkprotokolle konnten mit der Gegenstelle nicht ausgehandelt werden.";
    case DialErrorPppNoResponse:
        return "Die Gegenstelle antwortet nicht auf PPP.";
    case DialErrorPppTerminated:
        return "Das PPP-Verbindungsprotokoll wurde beendet.";
    case DialErrorRemoteModemDown:
        return "Das Modem der Gegenstelle ist außer Betrieb.";
    default:
        // A code without a case keeps its number in the text: 650 gives "Unbekannter Fehler (Code
        // 650)".
        return "Unbekannter Fehler (Code " + std::to_string(code) + ")";
    }
}

} // namespace kostolux
