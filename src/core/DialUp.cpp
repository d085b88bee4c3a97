// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialUp.h"

namespace kostolux {

std::string DialErrorText(int code) {
    switch (code) {
    case DialErrorNone:
        return {};
    case DialErrorNotPermitted:
        return "Zugriff verweigert: Sie dürfen diese Verbindung nicht wählen.";
    case DialErrorPending:
        return "Der Vorgang ist noch nicht abgeschlossen.";
    case 602:
        return "Der Anschluss ist bereits geöffnet.";
    case 619:
        return "Die Verbindung zum Anschluss wurde getrennt.";
    case 628:
        return "Die Verbindung wurde geschlossen.";
    case 629:
        return "Die Verbindung wurde von der Gegenstelle getrennt.";
    case 633:
        return "Der Anschluss wird bereits verwendet oder ist nicht für DFÜ-Verbindungen "
               "eingerichtet.";
    case 676:
        return "Die Leitung ist besetzt.";
    case 678:
        return "Die Gegenstelle antwortet nicht.";
    case 680:
        return "Kein Wählton.";
    case 691:
        return "Zugriff verweigert: Benutzername oder Paßwort ist ungültig.";
    case 718:
        return "Die Gegenstelle hat bei der PPP-Anmeldung nicht rechtzeitig geantwortet.";
    case 720:
        return "Die Netzwerkprotokolle konnten mit der Gegenstelle nicht ausgehandelt werden.";
    case 721:
        return "Die Gegenstelle antwortet nicht auf PPP.";
    case 734:
        return "Das PPP-Verbindungsprotokoll wurde beendet.";
    case 777:
        return "Das Modem der Gegenstelle ist außer Betrieb.";
    default:
        return "Unbekannter Fehler (Code " + std::to_string(code) + ")";
    }
}

} // namespace kostolux
