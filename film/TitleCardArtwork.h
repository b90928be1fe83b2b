#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zivu
{
// Loads the title card's artwork, a PNG or JPEG file, from a full path, as a premultiplied
// ARGB image. Only a regular file is read, after following links: a folder, device, FIFO
// or socket, a relative path, another format, a damaged or cut-off file, or a picture of
// more than 64 M pixels gives an invalid image. The file is checked on the opened
// descriptor, so it cannot be swapped between check and read, and opening never waits on
// a FIFO. Any thread; no fonts involved.
juce::Image loadTitleCardArtwork(const juce::String& path);
} // namespace zivu
