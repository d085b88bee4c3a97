// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A plain Xlib client that looks at the screen the way a window manager or a panel would.
// Windows may vanish between two requests: errors are ignored, never fatal. Xlib's headers
// stay in the .cpp file: their macros (None, Bool, KeyPress...) break GoogleTest and Qt.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kostolux::test {

using TWindow = std::uint64_t;
inline constexpr TWindow NoWindow = 0;

struct TRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TRect&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TRect& r) {
    return out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

class TX11 final {
public:
    explicit TX11(const std::string& displayName);
    ~TX11();
    TX11(const TX11&) = delete;
    TX11& operator=(const TX11&) = delete;

    bool Connected() const;
    TWindow Root() const;

    // In stacking order, bottom first.
    std::vector<TWindow> Children(TWindow window) const;
    std::vector<TWindow> TopLevels() const { return Children(Root()); }
    std::optional<TWindow> Parent(TWindow window) const;
    // The child of the root that holds the window (the window itself for a top-level one).
    std::optional<TWindow> TopLevelOf(TWindow window) const;

    // _NET_WM_NAME when set, else WM_NAME (Latin-1 turned into UTF-8).
    std::string Name(TWindow window) const;
    // The two parts of WM_CLASS.
    std::string Instance(TWindow window) const;
    std::string ClassName(TWindow window) const;

    bool Viewable(TWindow window) const;
    bool OverrideRedirect(TWindow window) const;
    // Position on the screen and size.
    std::optional<TRect> Geometry(TWindow window) const;

    // The names of the atoms a property of type ATOM lists.
    std::vector<std::string> AtomNames(TWindow window, const char* property) const;
    // The 32-bit items of a property of any type.
    std::vector<unsigned long> Items(TWindow window, const char* property) const;

    TWindow SelectionOwner(const char* selection) const;
    // What a window manager announces as the active window; there is none on the test's
    // screens, so the test plays its part.
    void SetActiveWindow(TWindow window) const;
    // What the window manager lists as the managed windows, bottom first.
    std::vector<TWindow> Stacking() const { return Items(Root(), "_NET_CLIENT_LIST_STACKING"); }
    // Asks the window manager to close the window, as a task bar's "close" does; it then
    // sends the window WM_DELETE_WINDOW, like the close box in the title bar.
    void RequestClose(TWindow window) const;

    // A small plain window of the test's own, mapped (or mapped again) and destroyed on
    // demand: a probe that the window manager really manages new windows.
    TWindow CreateProbe() const;
    void Map(TWindow window) const;
    void Destroy(TWindow window) const;
    // The window's pixels as 0xRRGGBB, row by row; empty when it cannot be read.
    std::vector<unsigned long> Pixels(TWindow window) const;

private:
    struct TImpl;
    TImpl* impl_;
};

} // namespace kostolux::test
