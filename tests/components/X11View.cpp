// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11View.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <climits>

namespace kostolux::test {

namespace {

// Xlib's default handler ends the program on a protocol error. With this one in place, a request
// for a window that has just vanished merely fails, and the caller sees it in the call's result.
// Xlib ignores the returned value.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

struct TX11::TImpl {
    Display* display = nullptr;
    Window root = None;

    Atom Intern(const char* name) const { return XInternAtom(display, name, False); }

    // Reads a whole property made of 8-bit items. A missing property still counts as Success but
    // leaves type at None, hence the extra test. The result is nullopt for a missing property and
    // an empty string for one that is set but empty.
    std::optional<std::string> Bytes(Window window, const char* property) const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::optional<std::string> bytes;
        if (XGetWindowProperty(display, window, Intern(property), 0, LONG_MAX / 4, False,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            type != None && format == 8)
            bytes = std::string(reinterpret_cast<const char*>(data), count);
        // Xlib can hand out a buffer even when the property has no items or the wrong format, so
        // it is freed outside the condition above.
        if (data)
            XFree(data);
        return bytes;
    }

    // Reads at most 1024 items of a 32-bit property. Passing a type in wanted yields an empty list
    // when the property has another type; AnyPropertyType accepts them all.
    std::vector<unsigned long> Items(Window window, const char* property, Atom wanted) const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> items;
        if (XGetWindowProperty(display, window, Intern(property), 0, 1024, False, wanted, &type,
                               &format, &count, &after, &data) == Success &&
            data && format == 32) {
            // Xlib delivers format 32 as an array of C longs, which are 64 bits wide on 64-bit
            // Linux. Reading it as 32-bit integers would split each item in two.
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            items.assign(values, values + count);
        }
        if (data)
            XFree(data);
        return items;
    }

    bool Attributes(Window window, XWindowAttributes& attributes) const {
        return XGetWindowAttributes(display, window, &attributes) != 0;
    }

    // Both strings belong to the caller after a successful call, so they are copied first and then
    // freed one by one. Either may be null and then becomes an empty string.
    std::pair<std::string, std::string> ClassHint(Window window) const {
        XClassHint hint{};
        if (!XGetClassHint(display, window, &hint))
            return {};
        std::pair<std::string, std::string> parts{hint.res_name ? hint.res_name : "",
                                                  hint.res_class ? hint.res_class : ""};
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
        return parts;
    }
};

// The error handler applies to the whole process, not just to this connection. If the display
// can't be opened, the root stays None, and callers must ask Connected() before using the other
// methods, which pass the display on unchecked.
TX11::TX11(const std::string& displayName) : impl_(new TImpl) {
    XSetErrorHandler(&IgnoreError);
    impl_->display = XOpenDisplay(displayName.c_str());
    if (impl_->display)
        impl_->root = DefaultRootWindow(impl_->display);
}

TX11::~TX11() {
    if (impl_->display)
        XCloseDisplay(impl_->display);
    delete impl_;
}

bool TX11::Connected() const {
    return impl_->display != nullptr;
}

TWindow TX11::Root() const {
    return impl_->root;
}

// An empty result means either no children or a failed query; the two can't be told apart here.
std::vector<TWindow> TX11::Children(TWindow window) const {
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<TWindow> result;
    if (XQueryTree(impl_->display, window, &root, &parent, &children, &count) && children)
        result.assign(children, children + count);
    if (children)
        XFree(children);
    return result;
}

// The root window has no parent, so it gives nullopt just like a window that has gone. The child
// list isn't wanted, but Xlib allocates it and it must be freed.
std::optional<TWindow> TX11::Parent(TWindow window) const {
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    const bool ok = XQueryTree(impl_->display, window, &root, &parent, &children, &count);
    if (children)
        XFree(children);
    if (!ok || parent == None)
        return std::nullopt;
    return parent;
}

// Climbs until the parent is the root. For a client inside a frame, the first step finds the
// frame, the second finds the root, and the frame is returned. The root itself gives nullopt. The
// bound of 64 ends the walk even if windows are being moved about between the requests.
std::optional<TWindow> TX11::TopLevelOf(TWindow window) const {
    for (int depth = 0; depth < 64; ++depth) {
        const auto parent = Parent(window);
        if (!parent)
            return std::nullopt;
        if (*parent == impl_->root)
            return window;
        window = *parent;
    }
    return std::nullopt;
}

std::string TX11::Name(TWindow window) const {
    if (const auto netName = impl_->Bytes(window, "_NET_WM_NAME"))
        return *netName;
    const auto name = impl_->Bytes(window, "WM_NAME");
    if (!name)
        return {};
    std::string utf8;
    // The byte must be unsigned: as a signed char, everything above 0x7F would be negative and
    // pass for ASCII. Example: 0xE9 becomes 0xC3 0xA9.
    for (const unsigned char c : *name) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

std::string TX11::Instance(TWindow window) const {
    return impl_->ClassHint(window).first;
}

std::string TX11::ClassName(TWindow window) const {
    return impl_->ClassHint(window).second;
}

bool TX11::Viewable(TWindow window) const {
    XWindowAttributes attributes{};
    // IsViewable requires the window and all its ancestors to be mapped; a mapped window in an
    // unmapped frame is not viewable.
    return impl_->Attributes(window, attributes) && attributes.map_state == IsViewable;
}

bool TX11::OverrideRedirect(TWindow window) const {
    XWindowAttributes attributes{};
    return impl_->Attributes(window, attributes) && attributes.override_redirect;
}

// The x and y among the attributes are relative to the parent, which may be a window manager's
// frame. Translating the window's own origin to the root gives the position on the screen instead.
std::optional<TRect> TX11::Geometry(TWindow window) const {
    XWindowAttributes attributes{};
    if (!impl_->Attributes(window, attributes))
        return std::nullopt;
    int x = 0, y = 0;
    Window child = None;
    if (!XTranslateCoordinates(impl_->display, window, impl_->root, 0, 0, &x, &y, &child))
        return std::nullopt;
    return TRect{x, y, attributes.width, attributes.height};
}

std::vector<std::string> TX11::AtomNames(TWindow window, const char* property) const {
    std::vector<std::string> names;
    for (const unsigned long atom : impl_->Items(window, property, XA_ATOM)) {
        if (char* name = XGetAtomName(impl_->display, static_cast<Atom>(atom))) {
            names.emplace_back(name);
            XFree(name);
        }
    }
    return names;
}

std::vector<unsigned long> TX11::Items(TWindow window, const char* property) const {
    return impl_->Items(window, property, AnyPropertyType);
}

TWindow TX11::SelectionOwner(const char* selection) const {
    return XGetSelectionOwner(impl_->display, impl_->Intern(selection));
}

void TX11::SetActiveWindow(TWindow window) const {
    // Format 32 makes Xlib read a C long from the pointer, so the value needs a variable of
    // exactly that width.
    const unsigned long value = window;
    XChangeProperty(impl_->display, impl_->root, impl_->Intern("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
    XSync(impl_->display, False);
}

// The event names the window to close but is sent to the root with the substructure masks, because
// that is where a window manager listens.
void TX11::RequestClose(TWindow window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = impl_->Intern("_NET_CLOSE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // from a pager or task bar
    XSendEvent(impl_->display, impl_->root, False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(impl_->display, False);
}

// The probe is created unmapped and gets its name before Map, so the name is there when a window
// manager first looks. XSync makes sure the server knows the window before its id is used
// elsewhere.
TWindow TX11::CreateProbe() const {
    const TWindow window = XCreateSimpleWindow(impl_->display, impl_->root, 0, 0, 40, 30, 0, 0, 0);
    XStoreName(impl_->display, window, "kostolux-test-probe");
    XSync(impl_->display, False);
    return window;
}

// XSync waits for the server, not for a window manager. Where one redirects the map request, the
// window may become viewable only some time after this returns.
void TX11::Map(TWindow window) const {
    XMapWindow(impl_->display, window);
    XSync(impl_->display, False);
}

void TX11::Destroy(TWindow window) const {
    XDestroyWindow(impl_->display, window);
    XSync(impl_->display, False);
}

std::vector<unsigned long> TX11::Pixels(TWindow window) const {
    std::vector<unsigned long> pixels;
    const auto geometry = Geometry(window);
    // XGetImage fails on a window that isn't viewable, so that is checked first. The window may
    // still vanish in between, hence the null test below.
    if (!geometry || !Viewable(window))
        return pixels;
    XImage* image = XGetImage(impl_->display, window, 0, 0, geometry->width, geometry->height,
                              AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    for (int y = 0; y < geometry->height; ++y)
        for (int x = 0; x < geometry->width; ++x)
            pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

} // namespace kostolux::test
