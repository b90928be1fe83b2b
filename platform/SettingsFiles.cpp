/*
 * Checks the framework's properties file before the framework reads it, and cleans it after
 * loading. Before the file is handed over, it must be a regular file, read without blocking and
 * capped one byte past a size limit, whose text is XML within the nesting limit; otherwise it is
 * moved aside or unlinked. After loading, values that start with "<" but fail the same XML check
 * are dropped and the file is saved again. openSettingsFile sets this order, and
 * settingsFileProblem is built on readRegularFileWithin.
 */
#include "platform/SettingsFiles.h"

#include "platform/NestingLimits.h"
#include "platform/RegularFileStream.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace zivu
{
bool readRegularFileWithin(const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes,
                           juce::String& reason)
{
    // Cleared first, so a refused file never leaves earlier contents behind in bytes.
    bytes.reset();
    auto stream = openRegularFile(file, reason);
    if (stream == nullptr)
        return false;
    const auto tooLarge = "larger than " + juce::String(maxBytes) + " bytes";
    if (stream->getTotalLength() > maxBytes)
    {
        reason = tooLarge;
        return false;
    }
    // The size on record can be wrong (a file still growing, a kernel file): read at most
    // one byte past the limit to find out.
    juce::MemoryOutputStream out;
    char buffer[16384];
    for (;;)
    {
        // room is what may still be read up to maxBytes + 1: with maxBytes 20000 and 16384 bytes
        // kept, the next read asks for min(16384, 3617) = 3617, so one byte past the limit is
        // enough to refuse the file.
        const auto room = maxBytes + 1 - (juce::int64) out.getDataSize();
        const int n = stream->read(buffer, (int) std::min<juce::int64>((juce::int64) sizeof(buffer), room));
        if (n <= 0)
            break;
        out.write(buffer, (size_t) n);
        if ((juce::int64) out.getDataSize() > maxBytes)
        {
            reason = tooLarge;
            return false;
        }
    }
    bytes.replaceAll(out.getData(), out.getDataSize());
    return true;
}

juce::String settingsFileProblem(const juce::File& file)
{
    if (pathKind(file) == PathKind::none)
        return {};
    juce::MemoryBlock bytes;
    juce::String reason;
    if (! readRegularFileWithin(file, maxSettingsFileBytes, bytes, reason))
        return reason;
    if (! isPlainXmlWithinDepth(static_cast<const char*>(bytes.getData()), bytes.getSize()))
        return "not plain XML of at most " + juce::String(maxNestingDepth) + " levels";
    return {};
}

int removeUnsafeXmlValues(juce::PropertySet& settings)
{
    auto& values = settings.getAllProperties();
    juce::StringArray unsafe;
    for (int i = 0; i < values.size(); ++i)
    {
        // Trimmed first, so a value with white space before its "<" is checked as well.
        const auto text = values.getAllValues()[i].trimStart();
        if (text.startsWithChar('<') && ! isPlainXmlWithinDepth(text))
            unsafe.add(values.getAllKeys()[i]);
    }
    // Keys are gathered first and removed afterwards, so the loop never runs over a set that
    // shrinks under its index.
    for (const auto& key : unsafe)
        settings.removeValue(key);
    return unsafe.size();
}

std::unique_ptr<juce::PropertiesFile> openSettingsFile(const juce::File& file,
                                                       const juce::PropertiesFile::Options& options)
{
    if (settingsFileProblem(file).isNotEmpty())
    {
        const auto path = file.getFullPathName();
        const juce::File aside(path + ".unreadable");
        aside.deleteRecursively();
        // Renaming keeps the refused file under the ".unreadable" name; only when that fails is it
        // unlinked, and when both fail the settings get an empty File and stay in memory.
        if (std::rename(path.toRawUTF8(), aside.getFullPathName().toRawUTF8()) != 0 && ::unlink(path.toRawUTF8()) != 0)
            return std::make_unique<juce::PropertiesFile>(juce::File(), options);
    }
    auto settings = std::make_unique<juce::PropertiesFile>(file, options);
    // Saved only when something was removed, so an untouched file is not rewritten here.
    if (removeUnsafeXmlValues(*settings) > 0)
        settings->saveIfNeeded();
    return settings;
}
} // namespace zivu
