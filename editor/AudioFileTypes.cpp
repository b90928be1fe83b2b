/*
 * Tells audio files by path. The case-insensitive check accepts eleven extensions, while the
 * dialog pattern lists only nine, leaving out .wma and .mp4.
 */
#include "editor/AudioFileTypes.h"

namespace zivu
{
const char* const audioDialogPatterns = "*.wav;*.aif;*.aiff;*.flac;*.mp3;*.m4a;*.aac;*.ogg;*.caf";

bool hasAudioExtension(const juce::String& path)
{
    static const char* const extensions[] = { ".wav", ".aif", ".aiff", ".flac", ".mp3", ".m4a",
                                              ".aac", ".ogg", ".caf", ".wma", ".mp4" };
    // Lowercasing once lets ".WAV" or ".Flac" match the lowercase table.
    const auto lower = path.toLowerCase();
    for (const char* extension : extensions)
        if (lower.endsWith(extension))
            return true;
    return false;
}
} // namespace zivu
