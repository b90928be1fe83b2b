/*
 * Sets both name properties on the given window through a display connection that each call opens
 * and closes.
 */
#include "app/standalone/X11WindowName.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zivu
{
void setNetWmName(void* window, const juce::String& name)
{
    if (window == nullptr)
        return;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;

    const auto utf8 = name.toStdString();
    const Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
    // The handle is the X window id; format 8 with the byte count stores exactly the UTF-8 bytes.
    for (const char* property : { "_NET_WM_NAME", "_NET_WM_ICON_NAME" })
        XChangeProperty(display, (Window) (juce::pointer_sized_uint) window, XInternAtom(display, property, False),
                        utf8String, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.data()),
                        (int) utf8.size());
    // Waits until the server has applied both changes before the connection closes.
    XSync(display, False);
    XCloseDisplay(display);
}
} // namespace zivu
