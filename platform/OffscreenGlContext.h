#pragma once

#include <memory>
#include <string>

namespace zivu
{
// An OpenGL context of our own, with no window: a connection of its own to the X display
// named by DISPLAY, a GLX context like the framework's (the newest compatibility profile)
// and a small pbuffer to make it current with; everything is drawn into framebuffer objects.
// Its own connection gives it a renderer of its own: Mesa's software renderer runs the
// passes of contexts on separate connections side by side.
//
// create, makeCurrent and the destructor run on the thread that draws with it; it stays
// current on that thread until release or destruction.
class OffscreenGlContext
{
public:
    OffscreenGlContext();
    ~OffscreenGlContext();

    // Opens the connection and makes the context; false with a reason in error.
    bool create();
    // How many threads Mesa's software renderer gives each context created from now on (its
    // LP_NUM_THREADS; 0: none, it draws on the thread that calls GL), unless the user chose
    // a number there. Call it before the threads that create the contexts start: it changes
    // the process's environment.
    static void setSoftwareRasterThreads(int threads);
    // Makes it current on the calling thread.
    bool makeCurrent();
    // Leaves the calling thread without a current context.
    void release();

    std::string error;

    OffscreenGlContext(const OffscreenGlContext&) = delete;
    OffscreenGlContext& operator=(const OffscreenGlContext&) = delete;

private:
    struct Native;
    std::unique_ptr<Native> native;
};
} // namespace zivu
