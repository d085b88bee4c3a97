// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TitleBarDisplay.h"

namespace kostolux {

namespace {

// Puts a status text in front of the foreground window's own title and takes it off again. What
// follows the first separator counts as the window's own title, so each tick replaces the previous
// status instead of adding another. titleBarWindow_ remembers the window decorated last, which
// gets its title back before another one is decorated.
std::string AfterSeparator(const std::string& title) {
    const auto pos = title.find(TTitleBarDisplay::TitleSeparator);
    return pos == std::string::npos ? title : title.substr(pos + 4);
}

} // namespace

void TTitleBarDisplay::ShowInTitleBar(const std::string& text) {
    std::optional<TWindowId> win = titles_.ForegroundWindow();
    if (!win)
        return;
    // Owners are followed to the top; a chain that loops must not hang the tick.
    for (int depth = 0; depth < 32; ++depth) {
        const auto owner = titles_.Owner(*win);
        if (!owner || *owner == *win)
            break;
        win = owner;
    }
    if (isOwnWindow_ && isOwnWindow_(*win)) {
        RestoreTitleBar();
        return;
    }
    if (titleBarWindow_ && *titleBarWindow_ != *win)
        RestoreTitleBar();
    titleBarWindow_ = win;
    const std::string rest = AfterSeparator(titles_.Title(*win));
    const std::string wanted = text + TitleSeparator + rest;
    // Writes only when the title differs, so an unchanged status does not set it anew.
    if (titles_.Title(*win) != wanted)
        titles_.SetTitle(*win, wanted);
}

void TTitleBarDisplay::RestoreTitleBar() {
    if (!titleBarWindow_)
        return;
    const std::string title = titles_.Title(*titleBarWindow_);
    if (title.find(TitleSeparator) != std::string::npos)
        titles_.SetTitle(*titleBarWindow_, AfterSeparator(title));
}

} // namespace kostolux
