// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TitleBarDisplay.h"

#include <gtest/gtest.h>
#include <map>

namespace kostolux {
namespace {

// Drives TTitleBarDisplay against a window system held in memory and compares the stored titles
// after each step. A test fills the fake's public maps and foreground field, calls the display,
// then reads the same maps back. The display works on the fake passed to its constructor, so each
// test declares the fake first and it is destroyed last.
class TFakeTitles final : public IWindowTitles {
public:
    std::optional<TWindowId> ForegroundWindow() const override { return foreground; }
    std::optional<TWindowId> Owner(TWindowId w) const override {
        const auto it = owners.find(w);
        // A window without an entry has no owner, so plain windows need no setup in owners.
        return it == owners.end() ? std::nullopt : std::optional<TWindowId>(it->second);
    }
    std::string Title(TWindowId w) const override {
        const auto it = titles.find(w);
        return it == titles.end() ? std::string() : it->second;
    }
    void SetTitle(TWindowId w, const std::string& t) override {
        titles[w] = t;
        // Counts each write, even one that stores the same text, which a comparison of titles
        // would miss.
        ++sets;
    }
    std::optional<TWindowId> foreground;
    std::map<TWindowId, TWindowId> owners;
    std::map<TWindowId, std::string> titles;
    int sets = 0;
};

TEST(TitleBarDisplay, PutsTheTextBeforeFourBlanksAndTakesItAwayAgain) {
    TFakeTitles titles;
    titles.titles[1] = "Editor";
    titles.foreground = 1;
    TTitleBarDisplay display(titles, {});
    display.ShowInTitleBar("0,12 DM / 00:00:01");
    EXPECT_EQ(titles.titles[1], "0,12 DM / 00:00:01    Editor");
    // The new text must replace the old one, not pile up before it.
    display.ShowInTitleBar("0,12 DM / 00:00:02");
    EXPECT_EQ(titles.titles[1], "0,12 DM / 00:00:02    Editor");
    display.RestoreTitleBar();
    EXPECT_EQ(titles.titles[1], "Editor");
    display.RestoreTitleBar(); // no blanks any more: nothing changes
    EXPECT_EQ(titles.titles[1], "Editor");
}

TEST(TitleBarDisplay, AnOwnTitleWithFourBlanksLosesWhatStandsBeforeThem) {
    TFakeTitles titles;
    titles.titles[1] = "Editor    Datei";
    titles.foreground = 1;
    TTitleBarDisplay display(titles, {});
    display.ShowInTitleBar("x");
    // The title's own four blanks count as the separator, so "Editor" goes as if it were an
    // earlier text.
    EXPECT_EQ(titles.titles[1], "x    Datei");
}

TEST(TitleBarDisplay, MovesToTheNextWindowAndRestoresTheFirst) {
    TFakeTitles titles;
    titles.titles[1] = "Erstes";
    titles.titles[2] = "Zweites";
    titles.foreground = 1;
    TTitleBarDisplay display(titles, {});
    display.ShowInTitleBar("a");
    titles.foreground = 2;
    // No RestoreTitleBar call comes between: the changed foreground alone must give window 1 its
    // title back.
    display.ShowInTitleBar("b");
    EXPECT_EQ(titles.titles[1], "Erstes");
    EXPECT_EQ(titles.titles[2], "b    Zweites");
    EXPECT_EQ(display.TitleBarWindow(), 2u);
}

TEST(TitleBarDisplay, DecoratesTheOwnerOfADialogAndNeverOwnWindows) {
    TFakeTitles titles;
    titles.titles[1] = "Hauptfenster";
    titles.titles[5] = "Dialog";
    titles.owners[5] = 1;
    titles.owners[1] = 1; // a window that names itself as owner must not hang the loop
    titles.foreground = 5;
    // The predicate marks window 9 as one of the program's own.
    TTitleBarDisplay display(titles, [](TWindowId id) { return id == 9; });
    display.ShowInTitleBar("t");
    EXPECT_EQ(titles.titles[1], "t    Hauptfenster");
    EXPECT_EQ(titles.titles[5], "Dialog");

    titles.titles[9] = "Kostolux Pro";
    titles.foreground = 9;
    // An own window gets no text, yet window 1 must still lose "t".
    display.ShowInTitleBar("u");
    EXPECT_EQ(titles.titles[9], "Kostolux Pro");
    EXPECT_EQ(titles.titles[1], "Hauptfenster");
}

TEST(TitleBarDisplay, WithoutAWindowSystemNothingHappens) {
    TFakeTitles titles;
    TTitleBarDisplay display(titles, {});
    display.ShowInTitleBar("t");
    display.RestoreTitleBar();
    // With foreground left empty, not even a write of an unchanged title is allowed.
    EXPECT_EQ(titles.sets, 0);
}

} // namespace
} // namespace kostolux
