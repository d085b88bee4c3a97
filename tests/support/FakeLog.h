// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Fakes around the log writer: message boxes and beeps in the order they came, the log
// file submenu and the name prompt.

#include "core/CounterPorts.h"
#include "core/Dialogs.h"
#include "log/LogFileMenu.h"
#include "log/NamePrompt.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace kostolux::test {

// What the user saw and heard, in order: "Beep", "Error: ...", "Information: ...",
// "Confirm: ...".
struct TLogJournal final {
    std::vector<std::string> events;
    int Count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
};

class TJournalMessages final : public IMessages {
public:
    explicit TJournalMessages(TLogJournal& journal) : journal_(journal) {}
    void Error(const std::string& text) override { journal_.events.push_back("Error: " + text); }
    void Information(const std::string& text) override {
        journal_.events.push_back("Information: " + text);
    }
    bool Confirm(const std::string& text) override {
        journal_.events.push_back("Confirm: " + text);
        return confirmAnswer;
    }
    bool confirmAnswer = true;

private:
    TLogJournal& journal_;
};

class TJournalSound final : public ISound {
public:
    explicit TJournalSound(TLogJournal& journal) : journal_(journal) {}
    bool PlayFileAsync(const std::string& path) override {
        journal_.events.push_back("Play: " + path);
        return true;
    }
    void Beep() override { journal_.events.push_back("Beep"); }

private:
    TLogJournal& journal_;
};

class TRecordedLogFileMenu final : public ILogFileMenu {
public:
    void SetLogFileItems(const std::vector<std::string>& sortedBaseNames,
                         int checkedIndex) override {
        items = sortedBaseNames;
        checked = checkedIndex;
        ++rebuilds;
    }
    void SetProfileLogChoices(const std::vector<std::string>& choices) override {
        profileChoices = choices;
    }
    // Caption of the checked item, empty when none is checked.
    std::string CheckedItem() const {
        return checked >= 0 && checked < static_cast<int>(items.size()) ? items[checked] : "";
    }
    std::vector<std::string> items;
    int checked = -2; // never set
    std::vector<std::string> profileChoices;
    int rebuilds = 0;
};

// Answers with `answer` and keeps every preset it was shown.
class TScriptedNamePrompt final : public INamePrompt {
public:
    std::optional<std::string> AskConnectionName(const std::string& initial) override {
        presets.push_back(initial);
        return answer;
    }
    std::optional<std::string> answer;
    std::vector<std::string> presets;
};

} // namespace kostolux::test
