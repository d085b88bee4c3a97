// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WindowFrame.h"

#include <QGuiApplication>
#include <QWindow>

#if QT_CONFIG(xcb)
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

} // namespace kostolux
