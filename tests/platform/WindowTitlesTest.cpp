// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WindowTitles.h"

#include "ScopedEnvironment.h"
#include "VirtualScreen.h"

#include <QGuiApplication>
#include <climits>
#include <gtest/gtest.h>
#include <iostream>

// Xlib's macros (None, Bool, Status) would break the test framework's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kostolux {
namespace {

using test::TScopedEnvironment;

// Plays the window manager and the other programs: windows, their names and the active one,
// on an X server of the test's own.
class X11Windows : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here also skips the test body, but TearDown still runs. That is why it has to
        // cope with a null connection.
        if (!test::TVirtualScreen::Installed())
            GTEST_SKIP() << "Xvfb is not installed";
        server = std::make_unique<test::TVirtualScreen>("320x240x24");
        ASSERT_EQ(server->Problem(), "");
        // The test acts through this connection, while titles gets its own from the display name.
        // What one side does reaches the other only through the server.
        x = XOpenDisplay(server->DisplayName().c_str());
        ASSERT_NE(x, nullptr);
        root = DefaultRootWindow(x);
        titles = OpenX11WindowTitles(server->DisplayName());
        ASSERT_NE(titles, nullptr);
    }
    void TearDown() override {
        // The clients go first and the server last: Xlib ends the whole process when a connection
        // in use loses its server.
        titles.reset();
        if (x)
            XCloseDisplay(x);
        server.reset();
    }

    Atom A(const char* name) { return XInternAtom(x, name, False); }

    // None is zero and stands for the root window here, so a call without an argument creates a
    // top-level window. It stays unmapped unless the test maps it.
    Window NewWindow(Window parent = None) {
        const Window w = XCreateSimpleWindow(x, parent ? parent : root, 0, 0, 20, 20, 0, 0, 0);
        // Xlib collects requests in a buffer. Without the round trip the other connection could
        // ask about a window the server does not know yet.
        XSync(x, False);
        return w;
    }
    void SetActive(Window w) {
        // Xlib expects property data of format 32 as an array of longs, even where a long has 64
        // bits, so a 32-bit integer would be wrong here.
        const unsigned long value = w;
        XChangeProperty(x, root, A("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
        XSync(x, False);
    }
    void SetProperty(Window w, Atom property, Atom type, const std::string& bytes) {
        // With format 8 the number of elements equals the number of bytes, so the string's size
        // can be passed directly.
        XChangeProperty(x, w, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
        XSync(x, False);
    }
    void SetNetName(Window w, const std::string& utf8) {
        SetProperty(w, A("_NET_WM_NAME"), A("UTF8_STRING"), utf8);
    }
    void SetWmName(Window w, const std::string& latin1) {
        SetProperty(w, XA_WM_NAME, XA_STRING, latin1);
    }
    // A property as it is stored, with its type and no conversion, so that tests can check the
    // encoding itself.
    struct TRaw {
        bool present = false;
        Atom type = None;
        std::string bytes;
    };
    TRaw Raw(Window w, Atom property) {
        TRaw raw;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The call also succeeds for a property that does not exist and then reports the type
        // None, so both conditions are needed. The length is counted in units of four bytes, hence
        // the division.
        if (XGetWindowProperty(x, w, property, 0, LONG_MAX / 4, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            type != None) {
            raw.present = true;
            raw.type = type;
            // count is the number of elements, which equals the number of bytes only for format 8.
            // Use this for text properties only.
            raw.bytes.assign(reinterpret_cast<char*>(data), count);
        }
        if (data)
            XFree(data);
        return raw;
    }
    // WM_NAME as a window manager would show it.
    std::string ShownWmName(Window w) {
        XTextProperty text{};
        if (!XGetWMName(x, w, &text))
            return "<none>";
        char** list = nullptr;
        int count = 0;
        std::string shown = "<unconvertible>";
        // A positive result is the number of characters that could not be converted, so comparing
        // with Success accepts only a complete conversion.
        if (Xutf8TextPropertyToTextList(x, &text, &list, &count) == Success && count == 1)
            shown = list[0];
        if (list)
            XFreeStringList(list);
        XFree(text.value);
        return shown;
    }

    std::unique_ptr<test::TVirtualScreen> server;
    Display* x = nullptr;
    Window root = None;
    std::unique_ptr<IWindowTitles> titles;
};

TEST_F(X11Windows, ForegroundIsTheActiveWindow) {
    const Window editor = NewWindow();
    const Window browser = NewWindow();
    EXPECT_EQ(titles->ForegroundWindow(), std::nullopt) << "nothing active, pointer-root focus";
    SetActive(browser);
    EXPECT_EQ(titles->ForegroundWindow(), browser);
    SetActive(editor);
    EXPECT_EQ(titles->ForegroundWindow(), editor);
}

TEST_F(X11Windows, WithoutWindowManagerTheFocusedTopLevelCounts) {
    const Window top = NewWindow();
    const Window inner = NewWindow(top);
    // Only a window that is visible together with its parents can take the focus; the server would
    // refuse it for an unmapped one.
    XMapWindow(x, top);
    XMapWindow(x, inner);
    XSync(x, False);
    XSetInputFocus(x, inner, RevertToParent, CurrentTime);
    XSync(x, False);
    // The focus is on the inner window, but the answer must be its ancestor directly below the
    // root, since that is the one with a title.
    EXPECT_EQ(titles->ForegroundWindow(), top);

    // A window manager that says nothing is active is believed, whatever has the focus.
    SetActive(None);
    EXPECT_EQ(titles->ForegroundWindow(), std::nullopt);
}

TEST_F(X11Windows, OwnerIsTheWindowATransientBelongsTo) {
    const Window main = NewWindow();
    const Window dialog = NewWindow();
    const Window groupDialog = NewWindow();
    const Window orphan = NewWindow();
    const Window gone = NewWindow();
    XSetTransientForHint(x, dialog, main);
    // A hint that names the root means a dialog for a whole group of windows. There is no single
    // owner, so none is expected.
    XSetTransientForHint(x, groupDialog, root);
    // The hint is set while gone still exists and then points to a window number that is no longer
    // valid.
    XSetTransientForHint(x, orphan, gone);
    XDestroyWindow(x, gone);
    XSync(x, False);

    EXPECT_EQ(titles->Owner(dialog), main);
    EXPECT_EQ(titles->Owner(main), std::nullopt);
    EXPECT_EQ(titles->Owner(groupDialog), std::nullopt);
    EXPECT_EQ(titles->Owner(orphan), std::nullopt);
}

TEST_F(X11Windows, TitleFromEitherNameProperty) {
    const Window modern = NewWindow();
    SetNetName(modern, "Größe – Übersicht");
    // The literals are split because a hex escape takes in every hex digit that follows: the e
    // after \xdf and the b after \xdc would become part of the number.
    SetWmName(modern, "Gr\xf6\xdf"
                      "e - \xdc"
                      "bersicht");
    const Window legacy = NewWindow();
    SetWmName(legacy, "Gr\xfc\xdf"
                      "e aus K\xf6ln");
    const Window utf8Name = NewWindow();
    // WM_NAME may also carry UTF-8 if its type says so, so the reader has to go by the type and
    // not by the property's name.
    SetProperty(utf8Name, XA_WM_NAME, A("UTF8_STRING"), "Straße 1 €");
    const Window compound = NewWindow();
    {
        std::string text = "Preis: 5 €";
        char* list[] = {text.data()};
        XTextProperty property{};
        // The euro sign is not in Latin-1, so this older multi-charset encoding is used to get it
        // into WM_NAME.
        ASSERT_EQ(Xutf8TextListToTextProperty(x, list, 1, XCompoundTextStyle, &property), Success);
        XSetWMName(x, compound, &property);
        XFree(property.value);
        XSync(x, False);
    }
    const Window nameless = NewWindow();

    EXPECT_EQ(titles->Title(modern), "Größe – Übersicht");
    EXPECT_EQ(titles->Title(legacy), "Grüße aus Köln");
    EXPECT_EQ(titles->Title(utf8Name), "Straße 1 €");
    EXPECT_EQ(titles->Title(compound), "Preis: 5 €");
    EXPECT_EQ(titles->Title(nameless), "");
}

TEST_F(X11Windows, SetTitleWritesBothNamesAndReadsBack) {
    const Window w = NewWindow();
    SetNetName(w, "Dokument");
    SetWmName(w, "Dokument");

    const std::string latin = "12 GE / 1,44 DM / 00:11:03 / 1:17    Bücher für Jürgen";
    titles->SetTitle(w, latin);
    EXPECT_EQ(titles->Title(w), latin);
    EXPECT_EQ(Raw(w, A("_NET_WM_NAME")).bytes, latin);
    const TRaw wmName = Raw(w, XA_WM_NAME);
    // Text that fits into Latin-1 is stored in the plain type old programs understand: ü is the
    // single byte fc here, but two bytes in _NET_WM_NAME.
    EXPECT_EQ(wmName.type, XA_STRING);
    EXPECT_EQ(wmName.bytes, "12 GE / 1,44 DM / 00:11:03 / 1:17    B\xfc"
                            "cher f\xfcr J\xfcrgen");

    const std::string beyondLatin1 = "1,44 DM    Rechnung 5 € – Übersicht";
    titles->SetTitle(w, beyondLatin1);
    EXPECT_EQ(titles->Title(w), beyondLatin1);
    // With € and the long dash Latin-1 is not enough. The test leaves the replacement type open
    // and checks only that the text can be converted back completely.
    EXPECT_NE(Raw(w, XA_WM_NAME).type, XA_STRING);
    EXPECT_EQ(ShownWmName(w), beyondLatin1);
}

// A program that keeps only WM_NAME must still be able to change its title afterwards.
TEST_F(X11Windows, SetTitleOnLegacyWindowKeepsToWmName) {
    const Window legacy = NewWindow();
    SetWmName(legacy, "xterm");
    titles->SetTitle(legacy, "0,12 DM / 00:01:00    xterm – Köln");
    EXPECT_EQ(titles->Title(legacy), "0,12 DM / 00:01:00    xterm – Köln");
    // _NET_WM_NAME takes precedence when titles are read. Had it been added here, it would hide
    // the new WM_NAME that the program sets below.
    EXPECT_FALSE(Raw(legacy, A("_NET_WM_NAME")).present);
    SetWmName(legacy, "vi brief.txt");
    EXPECT_EQ(titles->Title(legacy), "vi brief.txt");

    // A window with neither name is no legacy window: here both properties are written.
    const Window nameless = NewWindow();
    titles->SetTitle(nameless, "Köln");
    EXPECT_EQ(Raw(nameless, A("_NET_WM_NAME")).bytes, "Köln");
    EXPECT_EQ(Raw(nameless, XA_WM_NAME).bytes, "K\xf6ln");
}

// Serves as a recognisable address for the comparison below. Because it returns, an X error that
// reached it would not end the process, as Xlib's default handler does.
int CountingHandler(Display*, XErrorEvent*) {
    return 0;
}

TEST_F(X11Windows, VanishedWindowsAreHarmless) {
    const Window w = NewWindow();
    SetNetName(w, "Fenster");
    XSetTransientForHint(x, w, NewWindow());
    SetActive(w);
    XDestroyWindow(x, w);
    XSync(x, False);

    // The toolkit's own error handler must be back in place after each call.
    const XErrorHandler before = XSetErrorHandler(&CountingHandler);
    // The root's property still names the destroyed window, so its value alone is not enough for
    // an answer.
    EXPECT_EQ(titles->ForegroundWindow(), std::nullopt);
    EXPECT_EQ(titles->Owner(w), std::nullopt);
    EXPECT_EQ(titles->Title(w), "");
    titles->SetTitle(w, "12 GE    Fenster");
    EXPECT_EQ(titles->Title(w), "");
    // Restores the earlier handler and checks in the same step that ours was still installed.
    EXPECT_EQ(XSetErrorHandler(before), &CountingHandler);

    // The connection still works.
    const Window next = NewWindow();
    SetActive(next);
    EXPECT_EQ(titles->ForegroundWindow(), next);
}

// --- Which backend ---------------------------------------------------------------------

TEST_F(X11Windows, WithoutToolkitDisplayVariableDecides) {
    const Window w = NewWindow();
    SetNetName(w, "Editor");
    SetActive(w);
    {
        const TScopedEnvironment display("DISPLAY", server->DisplayName());
        const auto found = CreateWindowTitles();
        EXPECT_EQ(found->ForegroundWindow(), w);
        EXPECT_EQ(found->Title(w), "Editor");
    }
    {
        const TScopedEnvironment display("DISPLAY", std::nullopt);
        const auto none = CreateWindowTitles();
        EXPECT_EQ(none->ForegroundWindow(), std::nullopt);
        none->SetTitle(w, "1,44 DM    Editor");
        // Read through the fixture's own connection, which still works, to show that SetTitle on
        // the empty backend changed nothing.
        EXPECT_EQ(titles->Title(w), "Editor");
    }
}

// The toolkit's platform decides; each case in a process of its own, as a program would be.
int CheckWithToolkit(const char* platform, std::optional<TWindowId> expected) {
    // Must be set before the application object is created, since the platform is chosen in its
    // constructor.
    qputenv("QT_QPA_PLATFORM", platform);
    int argc = 1;
    // A writable array, because argv is not const. The application keeps referring to argc and
    // argv, so both must outlive it.
    char name[] = "WindowTitlesTest";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    const auto titles = CreateWindowTitles();
    const auto found = titles->ForegroundWindow();
    if (found != expected) {
        std::cerr << "found " << (found ? std::to_string(*found) : "none") << "\n";
        return 1;
    }
    return 0;
}

TEST_F(X11Windows, ToolkitOnX11UsesTheDisplay) {
    const Window w = NewWindow();
    SetActive(w);
    const TScopedEnvironment display("DISPLAY", server->DisplayName());
    // The statement runs in a child process, and std::exit hands on the result of the check:
    // status 0 means that the expected window was found.
    EXPECT_EXIT(std::exit(CheckWithToolkit("xcb", w)), ::testing::ExitedWithCode(0), "");
}

TEST_F(X11Windows, ToolkitOffscreenKnowsNoWindows) {
    const Window w = NewWindow();
    SetActive(w);
    const TScopedEnvironment display("DISPLAY", server->DisplayName());
    // DISPLAY is valid and a window is active, so finding none shows that the toolkit's platform
    // outranks the variable.
    EXPECT_EXIT(std::exit(CheckWithToolkit("offscreen", std::nullopt)),
                ::testing::ExitedWithCode(0), "");
}

TEST(WindowTitles, UnreachableDisplayGivesNoBackend) {
    EXPECT_EQ(OpenX11WindowTitles(":4711"), nullptr);
}

} // namespace
} // namespace kostolux
