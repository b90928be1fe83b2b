#pragma once

#include <juce_core/juce_core.h>

namespace zivu
{
// Whether the path ends, in any letter case, with one of the eleven extensions that a drop
// accepts: .wav .aif .aiff .flac .mp3 .m4a .aac .ogg .caf .wma .mp4.
bool hasAudioExtension(const juce::String& path);

// The open dialog's patterns: the first nine accepted extensions.
extern const char* const audioDialogPatterns;
} // namespace zivu
