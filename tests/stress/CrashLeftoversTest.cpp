// SPDX-License-Identifier: GPL-3.0-or-later
// The files a crash leaves at the moments the kill tests found: a count whose tail was
// written but whose marker was not yet deleted, a crash repair cut short, and the
// temporary files of INI writes that were killed.
#include "EndedProcess.h"
#include "FakeLog.h"
#include "StressSupport.h"
#include "TempFolder.h"
#include "log/ConnectionLog.h"
#include "settings/IniFile.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kostolux::stress {
namespace {

using test::TTempFolder;

const std::string Head = "Mo. 15.11.1999 22:01:13 ";
const std::string Tail = "22:05:43 00:04:30 C M   2   0,24 Provider";
// The marker of the same count, written at its last unit boundary.
const std::string Marker = "22:04:13 00:03:00 C M   2   0,24 Provider";
const std::string Earlier = "Mo. 15.11.1999 20:00:00 20:01:00 00:01:00 C M   1   0,12";
const std::string CrashNotice = "Information: Der Kostolux wurde durch einen\rSystemabsturz "
                                "vorzeitig beendet.\rDer letzte Eintrag in der Logdatei\rstimmt "
                                "deshalb nur annähernd.";

struct TRepairCase {
    const char* label;
    std::string log;
    std::string expected;
    bool notice;
    std::string marker = Marker;
};

void PrintTo(const TRepairCase& c, std::ostream* out) {
    *out << c.label;
}

class CrashRepair : public ::testing::TestWithParam<TRepairCase> {};

TEST_P(CrashRepair, CompletesEachCountOnceAndRemovesTheMarker) {
    const TRepairCase& c = GetParam();
    TTempFolder temp;
    WriteAll(temp.Path() / "kostolux.LOG", c.log);
    WriteAll(temp.Path() / "kostolux.ERR", c.marker + "\r\n");
    test::TLogJournal journal;
    test::TJournalMessages messages(journal);
    test::TJournalSound sound(journal);
    test::TRecordedLogFileMenu menu;
    test::TScriptedNamePrompt prompt;
    TConnectionLog log(temp.Path(), messages, sound, menu, prompt, [] { return false; });
    log.SetLogFileName((temp.Path() / "kostolux.LOG").string());

    log.OpenLogFile();
    EXPECT_EQ(ReadAll(temp.Path() / "kostolux.LOG"), c.expected);
    EXPECT_EQ(FileNames(temp.Path()), std::vector<std::string>{"kostolux.LOG"});
    const std::vector<std::string> shown =
        c.notice ? std::vector<std::string>{"Beep", CrashNotice} : std::vector<std::string>{};
    EXPECT_EQ(journal.events, shown);
    EXPECT_TRUE(log.LogEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    States, CrashRepair,
    ::testing::Values(
        // Killed during the count: the marker completes the open entry.
        TRepairCase{"OpenEntry", HeaderLine + Head, HeaderLine + Head + Marker + "\r\n", true},
        // Killed after the tail went to the log, before the marker went: the stop had put
        // that very tail into the marker first.
        TRepairCase{"TailWrittenMarkerLeft", HeaderLine + Head + Tail + "\r\n",
                    HeaderLine + Head + Tail + "\r\n", false, Tail},
        // Killed while an earlier repair had appended the marker's line but not deleted it.
        TRepairCase{"RepairCutShort", HeaderLine + Head + Marker + "\r\n",
                    HeaderLine + Head + Marker + "\r\n", false},
        TRepairCase{"RepairOfALoneMarkerCutShort", HeaderLine + Earlier + "\r\n" + Marker + "\r\n",
                    HeaderLine + Earlier + "\r\n" + Marker + "\r\n", false},
        // Killed between the marker and the head of a start: a line of its own.
        TRepairCase{"MarkerBeforeTheHead", HeaderLine + Earlier + "\r\n",
                    HeaderLine + Earlier + "\r\n" + Marker + "\r\n", true},
        TRepairCase{"MarkerBeforeTheFirstHead", HeaderLine, HeaderLine + Marker + "\r\n", true}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Temporary files of the INI writer --------------------------------------------------

using test::EndedProcess;

class IniTemporaries : public ::testing::Test {
protected:
    fs::path In(const std::string& name) const { return temp.Path() / name; }
    void Touch(const std::string& name) const { WriteAll(In(name), "[Konfiguration]\r\nZone=Ci"); }
    TTempFolder temp;
};

TEST_F(IniTemporaries, WhatAKilledWriterLeftGoesWithTheNextWrite) {
    WriteAll(In("kostolux.INI"), "[Konfiguration]\r\nZone=City\r\n");
    const std::string dead = std::to_string(EndedProcess());
    Touch(".kostolux.INI." + dead + "-Ab3dEf");
    Touch(".kostolux.INI." + dead + "-x1y2z3");

    TIniFile ini(In("kostolux.INI"));
    EXPECT_EQ(ini.ReadString("Konfiguration", "Zone", ""), "City");
    ASSERT_TRUE(ini.WriteString("Konfiguration", "Zone", "01908"));
    EXPECT_EQ(FileNames(temp.Path()), std::vector<std::string>{"kostolux.INI"});
    EXPECT_EQ(ReadAll(In("kostolux.INI")), "[Konfiguration]\r\nZone=01908\r\n");
}

TEST_F(IniTemporaries, AWriterStillAtWorkAndOtherFilesKeepTheirs) {
    WriteAll(In("kostolux.INI"), "[Konfiguration]\r\nZone=City\r\n");
    const pid_t busy = ::fork();
    if (busy == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::string dead = std::to_string(EndedProcess());
    const std::vector<std::string> kept{
        "." + std::string("kostolux.INI.") + std::to_string(busy) + "-Ab3dEf", // still writing
        ".kostolux.INI.bak",
        ".kostolux.INI." + dead + "-abc", // not a name the writer makes
        ".other.INI." + dead + "-Ab3dEf", // another file's
        "kostolux.INI." + dead + "-Ab3dEf",
    };
    for (const std::string& name : kept)
        Touch(name);

    ASSERT_TRUE(TIniFile(In("kostolux.INI")).WriteString("Konfiguration", "Zone", "01908"));
    std::vector<std::string> expected = kept;
    expected.push_back("kostolux.INI");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FileNames(temp.Path()), expected);
    ::kill(busy, SIGKILL);
    ::waitpid(busy, nullptr, 0);
}

} // namespace
} // namespace kostolux::stress
