// SPDX-License-Identifier: GPL-3.0-or-later
// The options' info page draws the program's icon from the compiled-in resources.
#include "FakeDialogs.h"
#include "resources/Resources.h"
#include "settings/widgets/InfoPage.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace kostolux {
namespace {

// Looks up both frames by their Qt object names and accepts a frame as soon as one label at any
// depth below it holds a pixmap and is not hidden.
TEST(InfoPage, ShowsTheProgramsIconInBothBlocks) {
    InitResources();
    test::TFakeShell shell;
    const std::unique_ptr<QWidget> page(CreateInfoPage(shell, nullptr));
    for (const char* block : {"PnlInfo", "PnlOnlineBilanzo"}) {
        const auto* frame = page->findChild<QWidget*>(QString::fromLatin1(block));
        ASSERT_NE(frame, nullptr) << block;
        bool shown = false;
        // isVisible() would be false for the labels while the page is not shown, so isHidden() is
        // asked instead.
        for (const QLabel* label : frame->findChildren<QLabel*>())
            shown = shown || (!label->pixmap().isNull() && !label->isHidden());
        EXPECT_TRUE(shown) << block << " shows no icon";
    }
}

} // namespace
} // namespace kostolux
