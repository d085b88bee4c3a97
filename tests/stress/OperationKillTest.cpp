// SPDX-License-Identifier: GPL-3.0-or-later
// The file operations that a crash can cut short, each run in a tight loop in a child process
// that is killed at a random moment: the log writer over whole counts (the crash repair of
// the next start included), the crash marker, single INI writes, the whole settings save and
// the log viewer's deletion. After every kill the files must hold what the next start needs.
#include "CounterFixture.h"
#include "FakeControls.h"
#include "FakeLog.h"
#include "RecordingMessages.h"
#include "StressSupport.h"
#include "TempFolder.h"
#include "core/DateTime.h"
#include "core/Numbers.h"
#include "log/ConnectionLog.h"
#include "log/LogDeletion.h"
#include "log/LogDocument.h"
#include "log/LogFiles.h"
#include "settings/ConfigStore.h"
#include "settings/IniFile.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace kostolux::stress {
namespace {

using test::TTempFolder;

const TDateTime FirstStart = EncodeDateTime(TDate{1999, 11, 15}, TTimeOfDay{8, 0, 0, 0});
constexpr const char* CrashNotice = "Der Kostolux wurde durch einen\rSystemabsturz vorzeitig "
                                    "beendet.\rDer letzte Eintrag in der Logdatei\rstimmt "
                                    "deshalb nur annähernd.";

// Count number `count` of a series, `units` units into it: counts start 61 seconds apart,
// units last two seconds, the connection name carries the number.
TEntryTail TailOf(int count, int units) {
    TEntryTail tail;
    tail.startTime = FirstStart + count * 61.0 / 86400.0;
    tail.zeit = FormatTime(units * 2.0 / 86400.0);
    tail.zone = "S";
    tail.tarif = "S";
    tail.einheiten = std::to_string(units);
    tail.betrag = FormatAmount(120 * units);
    tail.connectionName = "Zaehlung " + std::to_string(count);
    return tail;
}

std::string HeadOf(int count) {
    return FormatEntryHead(TailOf(count, 1).startTime);
}
std::string TailTextOf(int count, int units) {
    return FormatEntryTail(TailOf(count, units));
}

// The log writer of the program in a folder, with message boxes that only record.
struct TLogWriter final {
    explicit TLogWriter(const fs::path& folder)
        : messages(journal), sound(journal),
          log(folder, messages, sound, menu, prompt, [] { return false; }) {
        log.SetLogFileName((folder / "kostolux.LOG").string());
    }
    test::TLogJournal journal;
    test::TJournalMessages messages;
    test::TJournalSound sound;
    test::TRecordedLogFileMenu menu;
    test::TScriptedNamePrompt prompt;
    TConnectionLog log;
};

// One count as the counter drives the log: marker and head at the start, a marker at each
// unit boundary, the tail at the end, then the file in effect is opened again.
void RunCount(TConnectionLog& log, int count) {
    log.WriteCrashMarker(TailOf(count, 1));
    log.WriteEntryHead(TailOf(count, 1).startTime);
    log.WriteCrashMarker(TailOf(count, 2));
    log.WriteCrashMarker(TailOf(count, 3));
    log.WriteEntryTail(TailOf(count, 4));
    log.OpenLogFile();
}

// What line number `count` of the series may be: the entry completed by its tail or by any
// marker, or, after a crash between the first marker and the head, the first marker alone.
bool IsLineOfCount(const std::string& line, int count) {
    for (int units = 1; units <= 4; ++units)
        if (line == HeadOf(count) + TailTextOf(count, units))
            return true;
    return line == TailTextOf(count, 1);
}

TEST(KilledLogWriter, EveryCountEndsUpCompletedExactlyOnce) {
    TTempFolder temp;
    const fs::path folder = temp.Path();
    const fs::path logFile = folder / "kostolux.LOG";
    std::mt19937_64 random = SeededRandom("KilledLogWriter");
    const int kills = KillBudget(150);
    std::map<std::string, int> states;
    std::string before;

    for (int kill = 0; kill < kills; ++kill) {
        // A start of the program: the log file is opened (and repaired), then counts follow.
        const auto program = [&] {
            TLogWriter writer(folder);
            writer.log.OpenLogFile();
            const TLogShape shape = ShapeOf(ReadAll(logFile));
            for (int count = static_cast<int>(shape.lines.size());; ++count)
                RunCount(writer.log, count);
        };
        ASSERT_TRUE(RunAndKill(program, Uniform(random, 0, 15000))) << "kill " << kill;

        const std::string after = ReadAll(logFile);
        ASSERT_EQ(after.substr(0, before.size()), before)
            << "kill " << kill << ": the log lost what it held";
        const TLogShape shape = ShapeOf(after);
        ASSERT_TRUE(shape.Ok() || (before.empty() && after.empty()))
            << "kill " << kill << ": " << ::testing::PrintToString(shape.problems);
        for (std::size_t i = 0; i < shape.lines.size(); ++i) {
            ASSERT_TRUE(IsLineOfCount(shape.lines[i].text, static_cast<int>(i)))
                << "kill " << kill << ", line " << i + 1 << ": '" << shape.lines[i].text << "'";
        }
        if (!shape.openHead.empty()) {
            ASSERT_EQ(shape.openHead, HeadOf(static_cast<int>(shape.lines.size())));
        }

        const std::optional<std::string> marker = ReadIfPresent(folder / "kostolux.ERR");
        if (marker) {
            ASSERT_TRUE(marker->size() > 2 && marker->ends_with("\r\n") &&
                        std::regex_match(marker->substr(0, marker->size() - 2), TailPattern()))
                << "kill " << kill << ": marker '" << *marker << "'";
        } else {
            ASSERT_TRUE(shape.openHead.empty()) << "kill " << kill << ": open head, no marker";
        }
        // Only what the writers leave of a cut-short write: the marker's and the log's
        // temporary files, which the next write of the same file replaces.
        for (const std::string& name : FileNames(folder)) {
            ASSERT_TRUE(name == "kostolux.LOG" || name == "kostolux.ERR" ||
                        IsTemporaryOf(name, "kostolux.ERR") || IsTemporaryOf(name, "kostolux.LOG"))
                << "kill " << kill << ": unexplained " << name;
        }

        ++states[!shape.openHead.empty() ? "offener Eintrag"
                 : marker                ? "Marke ohne offenen Eintrag"
                                         : "abgeschlossen"];
        before = after;
    }
    ReportKills("Logdatei über ganze Zählungen", kills);
    for (const auto& [state, n] : states)
        std::printf("  %s: %d\n", state.c_str(), n);

    // The next start completes the open entry, if any, and every count is there once.
    TLogWriter writer(folder);
    writer.log.OpenLogFile();
    EXPECT_LE(writer.journal.Count(std::string("Information: ") + CrashNotice), 1);
    EXPECT_EQ(writer.journal.Count("Error: Fehler beim Aktualisieren der Logdatei!"), 0);
    const TLogShape repaired = ShapeOf(ReadAll(logFile));
    ASSERT_TRUE(repaired.Ok()) << ::testing::PrintToString(repaired.problems);
    EXPECT_TRUE(repaired.openHead.empty());
    for (std::size_t i = 0; i < repaired.lines.size(); ++i) {
        EXPECT_TRUE(IsLineOfCount(repaired.lines[i].text, static_cast<int>(i)))
            << repaired.lines[i].text;
    }
    // A complete count afterwards leaves nothing beside the log.
    RunCount(writer.log, static_cast<int>(repaired.lines.size()));
    EXPECT_EQ(FileNames(folder), std::vector<std::string>{"kostolux.LOG"});
}

TEST(KilledMarkerWrite, LeavesTheOldOrTheNewMarkerWhole) {
    TTempFolder temp;
    const fs::path folder = temp.Path();
    std::mt19937_64 random = SeededRandom("KilledMarkerWrite");
    const int kills = KillBudget(60);
    {
        TLogWriter writer(folder);
        writer.log.OpenLogFile();
        writer.log.WriteCrashMarker(TailOf(0, 1));
    }
    int lastUnits = 1;
    for (int kill = 0; kill < kills; ++kill) {
        const int from = lastUnits;
        const auto program = [&] {
            TLogWriter writer(folder);
            for (int units = from + 1;; ++units)
                writer.log.WriteCrashMarker(TailOf(0, units));
        };
        ASSERT_TRUE(RunAndKill(program, Uniform(random, 0, 4000)));

        const std::string marker = ReadAll(folder / "kostolux.ERR");
        int found = -1;
        for (int units = from; units < from + 100000 && found < 0; ++units)
            if (marker == TailTextOf(0, units) + "\r\n")
                found = units;
        ASSERT_GE(found, from) << "kill " << kill << ": marker '" << marker << "'";
        lastUnits = found;
        for (const std::string& name : FileNames(folder)) {
            ASSERT_TRUE(name == "kostolux.LOG" || name == "kostolux.ERR" ||
                        IsTemporaryOf(name, "kostolux.ERR"))
                << "unexplained " << name;
        }
    }
    ReportKills("Absturzmarke", kills);
    // The next marker write takes the place of whatever a killed one left.
    TLogWriter writer(folder);
    writer.log.WriteCrashMarker(TailOf(0, 1));
    EXPECT_TRUE(writer.log.LogEnabled());
    EXPECT_EQ(ReadAll(folder / "kostolux.ERR"), TailTextOf(0, 1) + "\r\n");
    EXPECT_EQ(FileNames(folder), (std::vector<std::string>{"kostolux.ERR", "kostolux.LOG"}));
}

// ---- INI file ------------------------------------------------------------------------

constexpr int IniKeyCount = 10;

// The whole file as the writer leaves it with these values of K0..K9.
std::string IniText(const std::vector<int>& values) {
    std::string text = "; Kostolux Pro\r\n[Fenster]\r\nXPos=336\r\n[Konfiguration]\r\n";
    for (int k = 0; k < IniKeyCount; ++k)
        text += "K" + std::to_string(k) + "=" + std::to_string(values[k]) + "\r\n";
    text += "Zone=01908\r\n[History]\r\n0=Demo\r\n";
    return text;
}

std::vector<int> IniValues(const TIniFile& ini) {
    std::vector<int> values;
    for (int k = 0; k < IniKeyCount; ++k)
        values.push_back(ini.ReadInteger("Konfiguration", "K" + std::to_string(k), -1));
    return values;
}

std::vector<std::string> IniTemporaries(const fs::path& folder) {
    std::vector<std::string> found;
    for (const std::string& name : FileNames(folder))
        if (IsIniTemporary(name, "kostolux.INI"))
            found.push_back(name);
    return found;
}

TEST(KilledIniWrite, LeavesEveryKeyWithItsOldOrItsNewValue) {
    TTempFolder temp;
    const fs::path iniFile = temp.Path() / "kostolux.INI";
    std::mt19937_64 random = SeededRandom("KilledIniWrite");
    const int kills = KillBudget(60);
    std::vector<int> values(IniKeyCount, 0);
    WriteAll(iniFile, IniText(values));

    for (int kill = 0; kill < kills; ++kill) {
        const int firstRound = *std::max_element(values.begin(), values.end()) + 1;
        const auto program = [&] {
            TIniFile ini(iniFile);
            for (int round = firstRound;; ++round)
                for (int k = 0; k < IniKeyCount; ++k)
                    ini.WriteString("Konfiguration", "K" + std::to_string(k),
                                    std::to_string(round));
        };
        ASSERT_TRUE(RunAndKill(program, Uniform(random, 0, 25000)));

        const std::vector<int> now = IniValues(TIniFile(iniFile));
        // Byte for byte a file the writer makes: no write was left half done.
        ASSERT_EQ(ReadAll(iniFile), IniText(now)) << "kill " << kill;
        // The keys go in order: the newest round on a first run of keys, the round before
        // (in the first round: what was there) on the rest.
        const int newest = *std::max_element(now.begin(), now.end());
        if (newest < firstRound) {
            ASSERT_EQ(now, values) << "kill " << kill;
        } else {
            int k = 0;
            while (k < IniKeyCount && now[k] == newest)
                ++k;
            for (; k < IniKeyCount; ++k) {
                ASSERT_EQ(now[k], newest > firstRound ? newest - 1 : values[k])
                    << "kill " << kill << ", key K" << k;
            }
        }
        for (const std::string& name : FileNames(temp.Path())) {
            ASSERT_TRUE(name == "kostolux.INI" || IsIniTemporary(name, "kostolux.INI"))
                << "unexplained " << name;
        }
        values = now;
    }
    ReportKills("INI-Schreibvorgang", kills);
    // Readers never see what a killed writer left, and the next write clears it away.
    TIniFile ini(iniFile);
    EXPECT_EQ(ini.ReadSections(),
              (std::vector<std::string>{"Fenster", "Konfiguration", "History"}));
    ASSERT_TRUE(ini.WriteString("Konfiguration", "K0", "0"));
    EXPECT_EQ(IniTemporaries(temp.Path()), std::vector<std::string>{});
}

// A settings save is one write per key: after a kill each key holds the value of the save
// that was cut short or of the one before.
struct TSettingsSet final {
    int left;
    int top;
    TCtl zone;
    std::string warnZeit;
    std::string sound;
    int signal;
    bool immerVorne;
    std::string cpTag;
    std::string cpEinheiten;
    bool analog;
};

void Apply(test::TFakeControls& controls, const TSettingsSet& set) {
    controls.SetWindowPos(set.left, set.top);
    controls.SetChecked(set.zone, true);
    controls.SetText(TCtl::EdtWarnZeit, set.warnZeit);
    controls.SetText(TCtl::EdtSound, set.sound);
    controls.SetItemIndex(TCtl::CbxSound1, set.signal);
    controls.SetChecked(TCtl::ChkImmerVorne, set.immerVorne);
    controls.SetText(TCtl::EdtCPTag, set.cpTag);
    controls.SetText(TCtl::EdtCPEinheiten, set.cpEinheiten);
    controls.SetChecked(set.analog ? TCtl::RadAnalog : TCtl::RadISDN, true);
}

const TSettingsSet SetA{336, 338, TCtl::MnuWU98, "15", "/a.wav", 1, true, "1", "400", true};
const TSettingsSet SetB{10, 20, TCtl::MnuCityZone, "30", "/b.wav", 2, false, "15", "800", false};

struct TSettingsRig final {
    explicit TSettingsRig(const fs::path& folder)
        : store(controls, rig.counter, rig.log, messages, rig.clock, ProgramPathsIn(folder)) {
        store.ParseCommandLine({});
    }
    test::TFakeControls controls;
    test::TCounterRig rig;
    test::TRecordingMessages messages;
    TConfigStore store;
};

using TIniKeys = std::map<std::pair<std::string, std::string>, std::string>;

TIniKeys AllKeys(const fs::path& file) {
    TIniKeys keys;
    const TIniFile ini(file);
    for (const std::string& section : ini.ReadSections())
        for (const auto& [key, value] : ini.ReadSectionValues(section))
            keys[{section, key}] = value;
    return keys;
}

TIniKeys SavedKeys(const fs::path& folder, const TSettingsSet& set) {
    TSettingsRig settings(folder);
    Apply(settings.controls, set);
    EXPECT_TRUE(settings.store.Save());
    return AllKeys(folder / "kostolux.INI");
}

TEST(KilledSettingsSave, LeavesEveryKeyFromTheOldOrTheNewSave) {
    TTempFolder temp;
    const TIniKeys keysB = SavedKeys(temp.Path(), SetB);
    const TIniKeys keysA = SavedKeys(temp.Path(), SetA);
    ASSERT_EQ(keysA.size(), keysB.size());
    std::mt19937_64 random = SeededRandom("KilledSettingsSave");
    const int kills = KillBudget(40);
    int mixed = 0;

    for (int kill = 0; kill < kills; ++kill) {
        const auto program = [&] {
            TSettingsRig settings(temp.Path());
            for (int save = 0;; ++save) {
                Apply(settings.controls, save % 2 == 0 ? SetB : SetA);
                settings.store.Save();
            }
        };
        ASSERT_TRUE(RunAndKill(program, Uniform(random, 0, 80000)));

        const TIniKeys now = AllKeys(temp.Path() / "kostolux.INI");
        ASSERT_EQ(now.size(), keysA.size()) << "kill " << kill;
        int fromA = 0;
        int fromB = 0;
        for (const auto& [key, value] : now) {
            const bool a = keysA.at(key) == value;
            const bool b = keysB.at(key) == value;
            ASSERT_TRUE(a || b) << "kill " << kill << ": [" << key.first << "] " << key.second
                                << "=" << value;
            fromA += a && !b;
            fromB += b && !a;
        }
        mixed += fromA > 0 && fromB > 0;
        // The program starts with it: no value that ends it.
        TSettingsRig settings(temp.Path());
        ASSERT_TRUE(settings.store.Load(true)) << "kill " << kill;
        ASSERT_TRUE(settings.messages.errors.empty());
    }
    ReportKills("Speichern der Einstellungen", kills);
    std::printf("  davon mitten im Speichern: %d\n", mixed);
    SavedKeys(temp.Path(), SetA);
    EXPECT_EQ(IniTemporaries(temp.Path()), std::vector<std::string>{});
}

// ---- Deleting lines in the log viewer --------------------------------------------------

constexpr int KeptEntries = 8;

std::string EntryLineOf(int count) {
    return HeadOf(count) + TailTextOf(count, 4) + "\r\n";
}

// The counts a log holds, in order; nullopt when it is not a run of whole entries.
std::optional<std::vector<int>> CountsIn(const std::string& bytes) {
    const TLogShape shape = ShapeOf(bytes);
    if (!shape.Ok() || !shape.openHead.empty())
        return std::nullopt;
    std::vector<int> counts;
    for (const TLogLine& line : shape.lines) {
        const std::size_t name = line.text.rfind("Zaehlung ");
        if (name == std::string::npos)
            return std::nullopt;
        const int count = std::atoi(line.text.c_str() + name + 9);
        if (line.text + "\r\n" != EntryLineOf(count))
            return std::nullopt;
        counts.push_back(count);
    }
    return counts;
}

bool IsRun(const std::vector<int>& counts) {
    for (std::size_t i = 1; i < counts.size(); ++i)
        if (counts[i] != counts[i - 1] + 1)
            return false;
    return !counts.empty();
}

TEST(KilledDeletion, LeavesTheOldOrTheNewLogAndAScratchCopyOnlyBesideAWholeOne) {
    TTempFolder temp;
    const fs::path logFile = temp.Path() / "kostolux.LOG";
    std::string initial = HeaderLine;
    for (int count = 0; count < KeptEntries; ++count)
        initial += EntryLineOf(count);
    WriteAll(logFile, initial);
    std::mt19937_64 random = SeededRandom("KilledDeletion");
    const int kills = KillBudget(80);
    int scratchLeft = 0;

    for (int kill = 0; kill < kills; ++kill) {
        // The viewer deletes the oldest entry, then a count appends a new one.
        const auto program = [&] {
            for (;;) {
                TLogLoadResult loaded = LoadLogDocument(logFile);
                if (!loaded.document)
                    ::_exit(2);
                const std::vector<int> counts = *CountsIn(ReadAll(logFile));
                if (static_cast<int>(counts.size()) >= KeptEntries)
                    DeleteMarkedRows(*loaded.document, TRowBlock{1, 1});
                // A whole entry in one write: this test is about the deletion.
                AppendToFile(logFile, EntryLineOf(counts.back() + 1));
            }
        };
        ASSERT_TRUE(RunAndKill(program, Uniform(random, 0, 12000)));

        const std::string log = ReadAll(logFile);
        const std::optional<std::vector<int>> counts = CountsIn(log);
        ASSERT_TRUE(counts && IsRun(*counts)) << "kill " << kill << ":\n" << log;
        ASSERT_GE(static_cast<int>(counts->size()), KeptEntries - 1) << "kill " << kill;
        ASSERT_LE(static_cast<int>(counts->size()), KeptEntries + 1) << "kill " << kill;

        // A scratch copy is the whole log before the deletion: the log beside it is that
        // same file or the whole new one.
        if (const std::optional<std::string> scratch = ReadIfPresent(ScratchCopyPath(logFile))) {
            ++scratchLeft;
            const std::optional<std::vector<int>> old = CountsIn(*scratch);
            ASSERT_TRUE(old && IsRun(*old) && static_cast<int>(old->size()) >= KeptEntries)
                << "kill " << kill << ": scratch copy\n"
                << *scratch;
        }
        for (const std::string& name : FileNames(temp.Path())) {
            ASSERT_TRUE(name == "kostolux.LOG" || name == "kostolux.OLD" ||
                        IsTemporaryOf(name, "kostolux.LOG"))
                << "kill " << kill << ": unexplained " << name;
        }
        // The viewer lists log files only: what a deletion leaves is no log file.
        ASSERT_EQ(FindLogFileBaseNames(temp.Path()), std::vector<std::string>{"kostolux"});
    }
    ReportKills("Löschen im Logbetrachter", kills);
    std::printf("  Sicherungskopie \".OLD\" hinterlassen: %d\n", scratchLeft);

    // The next deletion takes the place of everything a killed one left.
    TLogLoadResult loaded = LoadLogDocument(logFile);
    ASSERT_TRUE(loaded.document);
    EXPECT_EQ(DeleteMarkedRows(*loaded.document, TRowBlock{1, 1}).outcome, TDeleteOutcome::Deleted);
    EXPECT_EQ(FileNames(temp.Path()), std::vector<std::string>{"kostolux.LOG"});
}

} // namespace
} // namespace kostolux::stress

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new kostolux::stress::TKillTallyPrinter);
    return RUN_ALL_TESTS();
}
