/*
 * Makes a windowless GLX context on its own display connection. create opens the connection, picks
 * a pbuffer-capable 8-bit RGBA configuration, makes the context and a 16 by 16 pbuffer, then makes
 * them current. The destructor undoes whichever of those steps succeeded, so a create that fails
 * part-way leaves its cleanup to destruction.
 */
#include "platform/OffscreenGlContext.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

namespace zivu
{
struct OffscreenGlContext::Native
{
    Display* display = nullptr;
    GLXContext context = nullptr;
    GLXPbuffer pbuffer = 0;
};

OffscreenGlContext::OffscreenGlContext() : native(std::make_unique<Native>()) {}

OffscreenGlContext::~OffscreenGlContext()
{
    // Nothing was opened: the connection failed, or create was never called.
    if (native->display == nullptr)
        return;
    // Unbound first when it is current here, so destroying the context is not put off while it is
    // still bound.
    if (native->context != nullptr && glXGetCurrentContext() == native->context)
        glXMakeContextCurrent(native->display, None, None, nullptr);
    if (native->pbuffer != 0)
        glXDestroyPbuffer(native->display, native->pbuffer);
    if (native->context != nullptr)
        glXDestroyContext(native->display, native->context);
    XCloseDisplay(native->display);
}

bool OffscreenGlContext::create()
{
    native->display = XOpenDisplay(nullptr);
    if (native->display == nullptr)
    {
        error = "no X display";
        return false;
    }

    const int attributes[] = { GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8,
                               GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8, None };
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(native->display, DefaultScreen(native->display), attributes, &count);
    if (configs == nullptr || count < 1)
    {
        if (configs != nullptr)
            XFree(configs);
        error = "no GLX configuration with a pbuffer";
        return false;
    }
    // The configuration handle is copied out before the array holding it is freed.
    const GLXFBConfig config = configs[0];
    XFree(configs);

    native->context = glXCreateNewContext(native->display, config, GLX_RGBA_TYPE, nullptr, True);
    if (native->context == nullptr)
    {
        error = "no GLX context";
        return false;
    }
    // Kept small: it only gives makeCurrent a drawable to bind.
    const int size[] = { GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None };
    native->pbuffer = glXCreatePbuffer(native->display, config, size);
    if (native->pbuffer == 0)
    {
        error = "no GLX pbuffer";
        return false;
    }
    if (! makeCurrent())
    {
        error = "the GLX context cannot be made current";
        return false;
    }
    return true;
}

void OffscreenGlContext::setSoftwareRasterThreads(int threads)
{
    // Read once, at the first call, so the value this function sets is never later taken for the
    // user's own choice. A negative count leaves the variable alone.
    static const bool userChose = std::getenv("LP_NUM_THREADS") != nullptr;
    if (! userChose && threads >= 0)
        setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
}

bool OffscreenGlContext::makeCurrent()
{
    return native->context != nullptr
        && glXMakeContextCurrent(native->display, native->pbuffer, native->pbuffer, native->context) == True;
}

void OffscreenGlContext::release()
{
    if (native->display != nullptr)
        glXMakeContextCurrent(native->display, None, None, nullptr);
}
} // namespace zivu
