#pragma once

#include <functional>

namespace zivu
{
// What the process does when its connection to the X display breaks (the X server ended or
// went away). Xlib then calls its I/O error handler and ends the process as soon as that
// returns, with nothing of the program's own cleaned up; the framework's handler only stops
// its message loop.
//
// With this, the first thread that meets the broken connection calls `ending` once (other
// threads that meet it wait for the end) and the process ends with the status `ending`
// returns, without the process's exit handlers, since other threads may still be inside
// Xlib or the framework. `ending` must not use the display. Call it after the framework has
// set up its windowing (it replaces the framework's handler), on the message thread.
void whenDisplayConnectionIsLost(std::function<int()> ending);
} // namespace zivu
