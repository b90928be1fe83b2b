#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace zivu
{
// Reads a whole file of at most maxBytes into bytes. Only a regular file is read, opened
// without blocking (openRegularFile), so a FIFO, a device or a link to one is refused at
// once, and no more than maxBytes + 1 bytes are ever read, so a file that grows without
// end cannot fill memory. False, with a short reason ("no such file", "not a regular
// file", "larger than N bytes", ...), otherwise. Any thread.
bool readRegularFileWithin(const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes,
                           juce::String& reason);

// Nothing the program keeps in a properties file comes near this.
inline constexpr juce::int64 maxSettingsFileBytes = 4 * 1024 * 1024;

// Why the framework must not read the properties file at path, or empty text when it may:
// the path holds nothing, or a regular file of at most maxSettingsFileBytes whose text is
// plain XML within the nesting limit (isPlainXmlWithinDepth).
juce::String settingsFileProblem(const juce::File& file);

// Removes every value that the framework would parse as XML (one whose text starts with
// "<" after white space) unless it is plain XML within the nesting limit: the framework
// parses every value when it saves the file, and some values when they are read. Returns
// how many were removed.
int removeUnsafeXmlValues(juce::PropertySet& settings);

// The framework's properties file at path, opened so that reading it can neither hang,
// crash nor fill memory: a file that settingsFileProblem refuses is first moved aside to
// the same name plus ".unreadable" (replacing an older one), so the settings start empty
// as with any unreadable file and the next save writes a good one; then values that are
// unsafe XML are removed. When the refused file can be neither moved nor deleted, the
// settings live in memory only. Message thread.
std::unique_ptr<juce::PropertiesFile> openSettingsFile(const juce::File& file,
                                                       const juce::PropertiesFile::Options& options);
} // namespace zivu
