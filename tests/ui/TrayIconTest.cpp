// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TrayIcon.h"

#include "resources/Resources.h"

#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace kostolux {
namespace {

// Checks that the tray icon shows the picture of the matching resource file for the red and black
// states at 16 and 32 pixels. Each round sets the state, then reads the icon back from the
// QSystemTrayIcon child, found by its object name.
TEST(TrayIcon, ShowsThePicturesOfTheIconFilesInBothSizes) {
    InitResources();
    QMenu menu;
    TTrayIcon tray(&menu, nullptr);
    const auto* shown = tray.findChild<QSystemTrayIcon*>(QStringLiteral("TrayIcon1"));
    // Ends the test here on a null pointer, which the loop would dereference.
    ASSERT_NE(shown, nullptr);
    const struct {
        TTrayState state;
        int size;
        const char* path;
    } faces[] = {{TTrayState::Red, 16, IconRed16Path},
                 {TTrayState::Red, 32, IconRedPath},
                 {TTrayState::Black, 16, IconBlack16Path},
                 {TTrayState::Black, 32, IconBlackPath}};
    for (const auto& face : faces) {
        tray.SetIcon(face.state);
        const QImage image = shown->icon().pixmap(QSize(face.size, face.size)).toImage();
        EXPECT_TRUE(image == QPixmap(QString::fromLatin1(face.path)).toImage()) << face.path;
    }
}

} // namespace
} // namespace kostolux
