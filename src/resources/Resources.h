// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kostolux {

// Registers the compiled-in resources of the static library; call once before using them.
void InitResources();

// The program's icon and the tray icon while idle: yellow telephone, black "$", transparent.
inline constexpr const char* MainIconPath = ":/icons/MAINICON.png";
inline constexpr const char* IconBlackPath = ":/icons/IconBlack.png";
inline constexpr const char* IconBlack16Path = ":/icons/IconBlack16.png";
// The tray icon while connecting or counting: red "$" on opaque light grey.
inline constexpr const char* IconRedPath = ":/icons/IconRed.png";
inline constexpr const char* IconRed16Path = ":/icons/IconRed16.png";

// "CUR_HAND", 32x32. Its hot spot is the tip of the index finger, pixel (7, 0).
inline constexpr const char* HandCursorPath = ":/cursors/hand.png";
inline constexpr int HandCursorHotX = 7;
inline constexpr int HandCursorHotY = 0;

// Glyph of the start/stop button: four 18x18 frames side by side (up, disabled, pressed,
// held down), and the single pictures of the two faces.
inline constexpr const char* StartStopGlyphPath = ":/glyphs/startstop.png";
inline constexpr int GlyphSize = 18;
inline constexpr int StartStopGlyphFrames = 4;
inline constexpr const char* StartGlyphPath = ":/glyphs/start.png";
inline constexpr const char* StopGlyphPath = ":/glyphs/stop.png";
inline constexpr const char* StartDisabledGlyphPath = ":/glyphs/start-disabled.png";
inline constexpr const char* StopDisabledGlyphPath = ":/glyphs/stop-disabled.png";

} // namespace kostolux
