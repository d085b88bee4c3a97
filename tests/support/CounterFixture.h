// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A counter wired to in-memory fakes that record what it does.

#include "FakeSound.h"
#include "core/ChargeCounter.h"
#include "core/MemoryPorts.h"
#include "log/LogEntry.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kostolux::test {

// Runs a charge counter entirely in memory, so that a test decides the time, the state of the line
// and the rules, and can read back everything the counter did. TCounterRig holds one object for
// each port and passes them to the counter. A test sets their public fields, moves time on with
// Tick and then looks at the recorded text and call tallies. TFixedRuleSetChoice stands apart: the
// rig does not pass it on.
class TFakeWindow final : public IMainWindow {
public:
    bool IsMinimised() const override { return minimised; }
    void RestoreFromMinimised() override { minimised = false; }
    bool WindowHidden() const override { return hidden; }
    void ToggleHidden() override { hidden = !hidden; }
    void ShowInTitleBar(const std::string& text) override { titleBar = text; }
    void RestoreTitleBar() override {
        titleBar.clear();
        ++restores;
    }
    void CloseMainWindow() override { ++closes; }
    bool minimised = false;
    bool hidden = false;
    std::string titleBar;
    int restores = 0;
    int closes = 0;
};

class TScriptedLine final : public IConnectionPoller {
public:
    TPollResult PollConnections(const TCountState&) override {
        ++polls;
        // The hook runs after the poll is counted and before `up` is read, so a hook that changes
        // `up` already decides the answer to this same poll.
        if (onPoll)
            onPoll();
        return {.connected = up, .dialledEntry = std::nullopt};
    }
    bool up = true;
    int polls = 0;
    std::function<void()> onPoll;
};

// Keeps the log as the file would read: header, complete lines, an open head.
class TRecordingLog final : public IConnectionLog {
public:
    bool LogEnabled() const override { return enabled; }
    std::string LogFileName() const override { return fileName; }
    void SetLogFileName(const std::string& path) override { fileName = path; }
    std::string LogFilePathFor(const std::string& baseName) const override {
        return "/prog/" + baseName + ".LOG";
    }
    void OpenLogFile() override { opened.push_back(fileName); }
    void WriteCrashMarker(const TEntryTail& tail) override {
        // A new marker replaces the last one; markerWrites still shows how often it was written.
        marker = FormatEntryTail(tail);
        ++markerWrites;
    }
    void WriteEntryHead(TDateTime startTime) override {
        // The head goes in without a line end and stays open until WriteEntryTail completes it.
        // Both look up the text by the current fileName, so a name changed between them puts the
        // two halves under different files.
        text[fileName] += FormatEntryHead(startTime);
    }
    void WriteEntryTail(const TEntryTail& tail) override {
        text[fileName] += FormatEntryTail(tail) + "\r\n";
        marker.clear();
    }
    bool enabled = true;
    std::string fileName = "/prog/kostolux.LOG";
    std::vector<std::string> opened;
    std::map<std::string, std::string> text;
    std::string marker;
    int markerWrites = 0;
};

class TProfileTable final : public IProfileLookup {
public:
    std::optional<TProfileFacts> FindProfileFacts(const std::string& name) const override {
        for (const auto& [key, facts] : profiles) {
            // The sizes must match first, because this form of std::equal reads as many characters
            // of `name` as `key` has.
            if (key.size() == name.size() &&
                std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                    // The cast keeps umlauts and other bytes above 127 from reaching tolower as
                    // negative numbers, for which it is undefined.
                    return std::tolower(static_cast<unsigned char>(a)) ==
                           std::tolower(static_cast<unsigned char>(b));
                }))
                return facts;
        }
        return std::nullopt;
    }
    std::map<std::string, TProfileFacts> profiles;
};

// Every count goes by the one rule set of `text`.
class TFixedRuleSetChoice final : public IRuleSetChoice {
public:
    explicit TFixedRuleSetChoice(std::string_view text) {
        TRuleSetReading r = ReadRuleSet(text);
        if (!r.ruleSet)
            throw std::invalid_argument(DescribeRuleSetError(r.error));
        set = std::make_shared<const TRuleSet>(std::move(*r.ruleSet));
    }
    std::shared_ptr<const TRuleSet> RuleSetForCount(const std::string&, bool) const override {
        return set;
    }
    std::shared_ptr<const TRuleSet> set;
};

inline TDateTime At(int y, int mo, int d, int h, int mi, int s = 0) {
    return EncodeDateTime(TDate{y, mo, d}, TTimeOfDay{h, mi, s, 0});
}

struct TCounterRig {
    explicit TCounterRig(TDateTime start = At(1999, 11, 15, 10, 0))
        : clock(start),
          counter(TCounterPorts{clock, settings, view, window, line, log, profiles, sound}) {}

    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock.AdvanceMs(988);
            counter.Tick();
        }
    }
    // Ticks until the elapsed time is at least `seconds`.
    void TickUntilElapsed(double seconds) {
        // Ends only if the counter's elapsed time grows, so a count has to be running. If each
        // tick adds its 988 ms, 2 seconds take three ticks: 988, 1976, 2964.
        while (counter.ElapsedMs() < static_cast<std::int64_t>(seconds * 1000))
            Tick();
    }
    void StartManual() {
        // The button's state is set before the click is reported, so the handler already finds it
        // down.
        view.SetStartStopDown(true);
        counter.BtnStartStopClick(false);
    }
    void StopManual() {
        view.SetStartStopDown(false);
        counter.BtnStartStopClick(false);
    }
    std::string Label(TLabel l) const { return view.Label(l); }

    TManualClock clock;
    TCounterSettingsValues settings;
    TDisplayState view;
    TFakeWindow window;
    TScriptedLine line;
    TRecordingLog log;
    TProfileTable profiles;
    TRecordingSound sound;
    // Declared last because members are constructed in this order and the counter is built from
    // the ones above.
    TChargeCounter counter;
};

} // namespace kostolux::test
