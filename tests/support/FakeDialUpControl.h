// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The dial-up control's dialogs, menu items and profiles in memory (link kostolux_dialup).

#include "dialup/AutoHangUp.h"
#include "dialup/Dialer.h"
#include "dialup/Profiles.h"
#include "dialup/Redial.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kostolux::test {

// Plays the profiles, prompts, menu, timer and redial settings of the dial-up control from public
// fields that a test fills and reads. The prompts work alike: they note the call, run onAsk, then
// take the next scripted answer, and an empty script counts as cancelled or declined. As the hook
// comes before the look at the script, it can still add the answer. Profiles are found through
// SameTextIgnoringCase, which compares the sizes first so that std::equal stays inside b, and
// casts to unsigned char because std::tolower is undefined for negative values.
inline bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

class TProfileList final : public IProfileDirectory {
public:
    struct TEntry {
        std::string name;
        std::string userId;
        std::string password;
        std::vector<TProgramEntry> programs;
    };

    int Count() const override { return static_cast<int>(entries.size()); }
    std::string EntryName(int index) const override { return At(index).name; }
    // With names that differ only in case the first one wins; -1 means no profile has the name.
    int FindProfile(const std::string& entryName) const override {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (SameTextIgnoringCase(entries[i].name, entryName))
                return static_cast<int>(i);
        return -1;
    }
    std::string UserId(int index) const override { return At(index).userId; }
    std::string RevealPassword(int index) const override { return At(index).password; }
    std::vector<TProgramEntry> Programs(int index) const override { return At(index).programs; }

    std::vector<TEntry> entries;

private:
    // at() throws std::out_of_range for a bad index. The -1 of FindProfile becomes a huge number
    // in the cast and throws too, instead of reading beside the list.
    const TEntry& At(int index) const { return entries.at(static_cast<std::size_t>(index)); }
};

class TScriptedPasswordPrompt final : public IPasswordPrompt {
public:
    std::optional<std::string> AskPassword() override {
        ++asks;
        // Runs while the caller is still waiting for its answer, so a test can change the state
        // around an open prompt.
        if (onAsk)
            onAsk();
        if (answers.empty())
            return std::nullopt;
        // Copied out first, because pop_front destroys the element that front() refers to.
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::optional<std::string>> answers;
    int asks = 0;
    std::function<void()> onAsk;
};

class TRecordingDialMenu final : public IDialMenu {
public:
    // swaps counts the calls, not the changes: showing an item that is already shown adds one as
    // well.
    void SetHangUpItemShown(bool shown) override {
        hangUpShown = shown;
        ++swaps;
    }
    void SetDialSubmenuEnabled(bool enabled) override { dialEnabled = enabled; }
    void SetAutoHangVisible(bool visible) override { autoHangVisible = visible; }
    void SetAutoHangChecked(bool checked) override { autoHangChecked = checked; }
    void SetAutoHangCaption(const std::string& caption) override { autoHangCaption = caption; }

    bool hangUpShown = false;
    int swaps = 0;
    // Empty until the first SetDialSubmenuEnabled, which tells "not yet set" from "disabled".
    std::optional<bool> dialEnabled;
    bool autoHangVisible = false;
    bool autoHangChecked = false;
    std::string autoHangCaption = "&Automatisch Auflegen";
};

class TManualHangUpTimer final : public IHangUpTimer {
public:
    // No time passes here. A second Start while running leaves the flag as it is but raises
    // starts, which makes a restart visible.
    void Start() override {
        running = true;
        ++starts;
    }
    void Stop() override { running = false; }
    bool running = false;
    int starts = 0;
};

class TScriptedMinutesInput final : public IMinutesInput {
public:
    std::optional<std::string> AskMinutes(const std::string& preset) override {
        presets.push_back(preset);
        if (onAsk)
            onAsk();
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> presets;
    std::function<void()> onAsk;
};

class TScriptedRedialPrompt final : public IRedialPrompt {
public:
    bool AskRedial(const std::string& errorText, int seconds) override {
        texts.push_back(errorText);
        secondsShown.push_back(seconds);
        if (onAsk)
            onAsk();
        // Declining at the end of the script also ends a redial loop: with the answers true, true
        // the third question gets false.
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<bool> answers;
    std::vector<std::string> texts;
    std::vector<int> secondsShown;
    std::function<void()> onAsk;
};

struct TRedialSettingsValues final : public IRedialSettings {
    bool Redial() const override { return redial; }
    std::string RedialIntervalText() const override { return interval; }
    bool ShowErrors() const override { return showErrors; }
    bool redial = false;
    // Kept as text, so a test can also put in something that is not a number.
    std::string interval = "30";
    bool showErrors = true;
};

} // namespace kostolux::test
