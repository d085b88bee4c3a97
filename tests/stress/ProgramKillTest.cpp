// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a simulated line, killed with SIGKILL at many moments: while it starts,
// when a count starts, while a unit boundary rewrites the crash marker, between two unit
// boundaries, and while the end of the program saves the INI file. After every kill the
// files are checked the way the next start finds them, and the crash repair of the program's
// own log writer is run on them. Some restarts are real ones on a virtual screen, the crash
// notice answered with the Return key. And ten copies started at once leave one running.
#include "LogRepair.h"
#include "ProgramRun.h"
#include "StressSupport.h"
#include "VirtualScreen.h"
#include "log/ConnectionLog.h"
#include "settings/IniFile.h"

#include <array>
#include <ctime>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace kostolux::stress {
namespace {

// Upper bound for each single wait on a folder event. A wait that runs out comes back as false, so
// a moment that never arrives turns into a reported problem and not into a hanging lane.
constexpr int EventTimeoutMs = 8000;
// The waits below match folder events against this name. A marker is first written to a temporary
// file and then moved to this name, so "moved in" means a whole marker is in place, while a write
// to the temporary means one is just being made.
constexpr const char* MarkerName = "kostolux.ERR";
constexpr const char* IniName = "kostolux.INI";
// Has to match the message box text character for character, the \r line breaks included, because
// the journal is searched for the whole string. A changed wording would make the notice count 0
// and fail every repair that shows one.
constexpr const char* CrashNotice = "Der Kostolux wurde durch einen\rSystemabsturz vorzeitig "
                                    "beendet.\rDer letzte Eintrag in der Logdatei\rstimmt "
                                    "deshalb nur annähernd.";

// Settings of an earlier version: the save of the program changes some of them ("Ver",
// "Datum", "Verbraucht" after the billing period's roll-over) and adds many keys.
const std::string OldIni = "[Konfiguration]\r\n"
                           "Zone=01908\r\n"
                           "WarnZeit=20\r\n"
                           "Ver=700\r\n"
                           "[CityPlus]\r\n"
                           "Datum=01.01.99\r\n"
                           "Verbraucht=5\r\n";

using TIniKeys = std::map<std::pair<std::string, std::string>, std::string>;

// Flattens the file to one map from (section, key) to value, so that two states of the INI file
// can be compared key by key, whatever order the keys have in the file.
TIniKeys AllKeys(const fs::path& file) {
    TIniKeys keys;
    const TIniFile ini(file);
    for (const std::string& section : ini.ReadSections())
        for (const auto& [key, value] : ini.ReadSectionValues(section))
            keys[{section, key}] = value;
    return keys;
}

// The phases in which a run is killed. PlanKills gives each its delay range, KillAt waits for the
// folder event that announces it, and CheckAfterKill treats IniSave apart, as the one phase in
// which the INI file may change.
enum class TMoment { StartUp, CountStart, UnitBoundary, BetweenBoundaries, IniSave };

const char* MomentName(TMoment moment) {
    switch (moment) {
    case TMoment::StartUp:
        return "beim Programmstart";
    case TMoment::CountStart:
        return "beim Start einer Zählung";
    case TMoment::UnitBoundary:
        return "beim Schreiben der Absturzmarke an einer Einheitengrenze";
    case TMoment::BetweenBoundaries:
        return "zwischen zwei Einheitengrenzen";
    case TMoment::IniSave:
        return "beim Speichern der INI-Datei";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can still warn when a new moment has no name here.
    return "";
}

// One planned kill. IniSave leaves delayUs at 0 and uses terminateMs; the other moments do the
// reverse. The delay behind the start of a save is drawn later, in KillAt, because it depends on
// the save time that the reference run measures.
struct TKillPoint {
    TMoment moment = TMoment::StartUp;
    int delayUs = 0;     // behind the moment's event
    int terminateMs = 0; // IniSave: SIGTERM this long after the count started
};

// Deals the moments out in turn, so that each gets its share whatever the random numbers are. With
// count 48 the first three of the array come up 10 times and the last two 9 times.
std::vector<TKillPoint> PlanKills(int count, std::mt19937_64& random) {
    constexpr std::array moments{TMoment::CountStart, TMoment::UnitBoundary,
                                 TMoment::BetweenBoundaries, TMoment::IniSave, TMoment::StartUp};
    std::vector<TKillPoint> plan;
    for (int i = 0; i < count; ++i) {
        TKillPoint point;
        point.moment = moments[static_cast<std::size_t>(i) % moments.size()];
        switch (point.moment) {
        case TMoment::StartUp:
            point.delayUs = Uniform(random, 0, 2500000);
            break;
        case TMoment::CountStart:
            // The first marker and the head: a few synced writes.
            point.delayUs = Uniform(random, 0, 4000);
            break;
        case TMoment::UnitBoundary:
            point.delayUs = Uniform(random, 0, 1500);
            break;
        case TMoment::BetweenBoundaries:
            // Counted from the first marker of the count. The lower limit of 50 ms keeps the kill
            // clear of the writes at the count's start, which CountStart covers.
            point.delayUs = Uniform(random, 50000, 3950000);
            break;
        case TMoment::IniSave:
            point.terminateMs = Uniform(random, 0, 1500);
            break;
        }
        plan.push_back(point);
    }
    // What one kill leaves in a folder is the starting state of the next run there, so a shuffled
    // order brings varied sequences of moments into each lane.
    std::shuffle(plan.begin(), plan.end(), random);
    return plan;
}

// One program folder and the kills done in it, one after the other.
class TLane final {
public:
    TLane(const fs::path& root, int index)
        : index_(index), folder_(root / ("lane" + std::to_string(index))), watch_(folder_.Prog()) {}

    // Body of a lane's thread. The reference run has to come first: it supplies oldIni_, newIni_,
    // entries_ and saveUs, which all later checks compare against, so without it neither the kills
    // nor the final run take place. Failures are collected in problems, and the test reports them
    // after the join.
    void Run(const std::vector<TKillPoint>& plan, std::mt19937_64 random) {
        random_ = random;
        const auto started = TClock::now();
        if (!watch_.Ok()) {
            Problem("no inotify");
        } else if (Reference()) {
            for (const TKillPoint& point : plan) {
                KillAt(point);
                ++kill_;
            }
            Final();
        }
        totalMs = MsSince(started);
    }

    // Results for the test. The lane's thread writes them without a lock, so they may be read only
    // after that thread has been joined.
    std::vector<std::string> problems;
    std::map<std::string, int> outcomes;
    int killed = 0;
    // Runs in which Kill() found nothing left to kill, for example because a save and the exit
    // behind it were quicker than the drawn delay. Their files are checked all the same.
    int alreadyEnded = 0;
    // Time from the first INI temporary to the end of the process in the reference run, so it
    // includes what the program does after the save. It is the upper limit for the delay of
    // IniSave kills.
    int saveUs = 0;
    int startToCountMs = 0;
    int totalMs = 0;

private:
    // Records a failure and lets the lane go on, so one run can report several. The prefix gives
    // the lane, the kill and the moment; the number is 0 in the reference run and equals the
    // length of the plan in the final run.
    void Problem(const std::string& text) {
        std::ostringstream s;
        s << "Bahn " << index_ << ", Abbruch " << kill_ << " (" << moment_ << "): " << text;
        problems.push_back(s.str());
    }

    // An orderly run: the settings it saves are "the new settings", and it shows how long a
    // save takes.
    bool Reference() {
        moment_ = "Referenzlauf";
        TProgramFolder::WriteText(folder_.Ini(), OldIni);
        // Throws away the events that writing the INI file has just caused, so that the waits
        // below see only what the program does.
        watch_.Drain();
        TProgramProcess program(folder_);
        if (!watch_.WaitForMovedIn(MarkerName, EventTimeoutMs)) {
            Problem("no count started");
            return false;
        }
        startToCountMs = MsSince(program.Started());
        // A unit boundary, then the end.
        watch_.WaitForMovedIn(MarkerName, EventTimeoutMs);
        // The save belongs to the orderly end, so SIGTERM sets it off. The first INI temporary
        // created after it marks the beginning of the save, and the clock starts there.
        program.Terminate();
        watch_.WaitFor(
            [](std::uint32_t mask, const std::string& name) {
                return (mask & IN_CREATE) != 0 && IsIniTemporary(name, IniName);
            },
            EventTimeoutMs);
        const auto saveStarted = TClock::now();
        const std::optional<int> status = program.Wait(10000);
        saveUs = static_cast<int>(
            std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - saveStarted)
                .count());
        if (!EndedNormally(status)) {
            Problem("SIGTERM did not end the program normally");
            return false;
        }
        newIni_ = AllKeys(folder_.Ini());
        // The program has already overwritten its INI file, so the old settings are written once
        // more to a file of their own and read through the same AllKeys as the new ones. It lies
        // outside the program folder, where the checks would call it an unexplained file.
        const fs::path old = folder_.Root() / "old.INI";
        TProgramFolder::WriteText(old, OldIni);
        oldIni_ = AllKeys(old);
        const TLogShape shape = ShapeOf(ReadAll(folder_.Log()));
        if (!shape.Ok() || shape.lines.size() != 1 || !shape.openHead.empty())
            Problem("reference run left no single complete entry");
        // Takes the number actually found, even if it was not 1, so that later checks measure only
        // what their own run added.
        entries_ = shape.lines.size();
        return true;
    }

    // Takes a picture of the folder, starts the program, waits for the event of the chosen moment,
    // kills and checks. If the event does not come, that is recorded, but the kill and the checks
    // still follow, so the next run starts from a repaired folder.
    void KillAt(const TKillPoint& point) {
        moment_ = MomentName(point.moment);
        // Earlier runs may have left the new settings in place. Saving those again would change
        // next to nothing, and a mixture of old and new values could not be told from a finished
        // save.
        if (point.moment == TMoment::IniSave)
            TProgramFolder::WriteText(folder_.Ini(), OldIni);
        const std::string iniBefore = ReadAll(folder_.Ini());
        std::set<std::string> leftBefore;
        for (const std::string& name : FileNames(folder_.Prog()))
            leftBefore.insert(name);
        const std::string logBefore = ReadAll(folder_.Log());
        // Must come before the start: marker events left from the previous run or its repair would
        // otherwise satisfy the waits at once, and the kill would miss its moment.
        watch_.Drain();

        TProgramProcess program(folder_);
        bool reached = true;
        switch (point.moment) {
        case TMoment::StartUp:
            // Measured from the recorded start and not from here, so time already spent since the
            // start counts towards the delay.
            std::this_thread::sleep_until(program.Started() +
                                          std::chrono::microseconds(point.delayUs));
            break;
        case TMoment::CountStart:
            reached = watch_.WaitForWriteToTemporaryOf(MarkerName, EventTimeoutMs);
            PauseUs(point.delayUs);
            break;
        case TMoment::UnitBoundary:
            // The first marker moved in belongs to the start of the count. The next write to a
            // marker temporary is therefore the one at a unit boundary, and the delay runs from
            // that write.
            reached = watch_.WaitForMovedIn(MarkerName, EventTimeoutMs) &&
                      watch_.WaitForWriteToTemporaryOf(MarkerName, EventTimeoutMs);
            PauseUs(point.delayUs);
            break;
        case TMoment::BetweenBoundaries:
            reached = watch_.WaitForMovedIn(MarkerName, EventTimeoutMs);
            PauseUs(point.delayUs);
            break;
        case TMoment::IniSave:
            reached = watch_.WaitForMovedIn(MarkerName, EventTimeoutMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(point.terminateMs));
            // SIGTERM is sent even when no count has begun; only the wait for the save is skipped
            // then, as reached is already false.
            program.Terminate();
            reached =
                reached && watch_.WaitFor(
                               [](std::uint32_t mask, const std::string& name) {
                                   return (mask & IN_CREATE) != 0 && IsIniTemporary(name, IniName);
                               },
                               EventTimeoutMs);
            // Spreads the kill over the whole save. The range is at least 2000 us: a measured 900
            // us still gives 0 to 2000, while 30000 us gives 0 to 30000.
            PauseUs(Uniform(random_, 0, std::max(2000, saveUs)));
            break;
        }
        if (!reached)
            Problem("the moment did not come");
        // Read while the program may still be writing. It can append more before the kill, so the
        // check asks only that the final log begins with this text, not that it equals it.
        const std::string logAtKill = ReadAll(folder_.Log());
        if (program.Kill())
            ++killed;
        else
            ++alreadyEnded;

        CheckAfterKill(point, iniBefore, logBefore, logAtKill, leftBefore);
    }

    // Works in two halves: first the files as the kill left them, then the same files after the
    // repair. The log, the marker and the INI file must be read before TRepair is built, because
    // the repair completes the log and removes the marker.
    void CheckAfterKill(const TKillPoint& point, const std::string& iniBefore,
                        const std::string& logBefore, const std::string& logAtKill,
                        const std::set<std::string>& leftBefore) {
        // The rfind calls with position 0 below are prefix tests: the log may have grown, but
        // nothing that stood in it may have changed.
        const std::string logAfter = ReadAll(folder_.Log());
        // Every complete entry it held before, and all else it had written.
        if (logAfter.rfind(logAtKill, 0) != 0 || logAfter.rfind(logBefore, 0) != 0)
            Problem("the log lost what it held:\n" + logAtKill + "\n---\n" + logAfter);
        const TLogShape shape = ShapeOf(logAfter);
        if (!shape.Ok())
            Problem("log broken: " + ::testing::PrintToString(shape.problems));
        // An open head needs the marker, since only the marker can complete it. A marker without
        // an open head is allowed: the kill may fall before the head is written, or after the tail
        // but before the marker is removed.
        const std::optional<std::string> marker = ReadIfPresent(folder_.Marker());
        if (!shape.openHead.empty() && !marker)
            Problem("an open entry without a crash marker");

        // What is allowed beside the program's files: the temporary files of writes that
        // were cut short. The next write of the same file replaces them or clears them away,
        // as the last run shows.
        for (const std::string& name : FileNames(folder_.Prog())) {
            const bool own = name == "kostolux" || name == IniName || name == "kostolux.LOG" ||
                             name == MarkerName || test::IsProgramModule(name);
            // An INI file's temporary only from a save of this run or left by an earlier one.
            const bool cutShort =
                IsTemporaryOf(name, MarkerName) || IsTemporaryOf(name, "kostolux.LOG") ||
                (IsIniTemporary(name, IniName) &&
                 (point.moment == TMoment::IniSave || leftBefore.count(name) > 0));
            if (!own && !cutShort)
                Problem("unexplained file " + name);
        }

        // The INI file is readable and holds the old or the new settings, key by key; only a
        // save writes it.
        if (point.moment != TMoment::IniSave) {
            if (ReadAll(folder_.Ini()) != iniBefore)
                Problem("the INI file changed without a save");
        } else {
            const TIniKeys now = AllKeys(folder_.Ini());
            for (const auto& [key, value] : now) {
                // Keys that only a save adds are missing in oldIni_, so for them just the saved
                // value counts. "Ver", in contrast, may still be 700 or already hold the value of
                // the reference run.
                const auto old = oldIni_.find(key);
                const bool isOld = old != oldIni_.end() && old->second == value;
                const bool isNew = IsSavedValue(key, value);
                if (!isOld && !isNew)
                    Problem("INI [" + key.first + "] " + key.second + "=" + value +
                            " is neither old nor new");
            }
            // The loop above looks only at keys that are present, so a truncated file could pass
            // it. This one finds the old keys that have gone.
            for (const auto& [key, value] : oldIni_)
                if (now.find(key) == now.end())
                    Problem("INI lost [" + key.first + "] " + key.second);
            if (TIniFile(folder_.Ini()).ReadString("Konfiguration", "Zone", "") != "01908")
                Problem("INI unreadable");
        }

        // The next start: the program's own repair.
        TRepair repair(folder_.Prog());
        const std::string repaired = ReadAll(folder_.Log());
        const TLogShape after = ShapeOf(repaired);
        const int notices = repair.journal.Count(std::string("Information: ") + CrashNotice);
        // Message boxes and sounds go into the same journal, and each notice accounts for two
        // events. Without a notice the journal must be empty, with one it must hold exactly 2;
        // anything beyond that is an error message or an unexpected box.
        if (repair.journal.events.size() != static_cast<std::size_t>(notices) * 2)
            Problem("repair reported " + ::testing::PrintToString(repair.journal.events));
        if (!after.Ok() || !after.openHead.empty())
            Problem("repaired log not complete: " + ::testing::PrintToString(after.problems));
        if (fs::exists(folder_.Marker()))
            Problem("crash marker still there after the repair");
        if (!DuplicatedCounts(after).empty())
            Problem("a count appears twice: " + ::testing::PrintToString(DuplicatedCounts(after)));
        // The marker holds the rest of the entry as one line. A log ending in the head H with the
        // marker "T\r\n" must become a log ending in "HT\r\n", with no other byte changed.
        if (!shape.openHead.empty() && marker) {
            const std::string line = marker->substr(0, marker->find_first_of("\r\n"));
            if (repaired != logAfter + line + "\r\n")
                Problem("the open entry was not completed by the marker's line");
            if (notices != 1)
                Problem("no crash notice");
        }
        // Every count the run began is there once: completed by its tail, or by the repair.
        const bool began = marker.has_value() || logAfter != logBefore;
        if (after.lines.size() != entries_ + (began ? 1 : 0))
            Problem("expected " + std::to_string(entries_ + (began ? 1 : 0)) + " entries, found " +
                    std::to_string(after.lines.size()));
        // Goes on from the number found, so one wrong count is reported once and not again after
        // each later kill.
        entries_ = after.lines.size();

        // The order of the cases matters, as each relies on those before it: once an open head is
        // ruled out, a marker beside an unchanged log means no head was written, and a marker
        // beside a grown log means the tail was already there.
        ++outcomes[!began                    ? "keine Zählung begonnen"
                   : !shape.openHead.empty() ? "offener Eintrag, durch die Marke vervollständigt"
                   : marker && logAfter == logBefore ? "Marke ohne Kopf, als eigene Zeile angefügt"
                   : marker                          ? "Eintrag schon vollständig, Marke übrig"
                                                     : "Eintrag vollständig"];
    }

    // An orderly run at the end: everything cut short before is cleared away.
    void Final() {
        moment_ = "Schlusslauf";
        watch_.Drain();
        TProgramProcess program(folder_);
        // The first marker is the start of the count, the second a unit boundary, so the run gets
        // past the point where leftovers of a killed marker write are replaced.
        if (!watch_.WaitForMovedIn(MarkerName, EventTimeoutMs) ||
            !watch_.WaitForMovedIn(MarkerName, EventTimeoutMs))
            Problem("no count with a unit boundary");
        program.Terminate();
        if (!EndedNormally(program.Wait(10000)))
            Problem("SIGTERM did not end the program normally");
        const TLogShape shape = ShapeOf(ReadAll(folder_.Log()));
        if (!shape.Ok() || !shape.openHead.empty())
            Problem("final log not complete: " + ::testing::PrintToString(shape.problems));
        if (shape.lines.size() != entries_ + 1)
            Problem("final log holds " + std::to_string(shape.lines.size()) + " entries, not " +
                    std::to_string(entries_ + 1));
        if (!DuplicatedCounts(shape).empty())
            Problem("a count appears twice: " + ::testing::PrintToString(DuplicatedCounts(shape)));
        // Compared as a list, so the names must stand in the order FileNames returns them. Neither
        // a marker nor any temporary is accepted here, unlike after a kill.
        const std::vector<std::string> expected{"kostolux", IniName, "kostolux.LOG"};
        std::vector<std::string> names = FileNames(folder_.Prog());
        std::erase_if(names, test::IsProgramModule);
        if (names != expected)
            Problem("left behind: " + ::testing::PrintToString(names));
        const TIniKeys saved = AllKeys(folder_.Ini());
        // An equal number of keys, together with the loop below that finds each of them in
        // newIni_, means that the two sets of keys are the same.
        if (saved.size() != newIni_.size())
            Problem("the last save did not write all settings");
        for (const auto& [key, value] : saved)
            if (!IsSavedValue(key, value))
                Problem("the last save wrote [" + key.first + "] " + key.second + "=" + value);
    }

    // What a save writes: the reference run's values; "Datum" is the day of the start, which
    // may have moved on since.
    bool IsSavedValue(const std::pair<std::string, std::string>& key,
                      const std::string& value) const {
        const auto saved = newIni_.find(key);
        if (saved == newIni_.end())
            return false;
        // If the reference run saved its day shortly before midnight, a later run writes the next
        // day's date. Both are accepted, but no other day.
        if (key.first == "CityPlus" && key.second == "Datum")
            return value == saved->second || value == Today();
        return value == saved->second;
    }

    // Uses the form the INI file has, day, month and two-digit year as in "01.01.99": 8
    // characters, which fit the buffer. The lanes call this from several threads, hence
    // localtime_r, which fills a local structure and not a shared one.
    static std::string Today() {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        char text[16];
        std::strftime(text, sizeof text, "%d.%m.%y", &local);
        return text;
    }

    int index_;
    // Must stay declared before watch_: members are initialised in this order, and the watch is
    // set up on the folder's path.
    TProgramFolder folder_;
    TFolderWatch watch_;
    std::mt19937_64 random_;
    TIniKeys oldIni_;
    TIniKeys newIni_;
    // Complete entries in the log after the last run and its repair. Each run may add one at most,
    // and the checks compare against this number.
    std::size_t entries_ = 0;
    int kill_ = 0;
    std::string moment_;
};

// Deals the plan out to lanes with a folder and a thread each, then gathers their results. The
// scratch folder is declared before the lanes, so it outlives them.
TEST(KilledProgram, KeepsItsLogAndItsSettingsWhateverMomentItDies) {
    const int kills = KillBudget(48);
    std::mt19937_64 random = SeededRandom("KilledProgram");
    const std::vector<TKillPoint> plan = PlanKills(kills, random);
    // Never more lanes than kills, so that a small budget leaves no lane without work. 48 kills on
    // 8 lanes make 6 for each.
    const int laneCount = std::min(kills, 8);
    std::vector<std::vector<TKillPoint>> lanePlans(static_cast<std::size_t>(laneCount));
    for (std::size_t i = 0; i < plan.size(); ++i)
        lanePlans[i % lanePlans.size()].push_back(plan[i]);

    TScratchFolder root("kill");
    ASSERT_FALSE(root.Path().empty());
    std::vector<std::unique_ptr<TLane>> lanes;
    for (int i = 0; i < laneCount; ++i)
        lanes.push_back(std::make_unique<TLane>(root.Path(), i));
    // Each lane's program is idle most of the time: the lanes run side by side.
    std::vector<std::thread> threads;
    for (int i = 0; i < laneCount; ++i)
        threads.emplace_back([&, i] {
            lanes[i]->Run(lanePlans[i], std::mt19937_64(random() + static_cast<unsigned>(i)));
        });
    // The lanes' results are plain fields, so all threads have to be finished before the loop
    // below reads them.
    for (std::thread& t : threads)
        t.join();

    std::map<std::string, int> outcomes;
    int killed = 0;
    int ended = 0;
    for (const auto& lane : lanes) {
        for (const std::string& problem : lane->problems)
            ADD_FAILURE() << problem;
        for (const auto& [outcome, n] : lane->outcomes)
            outcomes[outcome] += n;
        killed += lane->killed;
        ended += lane->alreadyEnded;
    }
    ReportKills("echtes Programm", kills);
    std::printf("  getroffen: %d, schon beendet: %d, Speichern dauert %d us, Start bis zur "
                "Zählung %d ms, Bahn 0 insgesamt %d ms\n",
                killed, ended, lanes.front()->saveUs, lanes.front()->startToCountMs,
                lanes.front()->totalMs);
    for (const auto& [outcome, n] : outcomes)
        std::printf("  %s: %d\n", outcome.c_str(), n);
    std::map<std::string, int> moments;
    for (const TKillPoint& point : plan)
        ++moments[MomentName(point.moment)];
    for (const auto& [moment, n] : moments)
        std::printf("  %s: %d\n", moment.c_str(), n);
    // Guards against a test that passes without testing anything, for instance when the program
    // ends by itself before each kill. With 48 kills at least 25 must have hit a running program.
    EXPECT_GT(killed, kills / 2) << "most kill points must find the program running";
}

// ---- Real restarts on a virtual screen -------------------------------------------------

std::string RunCommand(const std::string& command) {
    // Returns what the command prints on its standard output. A pipe that cannot be opened gives
    // an empty string and the exit status is dropped, so callers can judge by the text alone.
    std::string output;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        ::pclose(pipe);
    }
    return output;
}

bool HasXdotool() {
    // The shell's "command -v" prints the path or name of a command it finds and nothing
    // otherwise, so the word in the output is the answer.
    return RunCommand("command -v xdotool").find("xdotool") != std::string::npos;
}

// The visible windows titled exactly "Kostolux Pro" (the message boxes' title).
std::vector<std::string> MessageBoxes(const std::string& display) {
    // The name is a regular expression, and its anchors keep out windows whose title merely
    // contains the words. One window id is printed per line; no match gives an empty list, which
    // the caller uses for polling.
    std::istringstream ids(RunCommand("DISPLAY=" + display +
                                      " xdotool search --onlyvisible --name '^Kostolux Pro$' "
                                      "2>/dev/null"));
    std::vector<std::string> found;
    for (std::string id; ids >> id;)
        found.push_back(id);
    return found;
}

TEST(KilledProgram, RestartedOnAScreenItCompletesTheEntryOnceTheNoticeIsConfirmed) {
    if (!test::TVirtualScreen::Installed() || !HasXdotool())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    const test::TVirtualScreen screen("320x240x24");
    ASSERT_EQ(screen.Problem(), "");
    TScratchFolder root("restart");
    TProgramFolder folder(root.Path() / "lane");
    TFolderWatch watch(folder.Prog());
    TProgramFolder::WriteText(folder.Ini(), "[Konfiguration]\r\nZone=01908\r\n");
    std::mt19937_64 random = SeededRandom("RealRestart");
    const int restarts = 3;

    for (int restart = 0; restart < restarts; ++restart) {
        watch.Drain();
        {
            // The inner block destroys the killed process object before the same folder is used
            // for the restart.
            TProgramProcess killedCopy(folder);
            ASSERT_TRUE(watch.WaitForMovedIn(MarkerName, EventTimeoutMs));
            // The head is written after the marker, so the wait of at least 100 ms gives it time
            // to reach the log. The check for an open head below depends on that.
            std::this_thread::sleep_for(std::chrono::milliseconds(Uniform(random, 100, 2500)));
            ASSERT_TRUE(killedCopy.Kill());
        }
        const std::string logAfter = ReadAll(folder.Log());
        const std::optional<std::string> marker = ReadIfPresent(folder.Marker());
        ASSERT_TRUE(marker);
        ASSERT_FALSE(ShapeOf(logAfter).openHead.empty());
        const std::string line = marker->substr(0, marker->find_first_of("\r\n"));

        watch.Drain();
        TProgramProcess::TOptions onScreen;
        onScreen.display = screen.DisplayName();
        TProgramProcess program(folder, onScreen);
        std::vector<std::string> boxes;
        const auto waitStart = TClock::now();
        // Polls every 100 ms and gives up after 15 seconds. The list is then still empty, and the
        // size check that follows reports it.
        while ((boxes = MessageBoxes(screen.DisplayName())).empty() && MsSince(waitStart) < 15000)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(boxes.size(), 1u) << "the crash notice did not show";
        // The notice comes first; the entry is completed once it is confirmed.
        EXPECT_EQ(ReadAll(folder.Log()), logAfter);
        // With the marker still there while the box is open, a crash at this point would leave the
        // next start everything it needs for the repair.
        EXPECT_TRUE(fs::exists(folder.Marker()));
        // The key goes to the window that has the focus, so the box is focused first, and --sync
        // waits until that has happened.
        RunCommand("DISPLAY=" + screen.DisplayName() + " xdotool windowfocus --sync " +
                   boxes.front() + " key Return");
        // The marker's disappearance is the sign that the repair is through; the log is read only
        // after it.
        ASSERT_TRUE(watch.WaitForDeleted(MarkerName, 5000)) << "the repair did not run";
        // Compares just the beginning of the log, because the program may already have written the
        // head of its next count. The 2 stands for the \r\n behind the completed line.
        EXPECT_EQ(ReadAll(folder.Log()).substr(0, logAfter.size() + line.size() + 2),
                  logAfter + line + "\r\n");
        // It goes on with a new count of the line that is still up, and ends it in order.
        ASSERT_TRUE(watch.WaitForMovedIn(MarkerName, EventTimeoutMs));
        program.Terminate();
        EXPECT_TRUE(EndedNormally(program.Wait(10000)));
    }
    ReportKills("Neustart mit Hinweisfenster", restarts);
    const TLogShape shape = ShapeOf(ReadAll(folder.Log()));
    EXPECT_TRUE(shape.Ok()) << ::testing::PrintToString(shape.problems);
    EXPECT_TRUE(shape.openHead.empty());
    // Each pass leaves two entries, the one completed by the repair and the one ended in order
    // after it: 3 restarts make 6.
    EXPECT_EQ(shape.lines.size(), static_cast<std::size_t>(2 * restarts));
    EXPECT_TRUE(DuplicatedCounts(shape).empty());
    EXPECT_FALSE(fs::exists(folder.Marker()));
}

// ---- Single instance -------------------------------------------------------------------

TEST(SingleInstance, TenCopiesStartedAtTheSameMomentLeaveOneRunning) {
    TScratchFolder root("single");
    TProgramFolder folder(root.Path() / "lane");
    TProgramFolder::WriteText(folder.Ini(), "[Konfiguration]\r\nZone=01908\r\n");
    // Without a connection no count starts, so the log must still be without entries at the end,
    // however many copies were started.
    folder.SetConnected(false);
    // The second round shows that the copy ended in the first leaves nothing behind that keeps a
    // new one from starting.
    for (int round = 0; round < 2; ++round) {
        int gate[2];
        // Reading from a pipe blocks until data comes or the last write end is closed. Nothing is
        // written here, so closing the write end below is the starting signal. O_CLOEXEC closes
        // both ends in a program started by exec, which would otherwise hold the gate open.
        ASSERT_EQ(::pipe2(gate, O_CLOEXEC), 0);
        TProgramProcess::TOptions gated;
        gated.gateRead = gate[0];
        gated.gateWrite = gate[1];
        std::vector<std::unique_ptr<TProgramProcess>> copies;
        for (int i = 0; i < 10; ++i)
            copies.push_back(std::make_unique<TProgramProcess>(folder, gated));
        ::close(gate[0]);
        // All ten leave the gate together.
        ::close(gate[1]);
        // Time for the surplus copies to notice the first one and exit. Any that still runs after
        // it counts as a second instance.
        std::this_thread::sleep_for(std::chrono::seconds(3));

        std::vector<TProgramProcess*> running;
        for (const auto& copy : copies) {
            if (copy->Running())
                running.push_back(copy.get());
            else
                EXPECT_TRUE(EndedNormally(copy->Wait(0))) << "a second copy ends without error";
        }
        ASSERT_EQ(running.size(), 1u) << "round " << round;
        // The survivor has to be gone before the next round, or all ten new copies would find an
        // instance already running.
        running.front()->Terminate();
        EXPECT_TRUE(EndedNormally(running.front()->Wait(10000)));
    }
    const TLogShape shape = ShapeOf(ReadAll(folder.Log()));
    EXPECT_TRUE(shape.Ok() && shape.lines.empty() && shape.openHead.empty());
}

} // namespace
} // namespace kostolux::stress

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new kostolux::stress::TKillTallyPrinter);
    // The tally printer has to be registered before this call to take part in the run. GoogleTest
    // owns the environment object and deletes it, so nothing here may do so.
    return RUN_ALL_TESTS();
}
