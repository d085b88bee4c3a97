// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WindowFrame.h"

#include <QGuiApplication>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace kostolux {

namespace {

// The Motif window manager hints (flags, functions, decorations, input mode, status).
constexpr unsigned long HintFunctions = 1UL << 0;
constexpr unsigned long HintDecorations = 1UL << 1;
constexpr unsigned long FunctionMove = 1UL << 2;
constexpr unsigned long DecorationBorder = 1UL << 1;
constexpr unsigned long DecorationTitle = 1UL << 3;

} // namespace

void RequestFrameWithoutButtons(QWindow& window) {
#if QT_CONFIG(xcb)
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (display == nullptr)
        return;
    // Xlib's property items of format 32 are longs.
    const long hints[5] = {static_cast<long>(HintFunctions | HintDecorations),
                           static_cast<long>(FunctionMove),
                           static_cast<long>(DecorationBorder | DecorationTitle), 0, 0};
    const Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, static_cast<Window>(window.winId()), atom, atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
    // Out before the toolkit maps the window on the same connection.
    XFlush(display);
#else
    (void)window;
#endif
}

std::optional<QPoint> FramePlaceOnScreen(const QWindow& window) {
#if QT_CONFIG(xcb)
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window.handle() ||
        !window.isVisible())
        return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (display == nullptr)
        return std::nullopt;
    const auto id = static_cast<Window>(window.winId());
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return std::nullopt;
    // The frame's left and top edges, as the window manager announces them (left, right, top,
    // bottom); a window without them has none.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
    if (extents != 0 &&
        XGetWindowProperty(display, id, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        if (format == 32 && count == 4) {
            // Xlib's property items of format 32 are longs.
            const auto* edges = reinterpret_cast<const long*>(data);
            x -= static_cast<int>(edges[0]);
            y -= static_cast<int>(edges[2]);
        }
        XFree(data);
    }
    return QPoint(x, y);
#else
    (void)window;
    return std::nullopt;
#endif
}

} // namespace kostolux
