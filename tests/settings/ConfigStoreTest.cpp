// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ConfigStore.h"

#include "CounterFixture.h"
#include "FakeControls.h"
#include "RecordingMessages.h"
#include "TempFolder.h"
#include "settings/ControlSettings.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <random>

namespace kostolux {
namespace {

namespace fs = std::filesystem;
using test::At;
using test::TFakeControls;

// A function, not a constant: the date functions must not run during static initialisation.
TDateTime Today() {
    // Defaults that depend on the date, and the reading of two-digit years, are expected relative
    // to this day: 20 March 2000, 10:00.
    return At(2000, 3, 20, 10, 0);
}

// One program run: the controls, the counter and the store over the test folder.
struct TRun {
    // Every run built over the same folder sees the files an earlier one left there, which is how
    // the tests imitate a restart. The controls and counters start afresh.
    TRun(const fs::path& folder, TDateTime now)
        : rig(now),
          store(controls, rig.counter, rig.log, messages, rig.clock, ProgramPathsIn(folder)) {}
    // Members are constructed in the order of their declaration. The store is built from the other
    // three, so it has to stay last.
    test::TCounterRig rig;
    TFakeControls controls;
    test::TRecordingMessages messages;
    TConfigStore store;
};

// Every setting the controls hold, for comparing two runs.
std::vector<std::string> Snapshot(const TFakeControls& c) {
    // A line's position equals the control's number in TCtl, which SingleKeyTest uses to tell
    // which control changed. The loop ends at RadDarstellung, so that must remain the last
    // enumerator for the snapshot to be complete.
    std::vector<std::string> out;
    for (int i = 0; i <= static_cast<int>(TCtl::RadDarstellung); ++i) {
        const auto ctl = static_cast<TCtl>(i);
        out.push_back("control " + std::to_string(i) + (c.Checked(ctl) ? " checked" : "") +
                      " text [" + c.Text(ctl) + "] index " + std::to_string(c.ItemIndex(ctl)) +
                      (c.Enabled(ctl) ? "" : " disabled"));
    }
    // The window comes last, one position after RadDarstellung. Its place and its stay-on-top
    // state share this one line.
    out.push_back("window " + std::to_string(c.WindowLeft()) + "/" + std::to_string(c.WindowTop()) +
                  (c.stayOnTop ? " on top" : ""));
    return out;
}

class ConfigStoreTest : public testing::Test {
protected:
    // Builds a run and parses its arguments but loads nothing, so a test can prepare the controls
    // or the file before it calls Load(). An empty argument list is parsed as well.
    std::unique_ptr<TRun> Start(const std::vector<std::string>& args = {},
                                TDateTime now = Today()) {
        auto run = std::make_unique<TRun>(Folder(), now);
        run->store.ParseCommandLine(args);
        return run;
    }
    const fs::path& Folder() const { return temp_.Path(); }
    fs::path IniPath() const { return Folder() / "kostolux.INI"; }
    // Writes the bytes as given, without converting line ends or encoding, so the tests spell out
    // "\r\n" and Windows-1252 characters themselves.
    void PutIni(const std::string& bytes) const { test::WriteBytes(IniPath(), bytes); }
    std::string IniBytes() const { return test::ReadBytes(IniPath()); }

private:
    // gtest builds a new fixture for each test, so no test finds files of another. The runs are
    // local to the test bodies and end before the folder does.
    test::TTempFolder temp_;
};

TEST_F(ConfigStoreTest, StartWithoutFileGivesTheDefaults) {
    auto r = Start();
    // Puts the counter and one menu item off their defaults first. A load that merely left the
    // holders alone would otherwise look the same as one that sets the defaults.
    r->rig.counter.SetCityPlusUsed(7);
    r->controls.SetChecked(TCtl::MnuCityPlus, true);
    ASSERT_TRUE(r->store.Load(true));
    const TFakeControls& c = r->controls;
    TControlCounterSettings settings(r->controls);

    EXPECT_TRUE(r->messages.errors.empty());
    EXPECT_FALSE(fs::exists(IniPath())) << "a load never creates the file";
    EXPECT_EQ(c.WindowLeft(), 336);
    EXPECT_EQ(c.WindowTop(), 338);
    EXPECT_EQ(settings.CheckedZone(), tzCity);
    EXPECT_FALSE(c.Checked(TCtl::MnuService));
    for (const TCtl offer :
         {TCtl::MnuSonder, TCtl::MnuCityWeekend, TCtl::MnuCityPlus, TCtl::MnuBuendelung})
        EXPECT_FALSE(c.Checked(offer));
    EXPECT_TRUE(c.Checked(TCtl::ChkImmerVorne));
    // With the box checked by default the load makes no stay-on-top call; the case alwaysOnTopOff
    // expects exactly one.
    EXPECT_EQ(c.stayOnTopCalls, 0);
    EXPECT_TRUE(c.Checked(TCtl::ChkWindowDisplay));
    EXPECT_TRUE(c.Checked(TCtl::RadTitleShort));
    EXPECT_FALSE(c.Checked(TCtl::RadTitleLong));
    EXPECT_TRUE(c.Enabled(TCtl::RadTitleShort));
    EXPECT_EQ(c.Text(TCtl::EdtWarnZeit), "15");
    // The signals are numbered 1 to 5 like the CbxSound controls. By default the first two beep
    // and the others do nothing.
    EXPECT_EQ(settings.Signal(1).kind, skBeep);
    EXPECT_EQ(settings.Signal(2).kind, skBeep);
    for (int n : {3, 4, 5})
        EXPECT_EQ(settings.Signal(n).kind, skNone) << n;
    EXPECT_EQ(c.Text(TCtl::EdtSoundTime), "05,00");
    EXPECT_EQ(c.Text(TCtl::EdtSoundDM), "01:00:00");
    EXPECT_EQ(c.Text(TCtl::EdtCPTag), "1");
    EXPECT_EQ(c.Text(TCtl::EdtCPEinheiten), "400");
    // The allowance is the number the store made of the text in EdtCPEinheiten, kept apart from
    // the control.
    EXPECT_EQ(r->store.CityPlusAllowance(), 400);
    EXPECT_EQ(c.Text(TCtl::EdtRedial), "30");
    EXPECT_FALSE(c.Checked(TCtl::ChkRedial));
    EXPECT_TRUE(c.Checked(TCtl::ChkShowError));
    EXPECT_TRUE(c.Checked(TCtl::RadAnalog));
    EXPECT_FALSE(c.Checked(TCtl::RadISDN));
    EXPECT_TRUE(c.Checked(TCtl::ChkAutomatik));
    EXPECT_EQ(c.ItemIndex(TCtl::RadDarstellung), 0);
    EXPECT_EQ(r->rig.counter.CityPlusUsed(), 0);
    EXPECT_EQ(r->store.CityPlusDate(), (TDate{2000, 3, 20})) << "\"Datum\" defaults to today";
    EXPECT_EQ(r->rig.log.LogFileName(), (Folder() / "kostolux.LOG").string());
    EXPECT_EQ(r->store.IniFileName(), IniPath().string());
    EXPECT_FALSE(r->store.LogFileFromCommandLine());
    EXPECT_EQ(r->store.StartEntryName(), "");
}

// A value other than the default for every holder.
void SetEveryHolder(TRun& r, const fs::path& folder) {
    // The values must differ from the defaults, or a key that is never written or read would go
    // unnoticed by EveryHolderSurvivesSaveAndLoad. A new setting needs an entry here.
    TFakeControls& c = r.controls;
    c.SetWindowPos(-12, 2000);
    // A zone below the service menu needs the service item checked along with its own. The test
    // expects this pair in the file as "01904/6".
    c.SetChecked(TCtl::MnuService, true);
    c.SetChecked(TCtl::MnuWU94, true);
    for (const TCtl item :
         {TCtl::MnuCityWeekend, TCtl::MnuCityPlus, TCtl::MnuBuendelung, TCtl::MnuSonder})
        c.SetChecked(item, true);
    r.rig.counter.SetCityPlusUsed(123);
    r.rig.counter.SetTOnlineUsed(45);
    // A leap day, which the file holds with a two-digit year as "29.02.00" and which must come
    // back as 29 February 2000.
    r.rig.counter.SetProgramStartDate(TDate{2000, 2, 29});
    r.rig.log.SetLogFileName((folder / "Mai 2000.LOG").string());
    for (const auto& [ctl, on] :
         std::initializer_list<std::pair<TCtl, bool>>{{TCtl::ChkImmerVorne, false},
                                                      {TCtl::ChkMinimiert, true},
                                                      {TCtl::ChkWindowDisplay, false},
                                                      {TCtl::ChkJump, true},
                                                      {TCtl::RadTitleLong, true},
                                                      {TCtl::ChkRequestName, true},
                                                      {TCtl::ChkAutomatik, false},
                                                      {TCtl::ChkAutoMaxMin, true},
                                                      {TCtl::ChkBeenden, true},
                                                      {TCtl::ChkAusblenden, true},
                                                      {TCtl::ChkRedial, true},
                                                      {TCtl::ChkShowError, false},
                                                      {TCtl::RadISDN, true}})
        c.SetChecked(ctl, on);
    // Includes an umlaut, single and double quotes and a leading blank. These must come back
    // unchanged, although quotes and blanks have a meaning of their own in INI values.
    for (const auto& [ctl, text] : std::initializer_list<std::pair<TCtl, std::string>>{
             {TCtl::EdtWarnZeit, "7"},
             {TCtl::EdtSoundTime, "12,50"},
             {TCtl::EdtSoundDM, " 2:30:00"}, // the left-out hour digit is a blank
             {TCtl::EdtSound, "/klänge/ende.wav"},
             {TCtl::EdtSound2, "anmeldung.wav"},
             {TCtl::EdtSound3, "'betrag.wav'"},
             {TCtl::EdtSound4, "online.wav"},
             {TCtl::EdtSound5, "aufgelegt.wav"},
             {TCtl::EdtBilanzo, "\"/opt/bilanzo/Bilanzo.exe\""},
             {TCtl::EdtGridHeight, "18"},
             {TCtl::EdtRedial, "45"},
             {TCtl::EdtCPTag, "15"},
             {TCtl::EdtCPEinheiten, "800"}})
        c.SetText(ctl, text);
    // -1 stands for no selection and has to survive the file like the valid indices.
    for (const auto& [ctl, index] :
         std::initializer_list<std::pair<TCtl, int>>{{TCtl::CbxSound1, 2},
                                                     {TCtl::CbxSound2, 0},
                                                     {TCtl::CbxSound3, 1},
                                                     {TCtl::CbxSound4, 2},
                                                     {TCtl::CbxSound5, -1},
                                                     {TCtl::RadDarstellung, 2}})
        c.SetItemIndex(ctl, index);
}

// Returns the names in the order ReadSectionValues() delivers them; the callers compare that order
// too.
std::vector<std::string> Keys(const TIniFile& ini, std::string_view section) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : ini.ReadSectionValues(section))
        keys.push_back(key);
    return keys;
}

TEST_F(ConfigStoreTest, EveryHolderSurvivesSaveAndLoad) {
    auto first = Start();
    // The first run saves without having loaded, so what it writes comes from the values set here
    // and not from a file.
    SetEveryHolder(*first, Folder());
    ASSERT_TRUE(first->store.Save());
    EXPECT_TRUE(first->messages.errors.empty());

    auto next = Start();
    ASSERT_TRUE(next->store.Load(true));
    first->controls.stayOnTop = false; // what the unchecked box does at the load
    EXPECT_EQ(Snapshot(next->controls), Snapshot(first->controls));
    EXPECT_EQ(next->rig.counter.CityPlusUsed(), 123);
    EXPECT_EQ(next->rig.counter.TOnlineUsed(), 45);
    EXPECT_EQ(next->store.CityPlusDate(), (TDate{2000, 2, 29}));
    EXPECT_EQ(next->rig.log.LogFileName(), (Folder() / "Mai 2000.LOG").string());
    EXPECT_EQ(next->store.CityPlusAllowance(), 800);

    // Checks the file itself, independently of the store's own loading. The order of sections and
    // keys is part of the expectation, so a new key has to be added below at the place where the
    // save writes it.
    const TIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadSections(),
              (std::vector<std::string>{"Fenster", "Konfiguration", "CityPlus", "TOnline"}));
    EXPECT_EQ(Keys(ini, "Fenster"), (std::vector<std::string>{"XPos", "YPos"}));
    EXPECT_EQ(Keys(ini, "Konfiguration"),
              (std::vector<std::string>{
                  "Zone",         "CityWeekend",   "Buendelung",  "LogFile",         "ImmerVorne",
                  "Springen",     "Minimiert",     "Titelleiste", "TitelformatLang", "Signal",
                  "SignalAnmldg", "SignalZeit",    "SignalDM",    "SignalAuflegen",  "WarnZeit",
                  "WarnZeitMin",  "WarnZeitDM",    "Sound",       "SoundAnmldg",     "SoundZeit",
                  "SoundDM",      "SoundAuflegen", "Bilanzo",     "Automatik",       "AutoMaxMin",
                  "AutoBeenden",  "Ausblenden",    "NameManuell", "GridHeight",      "WahlWdh",
                  "WahlWdhInt",   "FehlerZeigen",  "Analog",      "DarstArt",        "Ver"}));
    EXPECT_EQ(Keys(ini, "CityPlus"), (std::vector<std::string>{"CityPlus", "Verbraucht", "Datum",
                                                               "StartTag", "Einheiten"}));
    EXPECT_EQ(ini.ReadString("Konfiguration", "Zone", ""), "01904/6");
    EXPECT_EQ(ini.ReadString("CityPlus", "Datum", ""), "29.02.00");
    EXPECT_EQ(ini.ReadString("Konfiguration", "Sound", ""), "/klänge/ende.wav");
    // ReadString() would hide the encoding, so the raw bytes are searched: in Windows-1252 the
    // letter "ä" is the single byte E4.
    EXPECT_NE(IniBytes().find("\r\nSound=/kl\xe4nge/ende.wav\r\n"), std::string::npos)
        << "text that fits Windows-1252 is written in it";
    EXPECT_EQ(ini.ReadInteger("Konfiguration", "Ver", 0), 752);
}

// A localised Downloads folder as the program folder, and paths typed in the options.
TEST_F(ConfigStoreTest, PathsBeyondWindows1252SurviveASaveAndTheNextStart) {
    // Cyrillic, Greek and Japanese names, none of which Windows-1252 can hold. Each gets its own
    // program folder, so the three rounds do not share a file.
    for (const char* name : {"Загрузки", "Λήψεις", "ダウンロード"}) {
        SCOPED_TRACE(name);
        const fs::path folder = Folder() / name;
        fs::create_directory(folder);
        const std::string sound = (folder / "Звук ήχος 音.wav").string();
        const std::string analysis = "/opt/Анализ/Βιλάντσο";
        TRun first(folder, Today());
        first.store.ParseCommandLine({});
        // This first load finds no file, so the log name comes from the program folder and already
        // contains the characters in question.
        ASSERT_TRUE(first.store.Load(true));
        EXPECT_EQ(first.rig.log.LogFileName(), (folder / "kostolux.LOG").string());
        first.controls.SetText(TCtl::EdtSound, sound);
        first.controls.SetText(TCtl::EdtBilanzo, analysis);
        ASSERT_TRUE(first.store.Save());

        const std::string bytes = test::ReadBytes(folder / "kostolux.INI");
        // The byte order mark must come first, directly followed by the first section, so that a
        // reader can tell this file from one in Windows-1252.
        EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBF[Fenster]\r\n")) << "UTF-8 with its mark";
        // A question mark is the usual substitute for a character the target encoding lacks. None
        // of the saved values contains one, so finding it means that text was lost.
        EXPECT_EQ(bytes.find('?'), std::string::npos) << bytes;

        TRun next(folder, Today());
        next.store.ParseCommandLine({});
        ASSERT_TRUE(next.store.Load(true));
        EXPECT_EQ(next.rig.log.LogFileName(), (folder / "kostolux.LOG").string());
        EXPECT_EQ(next.controls.Text(TCtl::EdtSound), sound);
        EXPECT_EQ(next.controls.Text(TCtl::EdtBilanzo), analysis);
        EXPECT_EQ(Snapshot(next.controls), Snapshot(first.controls));
        EXPECT_TRUE(next.messages.errors.empty());
    }
}

TEST_F(ConfigStoreTest, LogFileFromCommandLineIsKeptForTheNextStart) {
    // The stored name competes with the one on the command line. The latter wins, and the save
    // replaces the stored one, so a later start without arguments opens monat.LOG as well.
    PutIni("[Konfiguration]\r\nLogFile=/elsewhere/alt.LOG\r\n");
    auto first = Start({"/l:monat.txt"});
    ASSERT_TRUE(first->store.Load(true));
    EXPECT_TRUE(first->store.LogFileFromCommandLine());
    EXPECT_EQ(first->rig.log.LogFileName(), (Folder() / "monat.LOG").string());
    ASSERT_TRUE(first->store.Save());

    auto next = Start();
    ASSERT_TRUE(next->store.Load(true));
    EXPECT_EQ(next->rig.log.LogFileName(), (Folder() / "monat.LOG").string());
}

TEST_F(ConfigStoreTest, AStartWithoutDialUpServiceKeepsTheStoredMonitoringChoice) {
    PutIni("[Konfiguration]\r\nAutomatik=1\r\n");
    auto without = Start();
    // No entry list: the box is unchecked and disabled for this run only.
    without->controls.SetChecked(TCtl::ChkAutomatik, false);
    // Unchecked and disabled together mean that monitoring is unavailable, not that the user
    // turned it off. The save must therefore leave the stored 1 alone.
    without->controls.SetEnabled(TCtl::ChkAutomatik, false);
    ASSERT_TRUE(without->store.Load(true));
    EXPECT_FALSE(without->controls.Checked(TCtl::ChkAutomatik));
    ASSERT_TRUE(without->store.Save());
    // The default passed is the opposite of the expected value, here and in the check at the end,
    // so a missing key fails instead of passing by accident.
    EXPECT_TRUE(TIniFile(IniPath()).ReadBool("Konfiguration", "Automatik", false));

    auto with = Start();
    ASSERT_TRUE(with->store.Load(true));
    EXPECT_TRUE(with->controls.Checked(TCtl::ChkAutomatik));
    // The box is enabled in this run, so unchecking it is the user's choice and the save has to
    // write 0.
    with->controls.SetChecked(TCtl::ChkAutomatik, false);
    ASSERT_TRUE(with->store.Save());
    EXPECT_FALSE(TIniFile(IniPath()).ReadBool("Konfiguration", "Automatik", true));
}

// /I: moves the settings to another file, while the history keeps the program's own file name. The
// save must create the first and leave the second alone.
TEST_F(ConfigStoreTest, IniFromCommandLineLeavesTheHistoryInTheProgramsFile) {
    auto r = Start({"/I:test", "/V:Arcor"});
    EXPECT_EQ(r->store.IniFileName(), (Folder() / "test.INI").string());
    EXPECT_EQ(r->store.HistoryIniFileName(), IniPath().string());
    EXPECT_EQ(r->store.StartEntryName(), "Arcor");
    ASSERT_TRUE(r->store.Save());
    EXPECT_TRUE(fs::exists(Folder() / "test.INI"));
    EXPECT_FALSE(fs::exists(IniPath()));
}

// A file as a user might have written it, and the checks to run on the program after a full load
// of it.
struct THandEdit {
    const char* name;
    std::string ini;
    std::function<void(TRun&)> check;
    friend void PrintTo(const THandEdit& c, std::ostream* os) { *os << c.name; }
};

// ConfigStoreTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base.
class HandEditedFileTest : public ConfigStoreTest, public testing::WithParamInterface<THandEdit> {};

TEST_P(HandEditedFileTest, IsReadAsTheFormatSays) {
    PutIni(GetParam().ini);
    auto r = Start();
    ASSERT_TRUE(r->store.Load(true));
    // Odd values are no errors here: each of them is replaced, limited or taken as text without a
    // message.
    EXPECT_TRUE(r->messages.errors.empty());
    GetParam().check(*r);
}

// The settings object reads the zone back from the menu items, so this checks the controls and not
// the text in the file.
TTariffZone Zone(TRun& r) {
    return TControlCounterSettings(r.controls).CheckedZone();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandEditedFileTest,
    testing::Values(
        THandEdit{"namesIgnoreCase", "[KONFIGURATION]\r\nzone=Region50\r\nwarnzeit=9\r\n",
                  [](TRun& r) {
                      // Sections and keys match in any case; the zone code itself does not, as the
                      // next case shows.
                      EXPECT_EQ(Zone(r), tzRegion50);
                      EXPECT_EQ(r.controls.Text(TCtl::EdtWarnZeit), "9");
                  }},
        THandEdit{"zoneCodeIsCaseSensitive", "[Konfiguration]\r\nZone=region50\r\n",
                  [](TRun& r) {
                      // An unknown code falls back to the default zone. "region50" with a small r
                      // must not check the Region50 item.
                      EXPECT_EQ(Zone(r), tzCity);
                      EXPECT_FALSE(r.controls.Checked(TCtl::MnuRegion50Zone));
                      EXPECT_FALSE(r.controls.Checked(TCtl::MnuService));
                  }},
        THandEdit{"serviceZoneChecksService", "[Konfiguration]\r\nZone=01907/9\r\n",
                  [](TRun& r) {
                      EXPECT_EQ(Zone(r), tzService01907);
                      EXPECT_TRUE(r.controls.Checked(TCtl::MnuService));
                      EXPECT_FALSE(r.controls.Checked(TCtl::MnuCityZone));
                  }},
        THandEdit{"tOnlineZone", "[Konfiguration]\r\nZone=01910\r\n",
                  [](TRun& r) { EXPECT_EQ(Zone(r), tzTOnline); }},
        THandEdit{"darstArtAboveIsLast", "[Konfiguration]\r\nDarstArt=7\r\n",
                  [](TRun& r) { EXPECT_EQ(r.controls.ItemIndex(TCtl::RadDarstellung), 2); }},
        THandEdit{"darstArtBelowIsNone", "[Konfiguration]\r\nDarstArt=-5\r\n",
                  [](TRun& r) { EXPECT_EQ(r.controls.ItemIndex(TCtl::RadDarstellung), -1); }},
        THandEdit{"signalsOutsideTheKindsSelectNone",
                  "[Konfiguration]\r\nSignal=5\r\nSignalDM=-1\r\nSignalZeit=2\r\n",
                  [](TRun& r) {
                      // Values outside 0 to 2 select nothing. This differs from DarstArt, where 7
                      // is limited to the last index 2 and just the values below the range become
                      // -1.
                      TControlCounterSettings s(r.controls);
                      EXPECT_EQ(s.Signal(1).kind, -1);
                      EXPECT_EQ(s.Signal(4).kind, -1);
                      EXPECT_EQ(s.Signal(3).kind, skSoundFile);
                  }},
        THandEdit{"startDayOutsideTheMonthLoadedAsText", "[CityPlus]\r\nStartTag=45\r\n",
                  [](TRun& r) { EXPECT_EQ(r.controls.Text(TCtl::EdtCPTag), "45"); }},
        THandEdit{"startDayZeroLoadedAsText", "[CityPlus]\r\nStartTag=0\r\n",
                  [](TRun& r) { EXPECT_EQ(r.controls.Text(TCtl::EdtCPTag), "0"); }},
        THandEdit{"allowanceWithBlanks", "[CityPlus]\r\nEinheiten=\" 12 \"\r\n",
                  [](TRun& r) { EXPECT_EQ(r.store.CityPlusAllowance(), 12); }},
        THandEdit{"noDateKeepsTheZeroDate", "[CityPlus]\r\nDatum=gestern\r\n",
                  [](TRun& r) { EXPECT_EQ(r.store.CityPlusDate(), TDate{}); }},
        THandEdit{"alwaysOnTopOff", "[Konfiguration]\r\nImmerVorne=0\r\n",
                  [](TRun& r) {
                      EXPECT_FALSE(r.controls.stayOnTop);
                      EXPECT_EQ(r.controls.stayOnTopCalls, 1);
                  }},
        THandEdit{"titleFormsDisabledButKept",
                  "[Konfiguration]\r\nTitelleiste=0\r\nTitelformatLang=1\r\n",
                  [](TRun& r) {
                      // Switching the title display off disables both forms, but the chosen one
                      // stays checked so that it is there when the display is switched on again.
                      EXPECT_TRUE(r.controls.Checked(TCtl::RadTitleLong));
                      EXPECT_FALSE(r.controls.Checked(TCtl::RadTitleShort));
                      EXPECT_FALSE(r.controls.Enabled(TCtl::RadTitleLong));
                      EXPECT_FALSE(r.controls.Enabled(TCtl::RadTitleShort));
                  }},
        THandEdit{"positionWithoutScreenCheck", "[Fenster]\r\nXPos=-5000\r\nYPos=0x10\r\n",
                  [](TRun& r) {
                      // The position is taken as written, even far off the screen. Numbers may be
                      // hexadecimal: 0x10 is 16.
                      EXPECT_EQ(r.controls.WindowLeft(), -5000);
                      EXPECT_EQ(r.controls.WindowTop(), 16);
                  }},
        THandEdit{"countersAndIsdn",
                  "[CityPlus]\r\nVerbraucht=399\r\n[TOnline]\r\nVerbraucht=119\r\n"
                  "[Konfiguration]\r\nAnalog=0\r\n",
                  [](TRun& r) {
                      EXPECT_EQ(r.rig.counter.CityPlusUsed(), 399);
                      EXPECT_EQ(r.rig.counter.TOnlineUsed(), 119);
                      EXPECT_TRUE(TControlCounterSettings(r.controls).Isdn());
                      EXPECT_FALSE(r.controls.Checked(TCtl::RadAnalog));
                  }},
        THandEdit{"emptyLogFileMeansTheDefault", "[Konfiguration]\r\nLogFile=\r\n",
                  [](TRun& r) {
                      // An empty value counts as missing, so the name is built from the program's
                      // path with ".LOG" added.
                      EXPECT_EQ(r.rig.log.LogFileName(),
                                r.store.Paths().programPath.string() + ".LOG");
                  }},
        THandEdit{"logFileInWindows1252", "[Konfiguration]\r\nLogFile=/daten/M\xe4rz.LOG\r\n",
                  [](TRun& r) { EXPECT_EQ(r.rig.log.LogFileName(), "/daten/März.LOG"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Each key alone in the file: the load changes its holder (and what hangs on it) and
// nothing else, only in the loads its table row names, and the save writes it back under
// its own name while every other key stays as a save without file writes it.
struct TKeyCase {
    const char* section;
    const char* key;
    const char* value;
    // True for keys that Load(false) has to ignore.
    bool fullLoadOnly;
    // The controls whose snapshot line must change, including those that merely get enabled,
    // disabled or unchecked as a consequence.
    std::vector<TCtl> changed;
    // Set when the window's line of the snapshot must change, through its position or its
    // stay-on-top state.
    bool windowChanged = false;
    friend void PrintTo(const TKeyCase& c, std::ostream* os) { *os << c.section << "/" << c.key; }
};

class SingleKeyTest : public ConfigStoreTest, public testing::WithParamInterface<TKeyCase> {
protected:
    // Uses a fresh run, so a difference between two snapshots can come only from the file in the
    // folder.
    std::vector<std::string> LoadedSnapshot(bool full) {
        auto r = Start();
        EXPECT_TRUE(r->store.Load(full));
        return Snapshot(r->controls);
    }
    // Loads whatever file is there, saves it again and returns the result as a flat map from
    // "section/key" to the value. This leaves a file behind, which the caller removes or
    // overwrites.
    std::map<std::string, std::string> SavedValues() {
        auto r = Start();
        EXPECT_TRUE(r->store.Load(true));
        EXPECT_TRUE(r->store.Save());
        std::map<std::string, std::string> values;
        const TIniFile ini(IniPath());
        for (const std::string& section : ini.ReadSections()) {
            for (const auto& [key, value] : ini.ReadSectionValues(section))
                values[section + "/" + key] = value;
        }
        return values;
    }
};

TEST_P(SingleKeyTest, ReachesOnlyItsHolder) {
    const TKeyCase& c = GetParam();
    const std::string file =
        std::string("[") + c.section + "]\r\n" + c.key + "=" + c.value + "\r\n";
    std::vector<std::size_t> expected;
    for (const TCtl ctl : c.changed)
        expected.push_back(static_cast<std::size_t>(ctl));
    // The window's line follows the line of the last control, hence the one added to its number.
    if (c.windowChanged)
        expected.push_back(static_cast<std::size_t>(TCtl::RadDarstellung) + 1);
    // The changed positions are collected in ascending order below, so the expected ones need the
    // same order, however the table lists them.
    std::sort(expected.begin(), expected.end());

    for (const bool full : {true, false}) {
        // The second round would otherwise find the file of the first and take its values for the
        // defaults.
        fs::remove(IniPath());
        const std::vector<std::string> base = LoadedSnapshot(full);
        PutIni(file);
        const std::vector<std::string> loaded = LoadedSnapshot(full);
        std::vector<std::size_t> changed;
        for (std::size_t i = 0; i < base.size(); ++i) {
            if (base[i] != loaded[i])
                changed.push_back(i);
        }
        // In a partial load a key marked fullLoadOnly must change nothing. XPos, for example, is
        // expected to move the window in the first round and to have no effect in the second.
        EXPECT_EQ(changed, full || !c.fullLoadOnly ? expected : std::vector<std::size_t>{})
            << (full ? "full load" : "partial load");
    }

    fs::remove(IniPath());
    std::map<std::string, std::string> expectedFile = SavedValues();
    // Starts from what a save without a file writes and replaces the one key. The value in the
    // table must therefore have the form the save itself uses, such as "02:00:00", or the maps
    // differ.
    expectedFile[std::string(c.section) + "/" + c.key] = c.value;
    PutIni(file);
    EXPECT_EQ(SavedValues(), expectedFile);
}

// Some keys reach further than their own control. Automatik=0 also disables two signal boxes,
// Signal=2 enables the sound file's text field, Titelleiste=0 disables both title forms, and an
// offer checks the item above it as well. Radio buttons appear in pairs because choosing one
// clears the other.
INSTANTIATE_TEST_SUITE_P(
    Keys, SingleKeyTest,
    testing::Values(
        TKeyCase{"Fenster", "XPos", "5", true, {}, true},
        TKeyCase{"Fenster", "YPos", "5", true, {}, true},
        TKeyCase{"Konfiguration",
                 "Zone",
                 "Region200",
                 true,
                 {TCtl::MnuCityZone, TCtl::MnuRegion200Zone}},
        TKeyCase{
            "Konfiguration", "CityWeekend", "1", true, {TCtl::MnuCityWeekend, TCtl::MnuSonder}},
        TKeyCase{"CityPlus", "CityPlus", "1", true, {TCtl::MnuCityPlus, TCtl::MnuSonder}},
        TKeyCase{"Konfiguration", "Buendelung", "1", true, {TCtl::MnuBuendelung, TCtl::MnuSonder}},
        TKeyCase{"Konfiguration", "DarstArt", "1", true, {TCtl::RadDarstellung}},
        TKeyCase{"Konfiguration", "ImmerVorne", "0", false, {TCtl::ChkImmerVorne}, true},
        TKeyCase{"Konfiguration", "Minimiert", "1", false, {TCtl::ChkMinimiert}},
        TKeyCase{"Konfiguration",
                 "Titelleiste",
                 "0",
                 false,
                 {TCtl::ChkWindowDisplay, TCtl::RadTitleShort, TCtl::RadTitleLong}},
        TKeyCase{"Konfiguration", "Springen", "1", false, {TCtl::ChkJump}},
        TKeyCase{"Konfiguration",
                 "TitelformatLang",
                 "1",
                 false,
                 {TCtl::RadTitleShort, TCtl::RadTitleLong}},
        TKeyCase{"Konfiguration", "NameManuell", "1", false, {TCtl::ChkRequestName}},
        TKeyCase{"Konfiguration", "WarnZeit", "7", false, {TCtl::EdtWarnZeit}},
        TKeyCase{"Konfiguration", "WarnZeitMin", "12,50", false, {TCtl::EdtSoundTime}},
        TKeyCase{"Konfiguration", "WarnZeitDM", "02:00:00", false, {TCtl::EdtSoundDM}},
        TKeyCase{"Konfiguration", "Sound", "1.wav", false, {TCtl::EdtSound}},
        TKeyCase{"Konfiguration", "SoundAnmldg", "2.wav", false, {TCtl::EdtSound2}},
        TKeyCase{"Konfiguration", "SoundZeit", "3.wav", false, {TCtl::EdtSound3}},
        TKeyCase{"Konfiguration", "SoundDM", "4.wav", false, {TCtl::EdtSound4}},
        TKeyCase{"Konfiguration", "SoundAuflegen", "5.wav", false, {TCtl::EdtSound5}},
        TKeyCase{"Konfiguration", "Bilanzo", "b.exe", false, {TCtl::EdtBilanzo}},
        TKeyCase{"Konfiguration",
                 "Automatik",
                 "0",
                 false,
                 {TCtl::CbxSound2, TCtl::CbxSound5, TCtl::ChkAutomatik}},
        TKeyCase{"Konfiguration", "Signal", "2", false, {TCtl::CbxSound1, TCtl::EdtSound}},
        TKeyCase{"Konfiguration", "SignalAnmldg", "0", false, {TCtl::CbxSound2}},
        TKeyCase{"Konfiguration", "SignalZeit", "1", false, {TCtl::CbxSound3}},
        TKeyCase{"Konfiguration", "SignalDM", "1", false, {TCtl::CbxSound4}},
        TKeyCase{"Konfiguration", "SignalAuflegen", "1", false, {TCtl::CbxSound5}},
        TKeyCase{"Konfiguration", "AutoMaxMin", "1", false, {TCtl::ChkAutoMaxMin}},
        TKeyCase{"Konfiguration", "AutoBeenden", "1", false, {TCtl::ChkBeenden}},
        TKeyCase{"Konfiguration", "Ausblenden", "1", false, {TCtl::ChkAusblenden}},
        TKeyCase{"Konfiguration", "GridHeight", "18", false, {TCtl::EdtGridHeight}},
        TKeyCase{"Konfiguration", "WahlWdh", "1", false, {TCtl::ChkRedial}},
        TKeyCase{"Konfiguration", "WahlWdhInt", "45", false, {TCtl::EdtRedial}},
        TKeyCase{"Konfiguration", "FehlerZeigen", "0", false, {TCtl::ChkShowError}},
        TKeyCase{"Konfiguration", "Analog", "0", false, {TCtl::RadAnalog, TCtl::RadISDN}},
        TKeyCase{"CityPlus", "StartTag", "15", false, {TCtl::EdtCPTag}},
        TKeyCase{"CityPlus", "Einheiten", "800", false, {TCtl::EdtCPEinheiten}}),
    [](const auto& info) {
        // Joins section and key with an underscore, as test names may not contain a slash. The
        // section is needed because the key CityPlus has the same name as its section.
        return std::string(info.param.section) + "_" + std::string(info.param.key);
    });

struct TDateCase {
    const char* name;
    TDateTime today;
    const char* text;
    // TDate{} is expected where the text is no date at all.
    TDate expected;
    friend void PrintTo(const TDateCase& c, std::ostream* os) { *os << c.name; }
};

class StoredDateTest : public ConfigStoreTest, public testing::WithParamInterface<TDateCase> {};

// A two-digit year is taken from the century that puts it near today. On 3 January 2000 "28.12.99"
// is 1999 and not 2099, while "15.03.00" read in March 2000 is 2000. Four digits are taken as
// written, and impossible days or overlong numbers give the zero date.
TEST_P(StoredDateTest, TwoDigitYearsStayNearToday) {
    PutIni(std::string("[CityPlus]\r\nDatum=") + GetParam().text + "\r\n");
    auto r = Start({}, GetParam().today);
    ASSERT_TRUE(r->store.Load(true));
    EXPECT_EQ(r->store.CityPlusDate(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredDateTest,
    testing::Values(TDateCase{"sameCentury", Today(), "15.03.00", {2000, 3, 15}},
                    TDateCase{
                        "lastYearsEveAtTheTurn", At(2000, 1, 3, 9, 0), "28.12.99", {1999, 12, 28}},
                    TDateCase{"leapDay", Today(), "29.02.00", {2000, 2, 29}},
                    TDateCase{"fourDigitYearAsWritten", Today(), "15.03.1999", {1999, 3, 15}},
                    TDateCase{"noSuchDay", Today(), "31.02.00", TDate{}},
                    TDateCase{"overlongDigits", Today(), "99999999999.1.00", TDate{}}),
    [](const auto& info) { return std::string(info.param.name); });

// The stored date has to be read as 28 December 1999. With start day 1 a new period began on 1
// January 2000, between that date and today, so the 50 used units are cleared. Read as 2099, the
// date would lie after today.
TEST_F(ConfigStoreTest, NewPeriodAfterTheTurnOfTheCentury) {
    PutIni("[CityPlus]\r\nDatum=28.12.99\r\nStartTag=1\r\nVerbraucht=50\r\n");
    auto r = Start({}, At(2000, 1, 3, 9, 0));
    ASSERT_TRUE(r->store.Load(true));
    r->rig.counter.RollOverBillingPeriod(r->store.CityPlusDate(), TDate{2000, 1, 3},
                                         r->controls.Text(TCtl::EdtCPTag));
    EXPECT_EQ(r->rig.counter.CityPlusUsed(), 0);
}

// The parameter is passed to Load(): true for the full load, false for the partial one.
class UnreadableAllowanceTest : public ConfigStoreTest, public testing::WithParamInterface<bool> {};

TEST_P(UnreadableAllowanceTest, ShowsTheErrorAndStops) {
    const std::string bytes = "[CityPlus]\r\nEinheiten=abc\r\n[Konfiguration]\r\nAnalog=0\r\n";
    PutIni(bytes);
    auto r = Start();
    // Counts the calls of the load hook, which must not run once the allowance has failed.
    int profileLoads = 0;
    r->store.SetProfileHooks([&](TIniFile&) { ++profileLoads; }, nullptr);
    EXPECT_FALSE(r->store.Load(GetParam()));
    EXPECT_EQ(r->messages.errors, std::vector<std::string>{IniReadErrorText});
    // The file says Analog=0, so a load that went on would have cleared this button.
    EXPECT_TRUE(r->controls.Checked(TCtl::RadAnalog)) << "nothing behind the allowance is read";
    EXPECT_EQ(profileLoads, 0);
    // A load that fails must leave the user's file as it is, so that the value can still be
    // corrected by hand.
    EXPECT_EQ(IniBytes(), bytes);
}

INSTANTIATE_TEST_SUITE_P(FullAndPartial, UnreadableAllowanceTest, testing::Bool());

TEST_F(ConfigStoreTest, CancelRestoresTheDialogButNotTheMenuOrCounters) {
    auto r = Start();
    ASSERT_TRUE(r->store.Load(true));
    // Writes the defaults to the file, which is what the partial load below goes back to.
    ASSERT_TRUE(r->store.Save());
    TFakeControls& c = r->controls;
    ASSERT_EQ(c.ausblendenLayoutChanges, 0);

    // Changes dialog controls as well as a menu item, the window position and a counter, so both
    // sides of the rule are tested: the former must go back, the latter must stay.
    c.SetChecked(TCtl::ChkAusblenden, true);
    c.SetText(TCtl::EdtWarnZeit, "5");
    c.SetItemIndex(TCtl::CbxSound1, 2);
    c.SetChecked(TCtl::RadISDN, true);
    c.SetChecked(TCtl::MnuRegion50Zone, true);
    c.SetWindowPos(1, 2);
    r->rig.counter.SetCityPlusUsed(5);
    ASSERT_EQ(c.ausblendenLayoutChanges, 1);

    ASSERT_TRUE(r->store.Load(false));
    EXPECT_FALSE(c.Checked(TCtl::ChkAusblenden));
    // One change came from checking the box and one from the load that unchecked it again.
    EXPECT_EQ(c.ausblendenLayoutChanges, 2);
    EXPECT_EQ(c.Text(TCtl::EdtWarnZeit), "15");
    EXPECT_EQ(c.ItemIndex(TCtl::CbxSound1), 1);
    EXPECT_TRUE(c.Checked(TCtl::RadAnalog));
    EXPECT_FALSE(c.Checked(TCtl::RadISDN));
    EXPECT_TRUE(c.Checked(TCtl::MnuRegion50Zone));
    EXPECT_EQ(c.WindowLeft(), 1);
    EXPECT_EQ(r->rig.counter.CityPlusUsed(), 5);

    // Loading the same state once more must not trigger the layout change again, so the count
    // stays at 2.
    ASSERT_TRUE(r->store.Load(false));
    EXPECT_EQ(c.ausblendenLayoutChanges, 2) << "an unchanged state moves nothing";
}

TEST_F(ConfigStoreTest, DisabledMonitoringIsNotReadButItsRowsFollowIt) {
    PutIni("[Konfiguration]\r\nAutomatik=1\r\nSignalAnmldg=2\r\n");
    auto r = Start();
    r->controls.SetEnabled(TCtl::ChkAutomatik, false);
    // Enables the box explicitly, so that finding it disabled afterwards proves that the load did
    // it.
    r->controls.SetEnabled(TCtl::CbxSound2, true);
    ASSERT_TRUE(r->store.Load(true));
    EXPECT_FALSE(r->controls.Checked(TCtl::ChkAutomatik));
    EXPECT_FALSE(r->controls.Enabled(TCtl::CbxSound2));
    // SignalAnmldg=2 selects a sound file, which would normally enable the text field. The
    // unchecked monitoring box takes precedence.
    EXPECT_FALSE(r->controls.Enabled(TCtl::EdtSound2));
}

TEST_F(ConfigStoreTest, ProfileSectionsFollowTheLineTypeAndPrecedeDarstArt) {
    PutIni("[Konfiguration]\r\nAnalog=0\r\n");
    auto r = Start();
    std::vector<std::string> calls;
    // The hooks record what they can already see when they run: the load hook the state of the
    // ISDN button, the save hook the keys present in the file.
    r->store.SetProfileHooks(
        [&](TIniFile&) {
            calls.push_back(std::string("load isdn ") +
                            (r->controls.Checked(TCtl::RadISDN) ? "on" : "off"));
        },
        [&](TIniFile& ini) {
            calls.push_back("save Analog=" + ini.ReadString("Konfiguration", "Analog", "?") +
                            " DarstArt=" + ini.ReadString("Konfiguration", "DarstArt", "?"));
            // The result tells the store whether the write worked; false would end the save, as
            // FailedWriteStopsTheSaveWithOneMessage shows.
            return ini.WriteString("Modem", "0", "x");
        });
    ASSERT_TRUE(r->store.Load(true));
    ASSERT_TRUE(r->store.Load(false));
    ASSERT_TRUE(r->store.Save());
    // The load hook runs in full and partial loads alike, after the line type is set. At the save
    // Analog is already written and DarstArt is not, which the default "?" reveals.
    EXPECT_EQ(calls, (std::vector<std::string>{"load isdn on", "load isdn on",
                                               "save Analog=0 DarstArt=?"}));
    EXPECT_EQ(TIniFile(IniPath()).ReadString("Modem", "0", ""), "x");
}

TEST_F(ConfigStoreTest, FailedWriteStopsTheSaveWithOneMessage) {
    auto r = Start();
    // A failing save hook stands in for a write error in the middle of the save.
    r->store.SetProfileHooks(nullptr, [](TIniFile&) { return false; });
    EXPECT_FALSE(r->store.Save());
    EXPECT_EQ(r->messages.errors, std::vector<std::string>{IniWriteErrorText});
    const TIniFile ini(IniPath());
    // What was written before the failure stays in the file. DarstArt and Ver would follow after
    // the hook and must be missing.
    EXPECT_EQ(ini.ReadString("Konfiguration", "Analog", ""), "1");
    EXPECT_EQ(ini.ReadString("Konfiguration", "DarstArt", "none"), "none");
    EXPECT_EQ(ini.ReadString("Konfiguration", "Ver", "none"), "none");
}

TEST_F(ConfigStoreTest, ReadOnlyFileGivesOneMessagePerSaveAndStaysAsItWas) {
    auto r = Start();
    ASSERT_TRUE(r->store.Save());
    // Takes the write permission from everyone, the owner included, so that the next save cannot
    // change the file.
    fs::permissions(IniPath(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = IniBytes();
    r->controls.SetWindowPos(1, 1);
    r->controls.SetText(TCtl::EdtWarnZeit, "9");

    EXPECT_FALSE(r->store.Save());
    // The second attempt must report the error again, once per save and not once per key.
    EXPECT_FALSE(r->store.Save());
    EXPECT_EQ(r->messages.errors, (std::vector<std::string>{IniWriteErrorText, IniWriteErrorText}));
    EXPECT_EQ(IniBytes(), before);
}

TEST_F(ConfigStoreTest, AllowanceIsTakenAtSaveAndNeverWrittenUnreadable) {
    auto r = Start();
    ASSERT_TRUE(r->store.Load(true));
    // Typing alone does not change the store's number; the save takes it over from the text.
    r->controls.SetText(TCtl::EdtCPEinheiten, "250");
    ASSERT_TRUE(r->store.Save());
    EXPECT_EQ(r->store.CityPlusAllowance(), 250);
    // An empty text is no number, and loading one would stop the next start with an error. The
    // save still succeeds but leaves the 250 in the file.
    r->controls.SetText(TCtl::EdtCPEinheiten, "");
    ASSERT_TRUE(r->store.Save());

    auto next = Start();
    ASSERT_TRUE(next->store.Load(true));
    EXPECT_EQ(next->controls.Text(TCtl::EdtCPEinheiten), "250");
}

// The fixed seed and a generator defined by the C++ standard give the same bytes in every run, so
// a failure can be repeated.
std::string Garbage() {
    std::mt19937 random(20000101);
    std::string bytes(8192, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random() & 0xff);
    return bytes;
}

struct TDamagedCase {
    const char* name;
    // A std::string and not a char pointer, because the contents may include NUL bytes.
    std::string bytes;
    friend void PrintTo(const TDamagedCase& c, std::ostream* os) { *os << c.name; }
};

class DamagedFileTest : public ConfigStoreTest, public testing::WithParamInterface<TDamagedCase> {};

// The first load and save turn the damaged file into a well-formed one. From then on nothing may
// change: a new run reads the same state and writes the same bytes.
TEST_P(DamagedFileTest, LoadsAndWritesBackWhatLoadsAgain) {
    PutIni(GetParam().bytes);
    auto first = Start();
    ASSERT_TRUE(first->store.Load(true));
    ASSERT_TRUE(first->store.Save());
    // Kept for the comparison at the end, since the second run saves over the same file.
    const std::string written = IniBytes();

    auto next = Start();
    ASSERT_TRUE(next->store.Load(true));
    EXPECT_TRUE(next->messages.errors.empty());
    EXPECT_EQ(Snapshot(next->controls), Snapshot(first->controls));
    EXPECT_EQ(next->rig.counter.CityPlusUsed(), first->rig.counter.CityPlusUsed());
    EXPECT_EQ(next->rig.log.LogFileName(), first->rig.log.LogFileName());
    ASSERT_TRUE(next->store.Save());
    EXPECT_EQ(IniBytes(), written) << "a second save changes nothing";
}

// Literals with NUL bytes inside need an explicit length, because a string made from a plain char
// pointer ends at the first NUL. The huge numbers go to and beyond the limits of 32 bits, and the
// first one exceeds 64 bits as well. A damaged file must not hold an unreadable allowance here, as
// that alone makes Load() fail on purpose.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFileTest,
    testing::Values(
        TDamagedCase{"binaryGarbage", Garbage()},
        TDamagedCase{"garbageInsideSection", "[Konfiguration]\r\n" + Garbage()},
        TDamagedCase{"overlongLines", "[Konfiguration]\r\nSound=" + std::string(100000, 'x') +
                                          "\r\n" + std::string(200000, 'y') +
                                          "\r\nZone=Region200\r\n"},
        TDamagedCase{
            "missingEquals",
            "[Konfiguration]\r\nZone Region50\r\nWarnZeit\r\n[CityPlus\r\nEinheiten 5\r\n"},
        TDamagedCase{"duplicates", "[Konfiguration]\r\nZone=Region50\r\nZone=City\r\n"
                                   "[konfiguration]\r\nWarnZeit=9\r\n[KONFIGURATION]\r\n"
                                   "WarnZeit=3\r\nWarnZeit=4\r\n"},
        TDamagedCase{"nulsAndLoneCrs",
                     std::string("[Konfiguration]\rZone=01805\r\n\0\0Sound=a\0b\r\r\n", 39)},
        TDamagedCase{"hugeNumbers",
                     "[Fenster]\r\nXPos=99999999999999999999\r\nYPos=-0x80000000\r\n"
                     "[CityPlus]\r\nDatum=99999999999.99999999999.2000\r\nStartTag=45\r\n"
                     "Verbraucht=0x7fffffff\r\n[Konfiguration]\r\nDarstArt=2147483647\r\n"
                     "Signal=-2147483648\r\nWarnZeitDM=\"  \"\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kostolux
