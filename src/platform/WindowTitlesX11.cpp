// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WindowTitles.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <climits>
#include <vector>

namespace kostolux {

namespace {

// Other programs' windows can vanish between two requests. Errors on our connection are
// swallowed while a trap is set; errors of other connections (the toolkit's) still go to
// the handler that was there before.
class TErrorTrap final {
public:
    explicit TErrorTrap(Display* display) : display_(display) {
        trapped_ = display;
        error_ = 0;
        previous_ = XSetErrorHandler(&Handle);
    }
    ~TErrorTrap() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
        trapped_ = nullptr;
    }
    TErrorTrap(const TErrorTrap&) = delete;
    TErrorTrap& operator=(const TErrorTrap&) = delete;

    // Waits for the server's answers to what was sent so far: did any of it fail since the
    // last question?
    bool Failed() const {
        XSync(display_, False);
        const bool failed = error_ != 0;
        error_ = 0;
        return failed;
    }

private:
    static int Handle(Display* display, XErrorEvent* event) {
        if (display == trapped_) {
            error_ = event->error_code;
            return 0;
        }
        return previous_ ? previous_(display, event) : 0;
    }

    Display* display_;
    static inline Display* trapped_ = nullptr;
    static inline int error_ = 0;
    static inline XErrorHandler previous_ = nullptr;
};

std::string Latin1ToUtf8(const unsigned char* text, std::size_t length) {
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = text[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Empty optional when a character lies outside Latin-1 or the UTF-8 is broken.
std::optional<std::string> Utf8ToLatin1(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size() &&
            (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            out += static_cast<char>(((c & 0x03) << 6) |
                                     (static_cast<unsigned char>(text[i + 1]) & 0x3F));
            ++i;
            continue;
        }
        return std::nullopt;
    }
    return out;
}

struct TProperty final {
    Atom type = None;
    int format = 0;
    std::vector<unsigned char> bytes; // format 8
    std::vector<unsigned long> items; // format 32, as Xlib hands them out
};

class TX11WindowTitles final : public IWindowTitles {
public:
    explicit TX11WindowTitles(Display* display)
        : display_(display), root_(DefaultRootWindow(display)),
          netActiveWindow_(XInternAtom(display, "_NET_ACTIVE_WINDOW", False)),
          netWmName_(XInternAtom(display, "_NET_WM_NAME", False)),
          utf8String_(XInternAtom(display, "UTF8_STRING", False)),
          wmState_(XInternAtom(display, "WM_STATE", False)) {}

    ~TX11WindowTitles() override { XCloseDisplay(display_); }

    std::optional<TWindowId> ForegroundWindow() const override {
        const TErrorTrap trap(display_);
        // A window manager that keeps _NET_ACTIVE_WINDOW knows best, also that nothing is
        // active (the desktop has the focus); its own helper windows are no one's title bar.
        if (const auto active = ReadProperty(root_, netActiveWindow_)) {
            if (active->type != XA_WINDOW || active->format != 32 || active->items.empty() ||
                active->items[0] == None || !Exists(active->items[0]))
                return std::nullopt;
            return active->items[0];
        }
        // Without such a window manager the input focus tells.
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        if (focus == None || focus == PointerRoot || focus == root_ || trap.Failed())
            return std::nullopt;
        const auto topLevel = TopLevelOf(focus);
        if (!topLevel || trap.Failed())
            return std::nullopt;
        return *topLevel;
    }

    std::optional<TWindowId> Owner(TWindowId window) const override {
        const TErrorTrap trap(display_);
        Window owner = None;
        if (!XGetTransientForHint(display_, static_cast<Window>(window), &owner) || trap.Failed())
            return std::nullopt;
        // Transient for the root means for the whole group, which is no owner to decorate;
        // an owner that has gone is none either.
        if (owner == None || owner == root_ || !Exists(owner))
            return std::nullopt;
        return owner;
    }

    std::string Title(TWindowId id) const override {
        const TErrorTrap trap(display_);
        const Window window = static_cast<Window>(id);
        const auto netName = ReadProperty(window, netWmName_);
        if (netName && netName->type == utf8String_ && netName->format == 8)
            return std::string(netName->bytes.begin(), netName->bytes.end());
        XTextProperty name{};
        if (!XGetWMName(display_, window, &name) || trap.Failed())
            return {};
        std::string title = DecodeText(name);
        if (name.value)
            XFree(name.value);
        return title;
    }

    void SetTitle(TWindowId id, const std::string& title) override {
        const TErrorTrap trap(display_);
        const Window window = static_cast<Window>(id);
        // A program that keeps only WM_NAME would otherwise be stuck with the name we put
        // into _NET_WM_NAME, which hides its own later changes.
        const bool hasNetName = ReadProperty(window, netWmName_).has_value();
        const bool hasName = ReadProperty(window, XA_WM_NAME).has_value();
        if (trap.Failed())
            return;
        if (hasNetName || !hasName)
            XChangeProperty(display_, window, netWmName_, utf8String_, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(title.data()),
                            static_cast<int>(title.size()));
        StoreName(window, title);
        XFlush(display_);
    }

private:
    // nullopt when the window has no such property (or is gone).
    std::optional<TProperty> ReadProperty(Window window, Atom property) const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const int status =
            XGetWindowProperty(display_, window, property, 0, LONG_MAX / 4, False, AnyPropertyType,
                               &type, &format, &count, &after, &data);
        if (status != Success || type == None) {
            if (data)
                XFree(data);
            return std::nullopt;
        }
        TProperty result;
        result.type = type;
        result.format = format;
        if (data && format == 8)
            result.bytes.assign(data, data + count);
        else if (data && format == 32) {
            const auto* items = reinterpret_cast<const unsigned long*>(data);
            result.items.assign(items, items + count);
        }
        if (data)
            XFree(data);
        return result;
    }

    bool Exists(Window window) const {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display_, window, &attributes) != 0;
    }

    // The client window under a reparenting window manager (it has WM_STATE), else the
    // child of the root.
    std::optional<Window> TopLevelOf(Window window) const {
        for (int depth = 0; depth < 64; ++depth) {
            if (ReadProperty(window, wmState_))
                return window;
            Window root = None;
            Window parent = None;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display_, window, &root, &parent, &children, &count))
                return std::nullopt;
            if (children)
                XFree(children);
            if (parent == None || parent == root)
                return window;
            window = parent;
        }
        return std::nullopt;
    }

    std::string DecodeText(const XTextProperty& text) const {
        if (!text.value || text.format != 8)
            return {};
        if (text.encoding == utf8String_)
            return std::string(reinterpret_cast<const char*>(text.value), text.nitems);
        if (text.encoding == XA_STRING)
            return Latin1ToUtf8(text.value, text.nitems);
        // COMPOUND_TEXT and other encodings the library can convert.
        char** list = nullptr;
        int count = 0;
        XTextProperty copy = text;
        if (Xutf8TextPropertyToTextList(display_, &copy, &list, &count) >= Success && list) {
            std::string title;
            for (int i = 0; i < count; ++i)
                title += list[i];
            XFreeStringList(list);
            return title;
        }
        return Latin1ToUtf8(text.value, text.nitems);
    }

    // WM_NAME as STRING (Latin-1) when the title fits, else as compound text when that holds
    // every character, else as UTF8_STRING, which current clients read as well.
    void StoreName(Window window, const std::string& title) const {
        if (const auto latin1 = Utf8ToLatin1(title)) {
            XChangeProperty(display_, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(latin1->data()),
                            static_cast<int>(latin1->size()));
            return;
        }
        std::string copy = title;
        char* list[] = {copy.data()};
        XTextProperty text{};
        if (Xutf8TextListToTextProperty(display_, list, 1, XCompoundTextStyle, &text) == Success) {
            XSetWMName(display_, window, &text);
        } else {
            if (text.value)
                XFree(text.value);
            text = XTextProperty{};
            XChangeProperty(display_, window, XA_WM_NAME, utf8String_, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(title.data()),
                            static_cast<int>(title.size()));
        }
        if (text.value)
            XFree(text.value);
    }

    Display* display_;
    Window root_;
    Atom netActiveWindow_;
    Atom netWmName_;
    Atom utf8String_;
    Atom wmState_;
};

} // namespace

std::unique_ptr<IWindowTitles> OpenX11WindowTitles(const std::string& displayName) {
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display)
        return nullptr;
    return std::make_unique<TX11WindowTitles>(display);
}

} // namespace kostolux
