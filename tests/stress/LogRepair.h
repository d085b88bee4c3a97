// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's own log writer, as the next start runs it on a program folder: it applies a
// crash marker left there.

#include "FakeLog.h"
#include "log/ConnectionLog.h"

#include <filesystem>

namespace kostolux::stress {

struct TRepair final {
    explicit TRepair(const std::filesystem::path& folder)
        : messages(journal), sound(journal),
          log(folder, messages, sound, menu, prompt, [] { return false; }) {
        log.SetLogFileName((folder / "kostolux.LOG").string());
        log.OpenLogFile();
    }
    test::TLogJournal journal;
    test::TJournalMessages messages;
    test::TJournalSound sound;
    test::TRecordedLogFileMenu menu;
    test::TScriptedNamePrompt prompt;
    TConnectionLog log;
};

} // namespace kostolux::stress
