#pragma once

#include <juce_core/juce_core.h>

namespace zivu
{
// Gives an X11 window its name as modern window managers, task bars and window lists read
// it: the _NET_WM_NAME and _NET_WM_ICON_NAME properties in UTF-8 (the framework sets only
// the legacy WM_NAME). `window` is the native handle of a top-level component. Uses a
// connection of its own to the display named by DISPLAY; does nothing without one.
// Message thread.
void setNetWmName(void* window, const juce::String& name);
} // namespace zivu
