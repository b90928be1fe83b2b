#include "platform/UserFolders.h"

#include <cstdlib>

namespace zivu
{
namespace
{
juce::File xdgFolder(const char* variable, juce::File::SpecialLocationType fallback)
{
    // A relative value is not a valid XDG folder and is ignored, as when unset.
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/')
        return juce::File(juce::String::fromUTF8(value));
    return juce::File::getSpecialLocation(fallback);
}
} // namespace

juce::File userVideosFolder()
{
    return xdgFolder("XDG_VIDEOS_DIR", juce::File::userMoviesDirectory);
}

juce::File userPicturesFolder()
{
    return xdgFolder("XDG_PICTURES_DIR", juce::File::userPicturesDirectory);
}

juce::File userHomeFolder()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}
} // namespace zivu
