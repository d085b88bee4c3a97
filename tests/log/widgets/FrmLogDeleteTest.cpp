// SPDX-License-Identifier: GPL-3.0-or-later
// "&Löschen" in the log viewer: the question, the rewritten file and the reload, and every
// way a deletion can end.
#include "ViewerRig.h"

#include <QPushButton>
#include <filesystem>

namespace kostolux {
namespace {

using test::EntryOn;
using test::LogHeaderLine;
using test::ReadBytes;
using test::TViewerRig;
using TKind = test::TFakeMessages::TKind;

// Entry n stands on the nth date and carries n units. Row 0 of the model is the header line, so
// entry n is also row n until something is deleted.
const std::vector<std::string> Dates{"10.11.1999", "11.11.1999", "12.11.1999",
                                     "13.11.1999", "14.11.1999", "15.11.1999"};

class FrmLogDeleteTest : public ::testing::Test, protected TViewerRig {
protected:
    void SetUp() override { UseLog(test::LogWithEntriesOn(Dates)); }
    // Entry n (1-based) of the fixture log.
    static std::string Entry(int n) { return EntryOn(Dates[static_cast<size_t>(n - 1)], n); }
    // Rebuilds the bytes that SetUp put into the log, so that a test can show the file was left
    // untouched down to the line ends.
    std::string Original() const {
        std::string text = LogHeaderLine;
        for (int n = 1; n <= 6; ++n)
            text += Entry(n);
        return text;
    }
};

TEST_F(FrmLogDeleteTest, AnsweredYesDropsTheMarkedLinesAndReloads) {
    const auto viewer = Open();
    viewer->MarkRows({3, 4});
    messages.answers = {true};
    viewer->BtnLoesch()->click();

    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{DeleteQuestion}));
    EXPECT_EQ(ReadBytes(LogFile("KOSTOLUX")),
              LogHeaderLine + Entry(1) + Entry(2) + Entry(5) + Entry(6));
    // Four entries and the header line make five rows. The reload marks every remaining entry, so
    // the units add up to 1 + 2 + 5 + 6 = 14, and row 3 now holds what was entry 5, of 14.11.1999.
    EXPECT_EQ(viewer->Model()->rowCount(), 5);
    EXPECT_EQ(viewer->Marked(), (TRowBlock{1, 4}));
    EXPECT_EQ(Field(*viewer, "EdtEintraege"), "4");
    EXPECT_EQ(Field(*viewer, "EdtEinheiten"), "14");
    EXPECT_EQ(Cell(*viewer, 3, 1), "14.11.1999");
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "KOSTOLUX.OLD"));
}

TEST_F(FrmLogDeleteTest, AnsweredNoChangesNothing) {
    const auto viewer = Open();
    viewer->MarkRows({3, 4});
    messages.answers = {false};
    viewer->BtnLoesch()->click();
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{DeleteQuestion}));
    EXPECT_EQ(ReadBytes(LogFile("KOSTOLUX")), Original());
    EXPECT_EQ(viewer->Marked(), (TRowBlock{3, 4}));
}

// With no entry to mark, the click must end before the question; no answer is queued here.
TEST_F(FrmLogDeleteTest, HeaderOnlyLogAsksNothing) {
    UseLog(LogHeaderLine);
    const auto viewer = Open();
    viewer->BtnLoesch()->click();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(ReadBytes(LogFile("KOSTOLUX")), LogHeaderLine);
}

// Each call of Open makes a new viewer, and the button takes its state from countRunning as it
// stood at that opening.
TEST_F(FrmLogDeleteTest, CountRunningAtOpeningDisablesTheButton) {
    countRunning = true;
    EXPECT_FALSE(Open()->BtnLoesch()->isEnabled());
    countRunning = false;
    EXPECT_TRUE(Open()->BtnLoesch()->isEnabled());
}

TEST_F(FrmLogDeleteTest, FileChangedSinceLoadingIsReloadedAndKeepsTheBlock) {
    const auto viewer = Open();
    viewer->MarkRows({3, 4});
    // A seventh entry is appended behind the viewer's back. The question is still answered with
    // yes, but the deletion stops at the changed file and reloads it: eight rows, with the old
    // block of two entries still marked.
    const std::string grown = Original() + EntryOn("16.11.1999", 7);
    test::WriteBytes(LogFile("KOSTOLUX"), grown);
    messages.answers = {true};
    viewer->BtnLoesch()->click();

    EXPECT_EQ(messages.Texts(TKind::Error), (std::vector<std::string>{DeleteLogChanged}));
    EXPECT_EQ(ReadBytes(LogFile("KOSTOLUX")), grown);
    EXPECT_EQ(viewer->Model()->rowCount(), 8);
    EXPECT_EQ(viewer->Marked(), (TRowBlock{3, 4}));
    EXPECT_EQ(Field(*viewer, "EdtEintraege"), "2");
    EXPECT_TRUE(log.LogEnabled());
}

TEST_F(FrmLogDeleteTest, ScratchCopyFailureLeavesEverythingAsItWas) {
    // The hook is asked for a step and false makes that step fail. Failing at the scratch copy
    // comes before the log is touched, so logging stays on and the viewer stays open.
    deleteHook = [](TDeleteStep step) { return step != TDeleteStep::MakeScratchCopy; };
    const auto viewer = Open();
    viewer->show();
    viewer->MarkRows({3, 4});
    messages.answers = {true};
    viewer->BtnLoesch()->click();

    EXPECT_EQ(messages.Texts(TKind::Error), (std::vector<std::string>{DeleteRowsFailed}));
    EXPECT_EQ(ReadBytes(LogFile("KOSTOLUX")), Original());
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(log.LogEnabled());
}

TEST_F(FrmLogDeleteTest, RewriteFailureEndsLoggingAndClosesTheViewer) {
    // This step fails later than the scratch copy, and the outcome is harsher: logging ends and
    // the viewer closes as rejected, while KOSTOLUX.OLD stays behind with the full original text.
    deleteHook = [](TDeleteStep step) { return step != TDeleteStep::WriteTemporary; };
    {
        // The inner block destroys the viewer before the ini file is looked for, as the geometry
        // would be written when the viewer goes.
        const auto viewer = Open();
        viewer->show();
        viewer->MarkRows({3, 4});
        messages.answers = {true};
        viewer->BtnLoesch()->click();

        EXPECT_EQ(messages.Texts(TKind::Error), (std::vector<std::string>{DeleteLogFailed}));
        EXPECT_FALSE(log.LogEnabled());
        EXPECT_FALSE(viewer->isVisible());
        EXPECT_EQ(viewer->result(), QDialog::Rejected);
    }
    EXPECT_EQ(ReadBytes(LogFile("KOSTOLUX")), Original());
    EXPECT_EQ(ReadBytes(temp.Path() / "KOSTOLUX.OLD"), Original());
    EXPECT_FALSE(std::filesystem::exists(IniFile())) << "no geometry saved once logging is off";
}

} // namespace
} // namespace kostolux
