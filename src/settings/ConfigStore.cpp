// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ConfigStore.h"

#include "core/Numbers.h"
#include "core/Tariff.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace kostolux {

namespace {

constexpr std::string_view SecWindow = "Fenster";
constexpr std::string_view SecConfig = "Konfiguration";
constexpr std::string_view SecCityPlus = "CityPlus";
constexpr std::string_view SecTOnline = "TOnline";

struct TTextKey final {
    std::string_view key;
    TCtl field;
    std::string_view defaultText;
};

constexpr std::array<TTextKey, 3> ThresholdKeys{{
    {"WarnZeit", TCtl::EdtWarnZeit, "15"},
    {"WarnZeitMin", TCtl::EdtSoundTime, "05,00"},
    {"WarnZeitDM", TCtl::EdtSoundDM, "01:00:00"},
}};

constexpr std::array<TTextKey, 6> FileKeys{{
    {"Sound", TCtl::EdtSound, ""},
    {"SoundAnmldg", TCtl::EdtSound2, ""},
    {"SoundZeit", TCtl::EdtSound3, ""},
    {"SoundDM", TCtl::EdtSound4, ""},
    {"SoundAuflegen", TCtl::EdtSound5, ""},
    {"Bilanzo", TCtl::EdtBilanzo, ""},
}};

struct TSignalKey final {
    std::string_view key;
    TCtl combo;
    int defaultIndex;
};

constexpr std::array<TSignalKey, 5> SignalKeys{{
    {"Signal", TCtl::CbxSound1, 1},
    {"SignalAnmldg", TCtl::CbxSound2, 1},
    {"SignalZeit", TCtl::CbxSound3, 0},
    {"SignalDM", TCtl::CbxSound4, 0},
    {"SignalAuflegen", TCtl::CbxSound5, 0},
}};

constexpr int DisplayKindCount = 3; // "Sekunden/Einheit", "DM/Minute", "DM/Stunde"
// "dd.mm.yyyy"; longer texts are no date (and would overflow the digit parser).
constexpr std::size_t MaxDateLength = 10;

// "Datum" holds the date of an earlier start as "dd.MM.yy". Its two-digit year goes into
// today's century, except where that puts it more than fifty years away: written on
// 31.12.99 and read on 01.01.00 it is 1999, not 2099, so the billing period still rolls
// over at the turn of the century.
std::optional<TDate> ParseStoredDate(std::string_view text, const TDate& today) {
    if (text.size() > MaxDateLength)
        return std::nullopt;
    auto date = ParseDate(text, today.year / 100 * 100);
    const std::size_t dot = text.rfind('.');
    if (!date || dot == std::string_view::npos || text.size() - dot - 1 > 2)
        return date;
    int year = date->year;
    if (year > today.year + 50)
        year -= 100;
    else if (year < today.year - 50)
        year += 100;
    if (IsValidDate(year, date->month, date->day))
        date->year = year;
    return date;
}

// The reader trims blanks and drops one pair of quotes around a value. A text that would
// lose either (an online time " 1:00:00" with its blank for the left-out hour digit, a path
// in quotes) is written inside one more pair of double quotes, so that it reads back as it
// was; the Windows functions read that form the same way.
std::string IniValue(std::string_view utf8) {
    std::string value(utf8);
    for (char& c : value) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    if (!value.empty() && (IsIniBlank(value.front()) || IsIniBlank(value.back()) || quoted))
        return '"' + value + '"';
    return value;
}

std::string ReadText(const TIniFile& ini, std::string_view section, std::string_view key,
                     std::string_view defaultUtf8) {
    return ini.ReadString(section, key, defaultUtf8);
}

// Writes key after key into the file's copy in memory; a refused name stops the rest.
class TKeyWriter final {
public:
    explicit TKeyWriter(TIniFile& ini) : ini_(ini) {}

    void Text(std::string_view section, std::string_view key, std::string_view utf8) {
        if (ok_)
            ok_ = ini_.WriteString(section, key, IniValue(utf8));
    }
    void Integer(std::string_view section, std::string_view key, int value) {
        if (ok_)
            ok_ = ini_.WriteInteger(section, key, value);
    }
    void Bool(std::string_view section, std::string_view key, bool value) {
        if (ok_)
            ok_ = ini_.WriteBool(section, key, value);
    }
    void Run(const std::function<bool(TIniFile&)>& write) {
        if (ok_ && write)
            ok_ = write(ini_);
    }
    bool Ok() const { return ok_; }

private:
    TIniFile& ini_;
    bool ok_ = true;
};

} // namespace

TConfigStore::TConfigStore(IControlStore& controls, TChargeCounter& counter, IConnectionLog& log,
                           IMessages& messages, const IClock& clock, TProgramPaths paths)
    : controls_(controls), counter_(counter), log_(log), messages_(messages), clock_(clock),
      paths_(std::move(paths)), arguments_(kostolux::ParseCommandLine(paths_, {})) {}

void TConfigStore::ParseCommandLine(const std::vector<std::string>& args) {
    arguments_ = kostolux::ParseCommandLine(paths_, args);
    log_.SetLogFileName(arguments_.logFileName);
}

void TConfigStore::SetProfileHooks(std::function<void(TIniFile&)> load,
                                   std::function<bool(TIniFile&)> save) {
    loadProfiles_ = std::move(load);
    saveProfiles_ = std::move(save);
}

bool TConfigStore::Load(bool full) {
    // One read of the file for all keys: a large file costs its size once, not per key.
    TIniFile ini(arguments_.iniFileName, TIniFile::TAccess::Once);
    if (full)
        LoadStartUpOnly(ini);
    if (!LoadDialog(ini))
        return false;
    if (loadProfiles_)
        loadProfiles_(ini);
    return true;
}

void TConfigStore::LoadStartUpOnly(const TIniFile& ini) {
    const int left = ini.ReadInteger(SecWindow, "XPos", controls_.WindowLeft());
    const int top = ini.ReadInteger(SecWindow, "YPos", controls_.WindowTop());
    controls_.SetWindowPos(left, top);

    controls_.SetChecked(TCtl::MnuCityWeekend, ini.ReadBool(SecConfig, "CityWeekend", false));
    controls_.SetChecked(TCtl::MnuCityPlus, ini.ReadBool(SecCityPlus, "CityPlus", false));
    controls_.SetChecked(TCtl::MnuBuendelung, ini.ReadBool(SecConfig, "Buendelung", false));
    controls_.SetChecked(TCtl::MnuSonder, controls_.Checked(TCtl::MnuCityWeekend) ||
                                              controls_.Checked(TCtl::MnuCityPlus) ||
                                              controls_.Checked(TCtl::MnuBuendelung));

    counter_.SetCityPlusUsed(ini.ReadInteger(SecCityPlus, "Verbraucht", 0));
    counter_.SetTOnlineUsed(ini.ReadInteger(SecTOnline, "Verbraucht", 0));

    const TDateTime now = clock_.Now();
    const std::string date = ini.ReadString(SecCityPlus, "Datum", FormatDateShort(now));
    if (const auto parsed = ParseStoredDate(date, DecodeDate(now)))
        cityPlusDate_ = *parsed;

    const std::string zone = ini.ReadString(SecConfig, "Zone", "City");

    const int kind = ini.ReadInteger(SecConfig, "DarstArt", 0);
    controls_.SetItemIndex(TCtl::RadDarstellung, kind < -1                  ? -1
                                                 : kind >= DisplayKindCount ? DisplayKindCount - 1
                                                                            : kind);

    if (!arguments_.logFileFromCommandLine) {
        const std::string fallback = paths_.programPath.string() + ".LOG";
        const std::string logFile = ReadText(ini, SecConfig, "LogFile", fallback);
        // "LogFile=" left empty by hand would switch logging off for good.
        log_.SetLogFileName(logFile.empty() ? fallback : logFile);
    }

    LoadZone(zone);
}

void TConfigStore::LoadZone(const std::string& code) {
    for (std::size_t zone = 0; zone < std::size(ZoneItems); ++zone)
        controls_.SetChecked(ZoneItems[zone], ZoneInfo[zone].iniCode == code);
    controls_.SetChecked(TCtl::MnuService, !controls_.Checked(TCtl::MnuCityZone) &&
                                               !controls_.Checked(TCtl::MnuRegion50Zone) &&
                                               !controls_.Checked(TCtl::MnuRegion200Zone));
    bool anyZone = false;
    for (const TCtl item : ZoneItems)
        anyZone = anyZone || controls_.Checked(item);
    if (!anyZone)
        controls_.SetChecked(TCtl::MnuCityZone, true);
}

bool TConfigStore::LoadDialog(TIniFile& ini) {
    const bool onTop = ini.ReadBool(SecConfig, "ImmerVorne", true);
    controls_.SetChecked(TCtl::ChkImmerVorne, onTop);
    if (!onTop)
        controls_.SetDisplayStayOnTop(false);
    controls_.SetChecked(TCtl::ChkMinimiert, ini.ReadBool(SecConfig, "Minimiert", false));
    controls_.SetChecked(TCtl::ChkWindowDisplay, ini.ReadBool(SecConfig, "Titelleiste", true));
    controls_.SetChecked(TCtl::ChkJump, ini.ReadBool(SecConfig, "Springen", false));
    const bool longTitle = ini.ReadBool(SecConfig, "TitelformatLang", false);
    controls_.SetChecked(TCtl::RadTitleLong, longTitle);
    controls_.SetChecked(TCtl::RadTitleShort, !longTitle);
    controls_.SetChecked(TCtl::ChkRequestName, ini.ReadBool(SecConfig, "NameManuell", false));

    for (const TTextKey& k : ThresholdKeys)
        controls_.SetText(k.field, ReadText(ini, SecConfig, k.key, k.defaultText));
    for (const TTextKey& k : FileKeys)
        controls_.SetText(k.field, ReadText(ini, SecConfig, k.key, k.defaultText));

    // Without dial-up entries the box is disabled and keeps its state; setting it anyway
    // runs its handler, which the signal rows of login and connection end depend on.
    const bool monitoring = controls_.Enabled(TCtl::ChkAutomatik)
                                ? ini.ReadBool(SecConfig, "Automatik", true)
                                : controls_.Checked(TCtl::ChkAutomatik);
    controls_.SetChecked(TCtl::ChkAutomatik, monitoring);

    for (const TSignalKey& k : SignalKeys) {
        const int index = ini.ReadInteger(SecConfig, k.key, k.defaultIndex);
        controls_.SetItemIndex(k.combo, index >= 0 && index < SignalKindCount ? index : -1);
    }

    controls_.SetChecked(TCtl::ChkAutoMaxMin, ini.ReadBool(SecConfig, "AutoMaxMin", false));
    controls_.SetChecked(TCtl::ChkBeenden, ini.ReadBool(SecConfig, "AutoBeenden", false));
    controls_.SetChecked(TCtl::ChkAusblenden, ini.ReadBool(SecConfig, "Ausblenden", false));
    controls_.SetText(TCtl::EdtGridHeight, ReadText(ini, SecConfig, "GridHeight", ""));

    // A start day outside 1 to 31 from a hand-edited file is kept as it is: the billing
    // roll-over and the log viewer clamp it when they use it, and the dialog asks for a
    // valid one as soon as the field is edited.
    controls_.SetText(TCtl::EdtCPTag, ReadText(ini, SecCityPlus, "StartTag", "1"));
    controls_.SetText(TCtl::EdtCPEinheiten, ReadText(ini, SecCityPlus, "Einheiten", "400"));
    const auto allowance = ParseWholeNumber(controls_.Text(TCtl::EdtCPEinheiten));
    if (!allowance) {
        messages_.Error(IniReadErrorText);
        return false;
    }
    cityPlusAllowance_ = *allowance;

    controls_.SetChecked(TCtl::ChkRedial, ini.ReadBool(SecConfig, "WahlWdh", false));
    controls_.SetText(TCtl::EdtRedial, ReadText(ini, SecConfig, "WahlWdhInt", "30"));
    controls_.SetChecked(TCtl::ChkShowError, ini.ReadBool(SecConfig, "FehlerZeigen", true));

    const bool analog = ini.ReadBool(SecConfig, "Analog", true);
    controls_.SetChecked(TCtl::RadAnalog, analog);
    controls_.SetChecked(TCtl::RadISDN, !analog);
    return true;
}

bool TConfigStore::Save() {
    // Every key into the file's copy, then one write. A file that cannot be written stays as
    // it was, as it would from its first key on when written key by key.
    TIniFile ini(arguments_.iniFileName, TIniFile::TAccess::Once);
    TKeyWriter w(ini);
    const IControlStore& c = controls_;

    w.Integer(SecWindow, "XPos", c.WindowLeft());
    w.Integer(SecWindow, "YPos", c.WindowTop());

    std::string_view zone = ZoneInfo[tzCity].iniCode;
    for (std::size_t i = 0; i < std::size(ZoneItems); ++i) {
        if (c.Checked(ZoneItems[i])) {
            zone = ZoneInfo[i].iniCode;
            break;
        }
    }
    w.Text(SecConfig, "Zone", zone);

    w.Bool(SecConfig, "CityWeekend", c.Checked(TCtl::MnuCityWeekend));
    w.Bool(SecCityPlus, "CityPlus", c.Checked(TCtl::MnuCityPlus));
    w.Bool(SecConfig, "Buendelung", c.Checked(TCtl::MnuBuendelung));

    w.Integer(SecCityPlus, "Verbraucht", counter_.CityPlusUsed());
    w.Integer(SecTOnline, "Verbraucht", counter_.TOnlineUsed());
    w.Text(SecCityPlus, "Datum", FormatDateShort(EncodeDateTime(counter_.ProgramStartDate(), {})));

    // Also a name from "/L:": the next start without it goes on with that file.
    w.Text(SecConfig, "LogFile", log_.LogFileName());

    w.Bool(SecConfig, "ImmerVorne", c.Checked(TCtl::ChkImmerVorne));
    w.Bool(SecConfig, "Springen", c.Checked(TCtl::ChkJump));
    w.Bool(SecConfig, "Minimiert", c.Checked(TCtl::ChkMinimiert));
    w.Bool(SecConfig, "Titelleiste", c.Checked(TCtl::ChkWindowDisplay));
    w.Bool(SecConfig, "TitelformatLang", c.Checked(TCtl::RadTitleLong));

    for (const TSignalKey& k : SignalKeys)
        w.Integer(SecConfig, k.key, c.ItemIndex(k.combo));
    for (const TTextKey& k : ThresholdKeys)
        w.Text(SecConfig, k.key, c.Text(k.field));
    for (const TTextKey& k : FileKeys)
        w.Text(SecConfig, k.key, c.Text(k.field));

    // Without a dial-up service the box is off and disabled only for this run; writing that
    // would lose the user's choice for the next run that has the service.
    w.Bool(SecConfig, "Automatik",
           c.Enabled(TCtl::ChkAutomatik) ? c.Checked(TCtl::ChkAutomatik)
                                         : ini.ReadBool(SecConfig, "Automatik", true));
    w.Bool(SecConfig, "AutoMaxMin", c.Checked(TCtl::ChkAutoMaxMin));
    w.Bool(SecConfig, "AutoBeenden", c.Checked(TCtl::ChkBeenden));
    w.Bool(SecConfig, "Ausblenden", c.Checked(TCtl::ChkAusblenden));
    w.Bool(SecConfig, "NameManuell", c.Checked(TCtl::ChkRequestName));

    w.Text(SecConfig, "GridHeight", c.Text(TCtl::EdtGridHeight));

    w.Bool(SecConfig, "WahlWdh", c.Checked(TCtl::ChkRedial));
    w.Text(SecConfig, "WahlWdhInt", c.Text(TCtl::EdtRedial));
    w.Bool(SecConfig, "FehlerZeigen", c.Checked(TCtl::ChkShowError));

    w.Text(SecCityPlus, "StartTag", c.Text(TCtl::EdtCPTag));
    // The next load ends the program on an allowance that is no whole number, so such a
    // text (the dialog's mask does not let one through) is never written: the last valid
    // allowance is kept instead.
    const std::string allowanceText = c.Text(TCtl::EdtCPEinheiten);
    if (const auto allowance = ParseWholeNumber(allowanceText)) {
        cityPlusAllowance_ = *allowance;
        w.Text(SecCityPlus, "Einheiten", allowanceText);
    } else {
        w.Integer(SecCityPlus, "Einheiten", cityPlusAllowance_);
    }

    w.Bool(SecConfig, "Analog", c.Checked(TCtl::RadAnalog));

    w.Run(saveProfiles_);

    w.Integer(SecConfig, "DarstArt", c.ItemIndex(TCtl::RadDarstellung));
    w.Integer(SecConfig, "Ver", IniFileVersion);

    // A refused key stops the save there; the keys before it still reach the file.
    const bool ok = ini.Commit() && w.Ok();
    if (!ok)
        messages_.Error(IniWriteErrorText);
    return ok;
}

} // namespace kostolux
