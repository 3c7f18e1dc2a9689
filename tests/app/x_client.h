// Test helper: the X library (and its test extension), opened at run time, for a test that finds the
// real program's window by its process id and then asks it to close as a desktop would, sends it the
// pointer's motion and buttons as a user's hand would, or reads what the X server shows of it.
//
// While the display is open, an X error fails the request, not the process: on an X server shared with
// other test programs a neighbour's window can vanish between XQueryTree and XGetWindowProperty, and
// the library's own handler would then end the whole test program with BadWindow.
//
//   XClient x;
//   ASSERT_TRUE(x.Usable() && x.Open(display)) << ...;  // and x.FakesInput() to move the pointer,
//                                                       // x.FakesKeys() to press keys
//   const Window window = x.ProgramWindow(pid, XClient::Mapped::Only);
#pragma once
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace tavrin::testing {

using XErrorHandlerFn = int (*)(Display*, XErrorEvent*);
inline int IgnoreXError(Display*, XErrorEvent*) { return 0; }

struct XClient {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    Display* display = nullptr;
    template <typename F> F Find(void* library, const char* name) const {
        return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
    }
    Display* (*open)(const char*) = Find<Display* (*)(const char*)>(x11, "XOpenDisplay");
    int (*close)(Display*) = Find<int (*)(Display*)>(x11, "XCloseDisplay");
    Status (*queryTree)(Display*, Window, Window*, Window*, Window**, unsigned int*) =
        Find<Status (*)(Display*, Window, Window*, Window*, Window**, unsigned int*)>(x11, "XQueryTree");
    int (*free)(void*) = Find<int (*)(void*)>(x11, "XFree");
    Status (*attributes)(Display*, Window, XWindowAttributes*) =
        Find<Status (*)(Display*, Window, XWindowAttributes*)>(x11, "XGetWindowAttributes");
    Bool (*translate)(Display*, Window, Window, int, int, int*, int*, Window*) =
        Find<Bool (*)(Display*, Window, Window, int, int, int*, int*, Window*)>(x11, "XTranslateCoordinates");
    XImage* (*image)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int) =
        Find<XImage* (*)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int)>(x11, "XGetImage");
    int (*sync)(Display*, Bool) = Find<int (*)(Display*, Bool)>(x11, "XSync");
    int (*flush)(Display*) = Find<int (*)(Display*)>(x11, "XFlush");
    Atom (*internAtom)(Display*, const char*, Bool) = Find<Atom (*)(Display*, const char*, Bool)>(x11, "XInternAtom");
    int (*property)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*, unsigned long*,
                    unsigned char**) =
        Find<int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*, unsigned long*,
                     unsigned char**)>(x11, "XGetWindowProperty");
    Status (*sendEvent)(Display*, Window, Bool, long, XEvent*) =
        Find<Status (*)(Display*, Window, Bool, long, XEvent*)>(x11, "XSendEvent");
    XErrorHandlerFn (*setErrorHandler)(XErrorHandlerFn) =
        Find<XErrorHandlerFn (*)(XErrorHandlerFn)>(x11, "XSetErrorHandler");
    int (*fakeMotion)(Display*, int, int, int, unsigned long) =
        Find<int (*)(Display*, int, int, int, unsigned long)>(xtst, "XTestFakeMotionEvent");
    int (*fakeButton)(Display*, unsigned int, Bool, unsigned long) =
        Find<int (*)(Display*, unsigned int, Bool, unsigned long)>(xtst, "XTestFakeButtonEvent");
    int (*fakeKey)(Display*, unsigned int, Bool, unsigned long) =
        Find<int (*)(Display*, unsigned int, Bool, unsigned long)>(xtst, "XTestFakeKeyEvent");
    KeyCode (*keycodeOf)(Display*, KeySym) = Find<KeyCode (*)(Display*, KeySym)>(x11, "XKeysymToKeycode");
    XErrorHandlerFn formerHandler = nullptr;

    XClient() = default;
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    ~XClient() {
        if (display) {
            close(display);
            setErrorHandler(formerHandler);
        }
        if (xtst) dlclose(xtst);
        if (x11) dlclose(x11);
    }

    // Whether the X library gave all it is asked for here; FakesInput: and its test extension too.
    bool Usable() const {
        return open && close && queryTree && free && attributes && translate && image && sync && flush && internAtom &&
               property && sendEvent && setErrorHandler;
    }
    bool FakesInput() const { return fakeMotion && fakeButton; }
    // And keys: a key goes down (or up) as the keyboard's would, and stays so until sent otherwise.
    bool FakesKeys() const { return fakeKey && keycodeOf; }
    bool SendKey(KeySym key, bool down) const {
        const KeyCode code = keycodeOf(display, key);
        if (code == 0 || !fakeKey(display, code, down ? True : False, 0)) return false;
        sync(display, False);
        return true;
    }

    // Opens the X server `name` (nullptr: $DISPLAY's), its errors ignored from then on.
    bool Open(const char* name = nullptr) {
        if (!Usable()) return false;
        display = open(name);
        if (display) formerHandler = setErrorHandler(IgnoreXError);
        return display != nullptr;
    }

    enum class Mapped { OrNot, Only };
    // The first top-level window of process `pid` (its _NET_WM_PID), with Mapped::Only the first that
    // is shown (mapped); 0 when there is none.
    Window ProgramWindow(pid_t pid, Mapped mapped = Mapped::OrNot) const {
        Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!queryTree(display, root, &root, &parent, &children, &count)) return 0;
        const Atom pidAtom = internAtom(display, "_NET_WM_PID", False);
        Window found = 0;
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* value = nullptr;
            if (property(display, children[i], pidAtom, 0, 1, False, AnyPropertyType, &type, &format, &items, &after,
                         &value) != Success || value == nullptr)
                continue;
            const bool ours =
                format == 32 && items == 1 && *reinterpret_cast<unsigned long*>(value) == static_cast<unsigned long>(pid);
            free(value);
            XWindowAttributes seen{};
            if (ours && (mapped != Mapped::Only ||
                         (attributes(display, children[i], &seen) && seen.map_state == IsViewable)))
                found = children[i];
        }
        if (children) free(children);
        return found;
    }

    // The close request a desktop sends when its close button is pressed (WM_DELETE_WINDOW).
    bool AskToClose(Window window) const {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = internAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(internAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        const bool sent = sendEvent(display, window, False, NoEventMask, &event) != 0;
        flush(display);
        return sent;
    }

    // Whether the top-level window under the root point (x, y) is `window`.
    bool OnTop(Window window, int x, int y) const {
        int rx = 0, ry = 0;
        Window child = 0;
        const Window root = DefaultRootWindow(display);
        return translate(display, root, root, x, y, &rx, &ry, &child) && child == window;
    }

    // The pointer moved to (x, y) of `window` and its left button pressed and let go there, through the
    // test extension; false when the point cannot be placed on the screen or the extension is missing.
    bool ClickAt(Window window, int x, int y) const {
        if (!FakesInput()) return false;
        int rx = 0, ry = 0;
        Window child = 0;
        if (!translate(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child)) return false;
        fakeMotion(display, -1, rx, ry, 0);
        sync(display, False);
        fakeButton(display, 1, True, 0);
        fakeButton(display, 1, False, 0);
        sync(display, False);
        return true;
    }

    // What the X server shows of `window` in the rectangle (x, y, width, height), row after row as
    // 0xRRGGBB; empty when it cannot be read.
    std::vector<uint32_t> ShownIn(Window window, int x, int y, int width, int height) const {
        std::vector<uint32_t> shown;
        XImage* read = image(display, window, x, y, static_cast<unsigned int>(width), static_cast<unsigned int>(height),
                             AllPlanes, ZPixmap);
        if (read == nullptr) return shown;
        shown.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                shown.push_back(static_cast<uint32_t>(read->f.get_pixel(read, column, row) & 0xFFFFFF));
        read->f.destroy_image(read);
        return shown;
    }

    // The colour the X server shows at (x, y) of `window`, as 0xRRGGBB; -1 when it cannot be read.
    long ShownAt(Window window, int x, int y) const {
        XImage* shown = image(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (shown == nullptr) return -1;
        const unsigned long pixel = shown->f.get_pixel(shown, 0, 0);
        shown->f.destroy_image(shown);
        return static_cast<long>(pixel & 0xFFFFFF);
    }
};

}  // namespace tavrin::testing
