// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a simulated line whose entry names a rule set that cannot be read (a
// missing file, a file with an error), killed at random moments of its counts while the box
// about the rule set is open. After every kill the program's own repair runs as the next
// start would: no entry is lost, none is there twice, every line can be read.
#include "LogRepair.h"
#include "ProgramRun.h"
#include "StressSupport.h"
#include "log/ConnectionLog.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <thread>

namespace kostolux::stress {
namespace {

constexpr int EventTimeoutMs = 8000;
constexpr const char* MarkerName = "kostolux.ERR";

// One program folder; its entry's rule set is missing or broken.
class TLane final {
public:
    TLane(const fs::path& root, int index, bool broken)
        : index_(index), folder_(root / ("lane" + std::to_string(index))), watch_(folder_.Prog()) {
        const std::string file = broken ? "kaputt.rst" : "gibtsnicht.rst";
        if (broken) {
            fs::create_directories(folder_.Prog() / "Regelsätze");
            TProgramFolder::WriteText(folder_.Prog() / "Regelsätze" / file,
                                      "name=Kaputt\ndefault=(\n");
        }
        TProgramFolder::WriteText(folder_.Ini(),
                                  "\xEF\xBB\xBF[Demo]\r\nRegelsatz=" + file + "\r\n");
    }

    void Run(int kills, std::mt19937_64 random) {
        if (!watch_.Ok()) {
            Problem("no inotify");
            return;
        }
        for (kill_ = 0; kill_ < kills; ++kill_)
            KillOnce(random);
    }

    std::vector<std::string> problems;
    std::map<std::string, int> outcomes;
    int killed = 0;

private:
    void Problem(const std::string& text) {
        std::ostringstream s;
        s << "Bahn " << index_ << ", Abbruch " << kill_ << ": " << text;
        problems.push_back(s.str());
    }

    void KillOnce(std::mt19937_64& random) {
        const std::string logBefore = ReadAll(folder_.Log());
        watch_.Drain();
        TProgramProcess program(folder_);
        // The count has started (its marker is there) and the rule set's box is open or about
        // to open; somewhere in the count's first seconds it ends.
        if (!watch_.WaitForMovedIn(MarkerName, EventTimeoutMs)) {
            Problem("no count started: the box held its start");
            program.Kill();
            return;
        }
        PauseUs(Uniform(random, 0, 3000000));
        const bool terminate = Uniform(random, 0, 3) == 0;
        if (terminate) {
            program.Terminate();
            if (!EndedNormally(program.Wait(10000)))
                Problem("SIGTERM did not end the program normally");
        } else if (program.Kill()) {
            ++killed;
        }
        Check(logBefore, terminate);
    }

    void Check(const std::string& logBefore, bool terminated) {
        const std::string logAfter = ReadAll(folder_.Log());
        if (logAfter.rfind(logBefore, 0) != 0)
            Problem("the log lost what it held");
        const TLogShape shape = ShapeOf(logAfter);
        if (!shape.Ok())
            Problem("log broken: " + ::testing::PrintToString(shape.problems));
        const std::optional<std::string> marker = ReadIfPresent(folder_.Marker());
        if (!shape.openHead.empty() && !marker)
            Problem("an open head, no marker");
        // A kill between the start's marker and its head leaves the marker beside a complete
        // log, by design: the repair makes its tail a line of its own (checked below).
        if (marker && shape.openHead.empty() && terminated)
            Problem("a crash marker beside a complete log");
        if (terminated && (marker || !shape.openHead.empty()))
            Problem("SIGTERM left the entry open");

        TRepair repair(folder_.Prog());
        const TLogShape after = ShapeOf(ReadAll(folder_.Log()));
        if (!after.Ok() || !after.openHead.empty())
            Problem("repaired log not complete: " + ::testing::PrintToString(after.problems));
        if (fs::exists(folder_.Marker()))
            Problem("crash marker still there after the repair");
        if (!DuplicatedCounts(after).empty())
            Problem("a count appears twice: " + ::testing::PrintToString(DuplicatedCounts(after)));
        if (after.lines.size() != entries_ + 1)
            Problem("expected " + std::to_string(entries_ + 1) + " entries, found " +
                    std::to_string(after.lines.size()));
        entries_ = after.lines.size();
        ++outcomes[terminated ? "mit SIGTERM beendet, Eintrag vollständig"
                              : "mit SIGKILL beendet, durch die Marke vervollständigt"];
    }

    int index_;
    TProgramFolder folder_;
    TFolderWatch watch_;
    std::size_t entries_ = 0;
    int kill_ = 0;
};

TEST(KilledUnderTheRuleSetBox, NoEntryIsLostDoubledOrUnreadable) {
    const int kills = KillBudget(104);
    constexpr int LaneCount = 8;
    std::mt19937_64 random = SeededRandom("KilledUnderTheRuleSetBox");
    TScratchFolder root("ruleset");
    ASSERT_FALSE(root.Path().empty());
    std::vector<std::unique_ptr<TLane>> lanes;
    for (int i = 0; i < LaneCount; ++i)
        lanes.push_back(std::make_unique<TLane>(root.Path(), i, i % 2 == 1));
    std::vector<std::thread> threads;
    for (int i = 0; i < LaneCount; ++i) {
        const int share = kills / LaneCount + (i < kills % LaneCount ? 1 : 0);
        threads.emplace_back([&, i, share] {
            lanes[i]->Run(share, std::mt19937_64(random() + static_cast<unsigned>(i)));
        });
    }
    for (std::thread& t : threads)
        t.join();
    std::map<std::string, int> outcomes;
    int killed = 0;
    for (const auto& lane : lanes) {
        for (const std::string& problem : lane->problems)
            ADD_FAILURE() << problem;
        for (const auto& [outcome, n] : lane->outcomes)
            outcomes[outcome] += n;
        killed += lane->killed;
    }
    ReportKills("Regelsatz unlesbar", kills);
    for (const auto& [outcome, n] : outcomes)
        std::printf("  %s: %d\n", outcome.c_str(), n);
    EXPECT_GT(killed, kills / 2) << "most kills must find the program running";
}

} // namespace
} // namespace kostolux::stress

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new kostolux::stress::TKillTallyPrinter);
    return RUN_ALL_TESTS();
}
