#pragma once

#include <juce_core/juce_core.h>

namespace zivu
{
// The user's folders for films and pictures: the folder named by XDG_VIDEOS_DIR or
// XDG_PICTURES_DIR when the variable holds an absolute path, else the one that
// ~/.config/user-dirs.dirs names, else ~/Videos or ~/Pictures. Nothing is created.
juce::File userVideosFolder();
juce::File userPicturesFolder();

// The user's home folder (the HOME variable's, as the framework reads it).
juce::File userHomeFolder();
} // namespace zivu
