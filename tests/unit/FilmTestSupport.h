#pragma once

#include "ScopedEnvironment.h"
#include "TestAudioFiles.h"

#include <string>
#include <vector>

namespace zivu::test
{
// A private temporary folder that also serves as TMPDIR, so the film log of a test goes
// there and tests running at the same time do not share one.
struct FilmTestFolder
{
    TempFolder temp;
    ScopedEnvironment tmpdir { "TMPDIR", temp.folder.getFullPathName().toRawUTF8() };

    juce::File logFile() const { return temp.folder.getChildFile("ZIVU").getChildFile("zivufilm.log"); }
    std::string logText() const { return logFile().loadFileAsString().toStdString(); }

    // The log's lines without their "[%7.2f] " time.
    std::vector<std::string> logMessages() const
    {
        juce::StringArray lines;
        lines.addLines(logFile().loadFileAsString());
        lines.removeEmptyStrings();
        std::vector<std::string> messages;
        for (const auto& line : lines)
            messages.push_back(line.fromFirstOccurrenceOf("] ", false, false).toStdString());
        return messages;
    }

    std::string path(const char* name) const { return temp.file(name).getFullPathName().toStdString(); }
};

// Real films read back with the ffprobe and ffmpeg tools.
inline bool runTool(const juce::StringArray& command, juce::String& output)
{
    juce::ChildProcess process;
    if (! process.start(command))
        return false;
    output = process.readAllProcessOutput();
    return process.waitForProcessToFinish(120000) && process.getExitCode() == 0;
}

inline bool toolsAvailable()
{
    juce::String output;
    return runTool({ "ffprobe", "-version" }, output) && runTool({ "ffmpeg", "-version" }, output);
}

inline juce::var probeStreams(const std::string& path)
{
    juce::String output;
    if (! runTool({ "ffprobe", "-v", "error", "-show_streams", "-of", "json", "file:" + juce::String(path) }, output))
        return {};
    return juce::JSON::parse(output);
}

inline juce::var streamOfType(const juce::var& probe, const char* type)
{
    if (const auto* streams = probe["streams"].getArray())
        for (const auto& stream : *streams)
            if (stream["codec_type"].toString() == type)
                return stream;
    return {};
}

// A BGRA picture in OpenGL's row order (bottom row first) whose pixel (x, row) has blue x,
// green row, red `tag`, alpha 255.
inline std::vector<uint8_t> taggedPicture(int width, int height, uint8_t tag)
{
    std::vector<uint8_t> bytes((size_t) width * (size_t) height * 4);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = bytes.data() + ((size_t) row * (size_t) width + (size_t) x) * 4;
            p[0] = (uint8_t) x;
            p[1] = (uint8_t) row;
            p[2] = tag;
            p[3] = 255;
        }
    return bytes;
}
} // namespace zivu::test
