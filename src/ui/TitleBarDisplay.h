// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WindowTitles.h"

#include <functional>
#include <optional>
#include <string>

namespace kostolux {

// The status text in the title of the window in front: text, four blanks, its own title.
class TTitleBarDisplay final {
public:
    static constexpr const char* TitleSeparator = "    ";

    // isOwnWindow tells the program's own windows: they are never decorated (the program
    // has no hidden application window that could stand for them); while one of them is in
    // front, the window decorated last gets its title back.
    TTitleBarDisplay(IWindowTitles& titles, std::function<bool(TWindowId)> isOwnWindow)
        : titles_(titles), isOwnWindow_(std::move(isOwnWindow)) {}

    void ShowInTitleBar(const std::string& text);
    void RestoreTitleBar();
    std::optional<TWindowId> TitleBarWindow() const { return titleBarWindow_; }

private:
    IWindowTitles& titles_;
    std::function<bool(TWindowId)> isOwnWindow_;
    std::optional<TWindowId> titleBarWindow_;
};

} // namespace kostolux
