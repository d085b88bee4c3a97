// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FontSetUp.h"

#include "ScopedEnvironment.h"
#include "TempFolder.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <fstream>
#include <gtest/gtest.h>

namespace kostolux {
namespace {

// One test a process: fontconfig reads its configuration once in a process.
TEST(FontSetUpAhead, QtLaysOutWithTheConfigurationReadAheadFromTheEnvironment) {
    const test::TTempFolder folder;
    const auto fonts = folder.Path() / "Шрифты Γραμματοσειρές";
    std::filesystem::create_directories(fonts);
    std::filesystem::create_symlink("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                    fonts / "mono.ttf");
    const auto config = folder.Path() / "fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                          << "<fontconfig><dir>" << fonts.string() << "</dir><cachedir>"
                          << (folder.Path() / "cache").string() << "</cachedir></fontconfig>\n";
    const test::TScopedEnvironment file("FONTCONFIG_FILE", config.string());
    const test::TScopedEnvironment platform("QT_QPA_PLATFORM", "offscreen");

    const auto cache = folder.Path() / "cache";
    FcConfig* readAhead = nullptr;
    {
        TFontSetUpAhead ahead;
        ahead.Wait();
        // Reading the configuration scanned the new font folder and wrote its cache.
        ASSERT_TRUE(std::filesystem::exists(cache));
        EXPECT_FALSE(std::filesystem::is_empty(cache));
        readAhead = FcConfigGetCurrent();
    }
    int argc = 1;
    char name[] = "FontSetUpTest";
    char* argv[] = {name, nullptr};
    const QGuiApplication app(argc, argv);

    // Qt adds its generic names ("Sans Serif", ...) to the one font of the configuration.
    const auto families = QFontDatabase::families();
    EXPECT_TRUE(families.contains("DejaVu Sans Mono")) << families.join(", ").toStdString();
    EXPECT_FALSE(families.contains("DejaVu Sans")) << families.join(", ").toStdString();
    EXPECT_EQ(QFontInfo(QFont("Liberation Sans")).family().toStdString(), "DejaVu Sans Mono");
    EXPECT_EQ(FcConfigGetCurrent(), readAhead);
}

} // namespace
} // namespace kostolux
