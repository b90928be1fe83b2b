#pragma once

#include <juce_core/juce_core.h>

namespace zivu
{
// Shows the folder that holds the file in the user's file manager.
void revealInFileManager(const juce::File& file);

// Opens the folder in the user's file manager.
//
// Both start xdg-open (looked up on PATH) with the folder's full path as its only argument,
// without a shell, so every character of the path arrives unchanged. Its standard streams
// go to /dev/null and it runs detached (never left as a zombie). Nothing happens when
// xdg-open is missing or the folder does not exist. They return without waiting for it.
void openFolder(const juce::File& folder);

// Opens a web page in the user's browser: xdg-open with the address as its only argument,
// run as above. Only "https://" and "http://" addresses are passed on; the caller decides
// which of those may be opened.
void openWebPage(const juce::String& url);
} // namespace zivu
