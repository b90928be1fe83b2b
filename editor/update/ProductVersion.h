#pragma once

namespace zivu
{
// The program's version, from the build's one version setting: the plug-in's own, the one
// the update check sends and compares with, and the one the update menu and the about
// panel show.
inline constexpr const char* productVersion = JucePlugin_VersionString;
} // namespace zivu
