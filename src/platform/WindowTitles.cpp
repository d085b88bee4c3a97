// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WindowTitles.h"

#include <QGuiApplication>
#include <cstdlib>

#if QT_CONFIG(xcb)
#include <X11/Xlib.h>
#endif

namespace kostolux {

namespace {

// Chooses the backend for window titles: X11 where an X display is in use, otherwise one that
// answers with nothing and ignores changes, so callers of CreateWindowTitles get an object in
// either case. The display's name comes from the toolkit if a GUI application exists, else from
// $DISPLAY.
class TNoWindowTitles final : public IWindowTitles {
public:
    std::optional<TWindowId> ForegroundWindow() const override { return std::nullopt; }
    std::optional<TWindowId> Owner(TWindowId) const override { return std::nullopt; }
    std::string Title(TWindowId) const override { return {}; }
    void SetTitle(TWindowId, const std::string&) override {}
};

// The display the toolkit itself talks to (it may have been given one on the command line);
// empty for $DISPLAY.
std::string ToolkitDisplayName(QGuiApplication& app) {
#if QT_CONFIG(xcb)
    if (auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>()) {
        if (Display* display = x11->display())
            return XDisplayString(display);
    }
#else
    (void)app;
#endif
    return {};
}

} // namespace

std::unique_ptr<IWindowTitles> CreateNoWindowTitles() {
    return std::make_unique<TNoWindowTitles>();
}

std::unique_ptr<IWindowTitles> CreateWindowTitles() {
    std::unique_ptr<IWindowTitles> titles;
    // The cast gives null without an application object or with one that has no GUI; only then is
    // $DISPLAY read. A GUI on another platform gets no titles even if $DISPLAY is set.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            titles = OpenX11WindowTitles(ToolkitDisplayName(*app));
    } else if (const char* display = std::getenv("DISPLAY"); display && *display) {
        titles = OpenX11WindowTitles(display);
    }
    return titles ? std::move(titles) : CreateNoWindowTitles();
}

} // namespace kostolux
