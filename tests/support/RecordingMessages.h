// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Message boxes that only remember what they showed.

#include "core/Dialogs.h"

#include <string>
#include <vector>

namespace kostolux::test {

// Stands in for the IMessages dialogs: each text goes to the end of the vector for its kind, so
// tests can check content and order, and a question gets its reply from a preset field.
class TRecordingMessages final : public IMessages {
public:
    void Error(const std::string& text) override { errors.push_back(text); }
    void Information(const std::string& text) override { informations.push_back(text); }
    bool Confirm(const std::string& text) override {
        questions.push_back(text);
        return answer;
    }
    std::vector<std::string> errors;
    std::vector<std::string> informations;
    std::vector<std::string> questions;
    // Returned for every question until a test changes it; set false before the call under test to
    // play a refusal.
    bool answer = true;
};

} // namespace kostolux::test
