// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Message boxes, sound and shell for widget tests: they record what the dialogs ask for
// and answer from a script.

#include "FakeSound.h"
#include "core/Dialogs.h"
#include "platform/Shell.h"

#include <deque>
#include <string>
#include <vector>

namespace kostolux::test {

// Keeps the message boxes and the targets given to the shell in the order they came, and answers
// from values the test sets. Boxes of the three kinds go into one list, so their order across
// kinds can be checked. Confirm uses up answers from the front and then falls back to
// defaultAnswer: with the answers {true} and the default false, the first question gets true and
// the second false.
class TFakeMessages final : public IMessages {
public:
    enum class TKind { Error, Information, Confirm };
    struct TShown {
        TKind kind;
        std::string text;
    };

    void Error(const std::string& text) override { shown.push_back({TKind::Error, text}); }
    void Information(const std::string& text) override {
        shown.push_back({TKind::Information, text});
    }
    // Answers from the script, then the default.
    bool Confirm(const std::string& text) override {
        shown.push_back({TKind::Confirm, text});
        if (answers.empty())
            return defaultAnswer;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // Mixes the kinds; the overload with a kind keeps the same order but leaves the others out.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& s : shown)
            texts.push_back(s.text);
        return texts;
    }
    std::vector<std::string> Texts(TKind kind) const {
        std::vector<std::string> texts;
        for (const auto& s : shown)
            if (s.kind == kind)
                texts.push_back(s.text);
        return texts;
    }

    std::vector<TShown> shown;
    std::deque<bool> answers;
    bool defaultAnswer = false;
};

using TScriptedSound = TRecordingSound;

class TFakeShell final : public IShell {
public:
    bool Open(const std::string& target) override {
        // Recorded whatever result says, so a refused opening is in the list too.
        opened.push_back(target);
        return result;
    }
    std::vector<std::string> opened;
    bool result = true;
};

} // namespace kostolux::test
