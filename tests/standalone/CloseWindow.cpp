// Asks the top-level window with the given id (as xdotool prints it) to close, as a
// window manager's close button does (WM_DELETE_WINDOW), so the application quits the
// way a user quits it. With "--atoms" it only creates the atoms that a window manager
// would have created: the framework looks them up without creating them, so on a bare
// X server they must exist before the application starts.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s window-id | --atoms\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XInternAtom(display, "WM_TAKE_FOCUS", False);
    XInternAtom(display, "_NET_WM_PING", False);
    if (std::strcmp(argv[1], "--atoms") == 0)
    {
        XCloseDisplay(display);
        return 0;
    }

    const Window window = (Window) std::strtoul(argv[1], nullptr, 0);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) deleteWindow;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}
