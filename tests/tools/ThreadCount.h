#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

namespace zivu::guitest
{
// The threads of this process now, all of them or those whose name starts with prefix.
inline int threadCount(const juce::String& prefix = {})
{
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        if (prefix.isEmpty()
            || juce::File(task.path().string() + "/comm").loadFileAsString().trim().startsWith(prefix))
            ++n;
    return n;
}
} // namespace zivu::guitest
