// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Shell.h"

#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "VirtualScreen.h"

#include <QGuiApplication>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <thread>

namespace kostolux {
namespace {

using test::ReadBytes;
using test::TTempFolder;
using test::WriteBytes;
namespace fs = std::filesystem;

// Opens targets through the desktop shell and judges by the files they leave behind what was run,
// handed on or refused. WriteScript marks a file executable for its owner, and since a started
// program runs apart from the test, WaitForFile polls for its output. The last test needs an
// application object on a virtual screen, so it runs OpenOnDesktop in a child process and gets the
// result back as an exit code.
void WriteScript(const fs::path& file, const std::string& text) {
    WriteBytes(file, text);
    fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// A started program runs on its own; give it a while to leave its trace.
std::string WaitForFile(const fs::path& file, std::size_t lines = 1) {
    // Waits at most 200 times 50 ms, about ten seconds. Line ends are counted, so a last line
    // still being written does not pass as complete.
    for (int i = 0; i < 200; ++i) {
        const std::string text = ReadBytes(file);
        if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines)
            return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // After the wait, whatever is there is returned, so the caller's comparison fails and shows
    // it.
    return ReadBytes(file);
}

class Shell : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory(programs); }
    // The folder must be declared before programs, which is built from its path.
    TTempFolder folder;
    const fs::path programs = folder.Path() / "Meine Programme";
    std::unique_ptr<IShell> shell = CreateDesktopShell();
};

TEST_F(Shell, StartsAProgramFileInItsFolder) {
    // The output has a relative name, so it lands beside the script only if the shell started it
    // in that folder.
    WriteScript(programs / "analyse.sh", "#!/bin/sh\npwd > started.txt\n");
    ASSERT_TRUE(shell->Open((programs / "analyse.sh").string()));
    EXPECT_EQ(WaitForFile(programs / "started.txt"), fs::canonical(programs).string() + "\n");
}

TEST_F(Shell, TargetThatCannotBeStartedGivesFalse) {
    // The file exists and is executable; only starting it reveals the missing interpreter.
    WriteScript(programs / "broken.sh", "#!/nonexistent/interpreter\n");
    EXPECT_FALSE(shell->Open((programs / "broken.sh").string()));
    EXPECT_FALSE(shell->Open((programs / "missing.exe").string()));
    EXPECT_FALSE(shell->Open("nirgendwo"));
    EXPECT_FALSE(shell->Open(""));
}

// Without a desktop there is no handler for documents; a text file marked executable is a
// document too and must not be run as commands.
TEST_F(Shell, DocumentsNeedTheDesktop) {
    WriteScript(programs / "liesmich.txt", "touch executed.txt\n");
    EXPECT_FALSE(shell->Open((programs / "liesmich.txt").string()));
    EXPECT_FALSE(shell->Open("https://www.example.de/tarife.htm"));
    // A wrongly started file would run apart from the test, so it gets time to leave its trace.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(programs / "executed.txt"));
}

// On an X desktop the toolkit hands documents and links to xdg-open; a stand-in for it
// records what it was given.
int OpenOnDesktop(const fs::path& folder, const fs::path& log) {
    // Qt reads the platform when the application object is created, so it is set before that.
    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "ShellTest";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    const auto shell = CreateDesktopShell();
    const std::vector<std::string> targets = {
        (folder / "faq.htm").string(), (folder / "liesmich.txt").string(),
        "https://www.example.de/tarife.htm", "mailto:info@example.de", "www.example.de"};
    for (const auto& target : targets) {
        if (!shell->Open(target)) {
            std::cerr << "not opened: " << target << "\n";
            return 1;
        }
    }
    // Links arrive percent-encoded: the folder "Meine Programme" becomes "Meine%20Programme".
    const auto fileUrl = [&](const char* file) {
        return QUrl::fromLocalFile(QString::fromStdString((folder / file).string()))
            .toString(QUrl::FullyEncoded)
            .toStdString();
    };
    const std::string expected = fileUrl("faq.htm") + "\n" + fileUrl("liesmich.txt") + "\n" +
                                 "https://www.example.de/tarife.htm\n"
                                 "mailto:info@example.de\n"
                                 "http://www.example.de\n";
    std::string opened;
    // The order of arrival is open, so the total length tells when all five lines are in.
    for (int i = 0; i < 200 && opened.size() < expected.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        opened = ReadBytes(log);
    }
    // The handler runs once per target, in any order.
    std::vector<std::string> got, want;
    for (auto* list : {&got, &want}) {
        std::istringstream in(list == &got ? opened : expected);
        for (std::string line; std::getline(in, line);)
            list->push_back(line);
        std::sort(list->begin(), list->end());
    }
    if (got != want) {
        std::cerr << "opened:\n" << opened;
        return 2;
    }
    // Exit codes: 1 for a target not opened, 2 for wrong links, 3 for a text file run as commands,
    // 0 for success.
    return fs::exists(folder / "executed.txt") ? 3 : 0;
}

TEST_F(Shell, DocumentsAndLinksGoToTheDesktopHandler) {
    if (!test::TVirtualScreen::Installed())
        GTEST_SKIP() << "Xvfb is not installed";
    const test::TVirtualScreen server("320x240x24");
    ASSERT_EQ(server.Problem(), "");
    const fs::path bin = folder.Path() / "bin";
    fs::create_directory(bin);
    const fs::path log = folder.Path() / "opened.log";
    // Each call appends its first argument as one line, so several calls share the log.
    WriteScript(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.string() + "'\n");
    WriteBytes(programs / "faq.htm", "<html></html>");
    WriteScript(programs / "liesmich.txt", "touch executed.txt\n");

    const test::TScopedEnvironment display("DISPLAY", server.DisplayName());
    const test::TScopedEnvironment path("PATH", bin.string() + ":/usr/bin:/bin");
    const fs::path canonical = fs::canonical(programs);
    EXPECT_EXIT(std::exit(OpenOnDesktop(canonical, log)), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace kostolux
