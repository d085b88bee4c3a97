// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The small interfaces through which the counter reads its settings and writes its figures.
// The display window and the options dialog implement them with their controls; tests and
// the calculator implement them in memory.

#include "core/DateTime.h"
#include "core/Tariff.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kostolux {

class IClock {
public:
    virtual ~IClock() = default;
    // Local wall-clock date-time.
    virtual TDateTime Now() const = 0;
    // Milliseconds of a clock that never jumps (unaffected by setting the system clock).
    virtual std::int64_t MonotonicMs() const = 0;
};

class ISound {
public:
    virtual ~ISound() = default;
    // Starts playing without waiting; false when playing cannot start.
    virtual bool PlayFileAsync(const std::string& path) = 0;
    virtual void Beep() = 0;
};

// Item indexes of the signal kind combos.
enum TSignalKind : int { skNone = 0, skBeep = 1, skSoundFile = 2 };

struct TSignalChoice final {
    int kind = skNone; // -1 when no item is selected
    std::string file;
};

// Nothing, the standard beep, or the file played asynchronously with the beep as fallback.
void GiveSignal(ISound& sound, int choice, const std::string& file);
inline void GiveSignal(ISound& sound, const TSignalChoice& s) {
    GiveSignal(sound, s.kind, s.file);
}

// Settings read at each use: the popup menu's check items and the options dialog's controls.
class ICounterSettings {
public:
    virtual ~ICounterSettings() = default;
    // Popup menu
    virtual TTariffZone CheckedZone() const = 0;
    virtual bool CityWeekend() const = 0;
    virtual bool CityPlus() const = 0;
    virtual void SetCityPlus(bool checked) = 0;
    virtual bool Bundling() const = 0;
    // Options dialog
    virtual bool Isdn() const = 0;
    virtual std::string CityPlusAllowanceText() const = 0;   // EdtCPEinheiten
    virtual std::string WarnTimeText() const = 0;            // EdtWarnZeit
    virtual std::string AmountThresholdText() const = 0;     // EdtSoundTime, "05,00"
    virtual std::string OnlineTimeThresholdText() const = 0; // EdtSoundDM, "01:00:00"
    // Signals 1 (unit end), 2 (login), 3 (amount), 4 (online time), 5 (connection end).
    virtual TSignalChoice Signal(int number) const = 0;
    virtual bool TitleFormatLong() const = 0; // RadTitleLong
    virtual bool TitleBarDisplay() const = 0; // ChkWindowDisplay
    virtual bool Monitoring() const = 0;      // ChkAutomatik
    virtual bool CloseAfterEnd() const = 0;   // ChkBeenden
    virtual bool AutoMaxMin() const = 0;      // ChkAutoMaxMin
};

enum class TLabel { Betrag, Einheiten, Zeit, CountDown, Tarif, Zone, Product };
enum class TTrayState { Black, Red };

// The display labels that carry the figures, the tray icon and the count's controls.
class IDisplayView {
public:
    virtual ~IDisplayView() = default;
    virtual void SetLabel(TLabel label, const std::string& text) = 0;
    virtual std::string Label(TLabel label) const = 0;
    virtual void SetLabelHint(TLabel label, const std::string& hint) = 0;
    virtual void SetCountDownRed(bool red) = 0; // repaints at once
    virtual bool CountDownRed() const = 0;
    virtual void SetProductRed(bool red) = 0;
    virtual bool ProductRed() const = 0;
    virtual void SetTrayIcon(TTrayState icon) = 0;
    virtual void SetTrayTooltip(const std::string& text) = 0;
    // The two-state start/stop button and its menu item.
    virtual bool StartStopDown() const = 0;
    virtual void SetStartStopDown(bool down) = 0;
    virtual void SetStartStopHint(const std::string& hint) = 0;
    virtual void SetManualItemCaption(const std::string& caption) = 0;
    // Disabled while a dial-up connection is listed.
    virtual void SetStartStopEnabled(bool enabled) = 0;
    virtual bool StartStopEnabled() const = 0;
    virtual void SetManualItemEnabled(bool enabled) = 0;
    // Zone items, service and offers submenus and the log-file submenu (plus the dial
    // submenu for a manual count) are disabled while a count runs. On enabling, the dial
    // submenu returns to the state the monitoring option gives it.
    virtual void SetCountMenusEnabled(bool enabled, bool manualCount) = 0;
    // The currency over the amount: "DM", or a rule set's symbol.
    virtual void SetCurrencyCaption(const std::string& text) = 0;
};

// The display window's own actions the tick uses.
class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    virtual bool IsMinimised() const = 0;
    virtual void RestoreFromMinimised() = 0;
    virtual bool WindowHidden() const = 0;
    // Hides the display to the tray, or shows it again: what "Mi&nimieren" does.
    virtual void ToggleHidden() = 0;
    virtual void ShowInTitleBar(const std::string& text) = 0;
    virtual void RestoreTitleBar() = 0;
    virtual void CloseMainWindow() = 0;
};

// The count as the poll needs to know it.
struct TCountState final {
    bool counting = false;
    bool manualCount = false;
};

// What a poll of the dial-up connections found; the counter acts on it.
struct TPollResult final {
    // A listed connection is connected and logged in.
    bool connected = false;
    // The entry of a connection seen for the first time: the count to come bears its name.
    std::optional<std::string> dialledEntry;
    // The connection seen last has gone, connected or not: the name it gave belongs to no
    // count that has not begun by now.
    bool gone = false;
};

class IConnectionPoller {
public:
    virtual ~IConnectionPoller() = default;
    virtual TPollResult PollConnections(const TCountState& count) = 0;
};

// What the log line's tail is built from: label texts and the count's facts.
struct TEntryTail final {
    TDateTime startTime = 0.0;
    std::string zeit;      // LblZeit
    std::string zone;      // LblZone
    std::string tarif;     // LblTarif
    std::string einheiten; // LblEinheiten
    std::string betrag;    // LblBetrag
    std::string connectionName;
    bool manualCount = false;
};

class IConnectionLog {
public:
    virtual ~IConnectionLog() = default;
    virtual bool LogEnabled() const = 0;
    virtual std::string LogFileName() const = 0;
    virtual void SetLogFileName(const std::string& path) = 0;
    // The program's folder + base name + ".LOG".
    virtual std::string LogFilePathFor(const std::string& baseName) const = 0;
    virtual void OpenLogFile() = 0;
    virtual void WriteCrashMarker(const TEntryTail& tail) = 0;
    virtual void WriteEntryHead(TDateTime startTime) = 0;
    virtual void WriteEntryTail(const TEntryTail& tail) = 0;
};

inline constexpr const char* ProfileLogFileFromMenu = "(Kontextmenü)";

struct TProfileFacts final {
    int zoneIndex = 0;   // position in the profile's zone list
    int leadSeconds = 0; // "DFÜ-Netzwerk-Vorlaufzeit"
    std::string logFile = ProfileLogFileFromMenu;
};

class IProfileLookup {
public:
    virtual ~IProfileLookup() = default;
    // The profile of a dial-up entry, the name compared without regard to case.
    virtual std::optional<TProfileFacts> FindProfileFacts(const std::string& entryName) const = 0;
};

struct TRuleSet;

// Which rule set, if any, prices a count instead of the built-in tariff.
class IRuleSetChoice {
public:
    virtual ~IRuleSetChoice() = default;
    // nullptr: the built-in tariff. Asked once, when a count starts.
    virtual std::shared_ptr<const TRuleSet> RuleSetForCount(const std::string& connectionName,
                                                            bool manualCount) const = 0;
};

} // namespace kostolux
