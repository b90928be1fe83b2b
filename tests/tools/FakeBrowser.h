#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace zivu::guitest
{
// A stand-in xdg-open first on PATH for the object's life: every run appends one line to a
// record, its argument count followed by each argument in angle brackets, as in
// "1 <https://www.quillfen.com/>". Any thread.
class FakeBrowser
{
public:
    FakeBrowser()
    {
        folder.createDirectory();
        const auto script = folder.getChildFile("xdg-open");
        script.replaceWithText("#!/bin/sh\n"
                               "line=\"$#\"\n"
                               "for a in \"$@\"; do line=\"$line <$a>\"; done\n"
                               "printf '%s\\n' \"$line\" >> \"" + record.getFullPathName() + "\"\n",
                               false, false, "\n");
        script.setExecutePermission(true);
        if (const char* path = std::getenv("PATH"))
            previousPath = path;
        ::setenv("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    ~FakeBrowser()
    {
        ::setenv("PATH", previousPath.c_str(), 1);
        folder.deleteRecursively();
    }

    // The runs so far, sorted (runs started together may finish in any order), once there
    // are at least the given number or a few seconds have passed.
    juce::StringArray runs(int atLeast = 0) const
    {
        juce::StringArray lines;
        for (int i = 0; i < 500; ++i)
        {
            lines.clear();
            lines.addLines(record.loadFileAsString());
            lines.removeEmptyStrings();
            if (lines.size() >= atLeast)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        lines.sort(false);
        return lines;
    }

private:
    juce::TemporaryFile folderName;
    juce::File folder { folderName.getFile() };
    juce::File record { folder.getChildFile("record") };
    std::string previousPath;
};
} // namespace zivu::guitest
