// Makes one deliberate GL error (glEnable with an enum that names nothing) in a context of
// its own on the display, so that a test can see that the GL driver's error report, where
// the test reads it, really shows errors. Exits 0 when the driver flagged the error
// (glGetError), 1 when it did not, 2 when there is no display or context.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    int attributes[] = { GLX_RGBA, GLX_DOUBLEBUFFER, None };
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    GLXContext context = visual != nullptr ? glXCreateContext(display, visual, nullptr, True) : nullptr;
    if (context == nullptr)
    {
        std::fprintf(stderr, "no GL context\n");
        return 2;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 16, 16, 0, 0, 0);
    glXMakeCurrent(display, window, context);
    glEnable(0xffff);
    const GLenum error = glGetError();
    glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, context);
    XDestroyWindow(display, window);
    XFree(visual);
    XCloseDisplay(display);
    return error == GL_INVALID_ENUM ? 0 : 1;
}
