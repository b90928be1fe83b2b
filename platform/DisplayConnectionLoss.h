#pragma once

#include <functional>

namespace zivu
{
// What the process does when its connection to the X display breaks (the X server ended or
// went away). Xlib then calls its I/O error handler and ends the process as soon as that
// returns, with nothing of the program's own cleaned up; the framework's handler only stops
// its message loop; and the GL driver (Mesa's GLX) may read the broken connection's missing
// replies and crash instead.
//
// With these, the first thread that meets the broken connection, in Xlib or as a crash
// while the display is gone, has `ending` called once (other threads that meet it wait for
// the end) and the process ends with the status `ending` returns, without the process's
// exit handlers, since other threads may still be inside Xlib or the framework. `ending`
// must not use the display.

// Main thread, before the framework starts: opens a connection of the process's own to the
// display `name` and keeps it for the process's life, to tell a crash caused by the display's
// loss from any other (which ends the process as it would have). False when there is no
// display.
bool watchDisplay(const char* name);

// Sets the ending, replacing the one before (it waits while an ending runs), and takes the
// I/O error handler over. Message thread.
void whenDisplayConnectionIsLost(std::function<int()> ending);

// Message thread, once: runs `open`, which makes the framework connect to the display with
// its own I/O error handler, and takes the handler over afterwards. A loss while `open` runs
// (Xlib ends the process through the framework's handler) or `open` returning false (the
// framework found no display) ends the process with the ending.
void openFrameworkDisplay(const std::function<bool()>& open);
} // namespace zivu
