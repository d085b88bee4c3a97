// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/ProgramLauncher.h"

#include "FakeDialUp.h"
#include "FakeDialUpControl.h"

#include <gtest/gtest.h>

namespace kostolux::test {
namespace {

// Checks the launcher against a fake starter that records requests, so no real program runs. The
// rig's profile holds three programs: StartPrograms turns those due at the given moment into
// requests, and CloseStartedPrograms terminates the marked ones and empties the list. The folder
// passed along is the file name up to and including its last slash, so a bare "mail" gives an
// empty folder.
TEST(ProgramFolder, EverythingUpToTheLastSlash) {
    EXPECT_EQ(ProgramFolder("/usr/local/bin/mail"), "/usr/local/bin/");
    EXPECT_EQ(ProgramFolder("/mail"), "/");
    EXPECT_EQ(ProgramFolder("mail"), "");
    EXPECT_EQ(ProgramFolder("/home/a:b/c d/prog"), "/home/a:b/c d/");
}

struct TLauncherRig {
    TLauncherRig() {
        // After the file name come start moment, window mode, closing mark and parameters. The
        // reader and the sync program are due at dialling, the mail client after login; only the
        // reader is marked.
        profiles.entries = {{"Arcor",
                             "",
                             "",
                             {{"/opt/news/reader", "0", "1", "1", "-a \"b c\" d"},
                              {"/opt/mail/client", "1", "2", "0", ""},
                              {"/opt/clock/sync", "0", "0", "0", "--once"}}}};
    }
    TProfileList profiles;
    TFakeProcessStarter starter;
    // Declared last because it is built from the two members above.
    TProgramLauncher launcher{profiles, starter};
};

TEST(ProgramLauncher, StartsTheProgramsOfTheMomentWithTheirFolderAndParameters) {
    TLauncherRig rig;
    // The profile is called "Arcor", so the lookup has to ignore case.
    rig.launcher.StartPrograms("ARCOR", StartAtDialling);
    ASSERT_EQ(rig.starter.started.size(), 2u);
    const TProcessRequest& reader = rig.starter.started[0]->request;
    EXPECT_EQ(reader.fileName, "/opt/news/reader");
    EXPECT_EQ(reader.parameters, "-a \"b c\" d");
    EXPECT_EQ(reader.workingDirectory, "/opt/news/");
    // The show command is the stored window mode plus one: "1" gives 2 here, "0" gives 1 and "2"
    // gives 3 below.
    EXPECT_EQ(reader.showCommand, 2);
    EXPECT_TRUE(reader.keepProcess);
    const TProcessRequest& sync = rig.starter.started[1]->request;
    EXPECT_EQ(sync.fileName, "/opt/clock/sync");
    EXPECT_EQ(sync.showCommand, 1);
    EXPECT_FALSE(sync.keepProcess);

    rig.launcher.StartPrograms("Arcor", StartAfterLogin);
    ASSERT_EQ(rig.starter.started.size(), 3u);
    EXPECT_EQ(rig.starter.started[2]->request.fileName, "/opt/mail/client");
    EXPECT_EQ(rig.starter.started[2]->request.showCommand, 3);
    // Unmarked programs are listed too: two from dialling and one from login.
    EXPECT_EQ(rig.launcher.StartedPrograms().size(), 3u);
}

TEST(ProgramLauncher, ClosingEndsOnlyTheMarkedAndForgetsAll) {
    TLauncherRig rig;
    rig.launcher.StartPrograms("Arcor", StartAtDialling);
    rig.launcher.StartPrograms("Arcor", StartAfterLogin);
    rig.launcher.CloseStartedPrograms();
    EXPECT_TRUE(rig.starter.Of("/opt/news/reader").at(0)->terminated);
    EXPECT_FALSE(rig.starter.Of("/opt/mail/client").at(0)->terminated);
    EXPECT_FALSE(rig.starter.Of("/opt/clock/sync").at(0)->terminated);
    EXPECT_TRUE(rig.launcher.StartedPrograms().empty());

    // Forgotten: a second closing step touches nothing.
    rig.starter.Of("/opt/news/reader").at(0)->terminated = false;
    rig.launcher.CloseStartedPrograms();
    EXPECT_FALSE(rig.starter.Of("/opt/news/reader").at(0)->terminated);
}

TEST(ProgramLauncher, NoProfileOrFailedStartIsQuiet) {
    TLauncherRig rig;
    rig.launcher.StartPrograms("Freenet", StartAtDialling);
    EXPECT_TRUE(rig.starter.started.empty());

    rig.starter.startable = false;
    rig.launcher.StartPrograms("Arcor", StartAtDialling);
    // A failed start still leaves its entry, so closing has to cope with entries that hold no
    // process.
    EXPECT_EQ(rig.launcher.StartedPrograms().size(), 2u);
    rig.launcher.CloseStartedPrograms(); // entries without a process
    EXPECT_TRUE(rig.launcher.StartedPrograms().empty());
}

} // namespace
} // namespace kostolux::test
