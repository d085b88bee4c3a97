// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A log viewer over log files in a temporary program folder, with scripted message boxes and
// a fixed clock.

#include "FakeDialogs.h"
#include "FakeLog.h"
#include "LogFixture.h"
#include "TempFolder.h"
#include "core/MemoryPorts.h"
#include "log/ConnectionLog.h"
#include "log/widgets/FrmLog.h"
#include "log/widgets/LogGrid.h"
#include "log/widgets/LogTableModel.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kostolux::test {

// Lets a test write a log into a temporary folder, open the viewer on it and read back what it
// shows as plain strings and row numbers. UseLog goes before Open, because Open expects FormShow
// to succeed on the log in effect. ViewerSetup passes the rig's own members to the viewer, so a
// test changes those members first.
inline TDateTime NoonOn(int year, int month, int day) {
    return EncodeDateTime(TDate{year, month, day}, TTimeOfDay{12, 0, 0, 0});
}

// The header and one entry per date, with 1, 2, 3 ... units.
inline std::string LogWithEntriesOn(const std::vector<std::string>& dates) {
    std::string text = LogHeaderLine;
    // Units follow the position in the list, not the date: one date given twice yields entries of
    // 1 and 2 units. An empty list gives the header alone.
    int units = 0;
    for (const std::string& date : dates)
        text += EntryOn(date, ++units);
    return text;
}

class TViewerRig {
public:
    std::filesystem::path LogFile(const std::string& base) const {
        return temp.Path() / (base + ".LOG");
    }
    std::filesystem::path IniFile() const { return temp.Path() / "KOSTOLUX.INI"; }

    // Writes base.LOG and makes it the log file in effect.
    void UseLog(const std::string& content, const std::string& base = "KOSTOLUX") {
        // The content is on disk before the log is given its name and opened, so OpenLogFile meets
        // this content.
        WriteBytes(LogFile(base), content);
        log.SetLogFileName(LogFile(base).string());
        log.OpenLogFile();
    }

    TLogViewerSetup ViewerSetup() {
        // Designated initializers must keep the order in which TLogViewerSetup declares its
        // fields.
        return TLogViewerSetup{.log = log,
                               .messages = messages,
                               .clock = clock,
                               .iniFile = IniFile(),
                               .countRunning = countRunning,
                               .billingDayText = billingDay,
                               .gridHeightText = gridHeight,
                               .cityPlusAllowance = cityPlusAllowance,
                               .cityPlusUsed = cityPlusUsed,
                               .tOnlineUsed = tOnlineUsed,
                               .choosePrinter = choosePrinter,
                               .deleteHook = deleteHook};
    }

    // A viewer that has read the log file in effect.
    std::unique_ptr<TFrmLog> Open() {
        auto viewer = std::make_unique<TFrmLog>(ViewerSetup());
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed FormShow
        // marks the test failed and the viewer is still returned.
        EXPECT_TRUE(viewer->FormShow());
        return viewer;
    }

    static std::string Field(const TFrmLog& viewer, const char* name) {
        const auto* edit = viewer.findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(edit, nullptr) << name;
        // The displayed text includes the blanks of an input mask; underscores become spaces, so
        // "12__" is returned as "12" and two spaces.
        return edit ? edit->displayText().replace(u'_', u' ').toStdString() : std::string();
    }

    static std::string Cell(const TFrmLog& viewer, int row, int column) {
        const TLogTableModel& model = *viewer.Model();
        return model.data(model.index(row, column)).toString().toStdString();
    }

    // Rows the grid shows selected, first to last.
    static std::vector<int> SelectedRows(const TFrmLog& viewer) {
        std::vector<int> rows;
        const QItemSelectionModel* selection = viewer.GridLog()->selectionModel();
        // Counting up keeps the rows in order. isRowSelected wants the whole row, so a single
        // selected cell in a wider row is not reported.
        for (int row = 0; row < viewer.Model()->rowCount(); ++row)
            if (selection->isRowSelected(row, {}))
                rows.push_back(row);
        return rows;
    }

    // Members are built in this order and destroyed in reverse: the journal must precede the
    // sound, and the folder, messages, sound, menu and prompt must precede the log that receives
    // them.
    TTempFolder temp;
    TFakeMessages messages;
    TLogJournal journal;
    TJournalSound sound{journal};
    TRecordedLogFileMenu menu;
    TScriptedNamePrompt prompt;
    TConnectionLog log{temp.Path(), messages, sound, menu, prompt, [] { return false; }};
    // Wednesday.
    TManualClock clock{NoonOn(1999, 11, 17)};
    bool countRunning = false;
    std::string billingDay = "1";
    std::string gridHeight;
    int cityPlusAllowance = 120;
    int cityPlusUsed = 0;
    int tOnlineUsed = 0;
    TChoosePrinter choosePrinter;
    TDeleteStepHook deleteHook;
};

} // namespace kostolux::test
