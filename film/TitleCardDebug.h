#pragma once

#include "film/OverlaySettings.h"

#include <juce_graphics/juce_graphics.h>

namespace zivu
{
// The title card's debug files, written only when they are switched on (see
// TitleCardDebugFiles). Both live in a shared folder such as /tmp, so neither is ever
// opened through a symbolic link and a new file is private to the user. Any thread.

// Appends "buildOverlay WxH tmpl T title '...' art '...' mark M alpha A" with the stored
// settings. False when the line could not be written.
bool appendTitleCardLog(const juce::String& path, int w, int h, const OverlaySettings& settings);

// Removes whatever is at path (a link itself, not its target) and writes the image there
// as a new PNG file. False when it could not be written.
bool replaceTitleCardImage(const juce::String& path, const juce::Image& image);
} // namespace zivu
