#pragma once

#include "engine/OfflineRender.h"

#include <atomic>

namespace zivu
{
// A processor's offline render: the record that the set-up fills (constructor, message
// thread) and the offline film's driver advances (render thread), and the flag that the
// driver raises once, when the film is complete or has failed, for the editor to report.
class OfflinePort
{
public:
    // Any thread after construction: the process renders a film from a file.
    bool active() const noexcept { return record.active; }
    // Any thread: the film is complete or has failed.
    bool finished() const noexcept { return done.load(); }
    // Render thread, or the set-up when it fails.
    void finish() noexcept { done.exchange(true); }

    OfflineRender& render() noexcept { return record; }
    const OfflineRender& render() const noexcept { return record; }
    const juce::String& outputPath() const noexcept { return record.outputPath; }

private:
    OfflineRender record;
    std::atomic<bool> done { false };
};
} // namespace zivu
