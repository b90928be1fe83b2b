#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace zivu
{
// The program's folder for the user's settings: "Quillfen/ZIVU" under $XDG_CONFIG_HOME
// when it is set to an absolute path, else under ~/.config. Not created here.
juce::File zivuConfigFolder();

// The preferences file, zivuConfigFolder()/"prefs.xml", and the options it is opened with:
// XML, case-sensitive keys, written 300 ms after a change, no process lock; never written
// in a process started for an offline render.
juce::File appPrefsFile();
juce::PropertiesFile::Options appPrefsOptions();

// The preferences shared by every editor of the process, created on the first call (the
// file is read when it exists; an unreadable one starts empty, and one that could hang or
// crash the reader is moved aside first, see openSettingsFile) and kept until the process
// exits, when what is still unsaved is written. Message thread only.
juce::PropertiesFile& appPrefs();

// The user presets folder beside the preferences file, created (with its parents) on
// every call; a failure to create it is not reported.
juce::File presetsFolder();
} // namespace zivu
