#include "film/TitleCard.h"

#include "film/TitleCardDebug.h"

#include <atomic>
#include <cstdlib>
#include <memory>

namespace zivu
{
juce::Image drawTitleCardSafely(int w, int h, const OverlaySettings& settings, const juce::String& loadedFileName,
                                const TitleCardColours& colours, int timeoutMs)
{
    // On the message thread, or while holding its lock (the GL thread does while the
    // editor's components are painted into the frame), nobody else can be drawing text.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager())
        return drawTitleCard(w, h, settings, loadedFileName, colours);

    const auto post = [](std::function<void()> call) { return juce::MessageManager::callAsync(std::move(call)); };
    return drawTitleCardThrough(post, w, h, settings, loadedFileName, colours, timeoutMs);
}

juce::Image drawTitleCardThrough(const TitleCardPoster& post, int w, int h, const OverlaySettings& settings,
                                 const juce::String& loadedFileName, const TitleCardColours& colours, int timeoutMs)
{
    // Shared with the posted call, which may outlive this wait.
    struct Job
    {
        int w, h;
        OverlaySettings settings;
        juce::String loadedFileName;
        TitleCardColours colours;
        std::atomic<bool> abandoned { false };
        juce::Image result;
        juce::WaitableEvent done;
    };
    auto job = std::make_shared<Job>();
    job->w = w;
    job->h = h;
    job->settings = settings;
    job->loadedFileName = loadedFileName;
    job->colours = colours;

    const bool posted = post([job] {
        if (job->abandoned)
            return;
        job->result = drawTitleCard(job->w, job->h, job->settings, job->loadedFileName, job->colours);
        job->done.signal();
    });
    if (! posted)
        return {};

    // The message thread may be waiting for this thread (an editor closing stops the GL
    // thread): rather than deadlock, go without a card.
    if (! job->done.wait(timeoutMs))
    {
        job->abandoned = true;
        return {};
    }
    return job->result;
}

TitleCardDebugFiles TitleCardDebugFiles::fromEnvironment()
{
    static const bool enabled = std::getenv("ZIVU_SYSLOG") != nullptr;
    TitleCardDebugFiles files;
    files.enabled = enabled;
    return files;
}

bool prepareTitleCard(const TitleCardValues& values, int w, int h, const TitleCardDebugFiles& debugFiles,
                      std::vector<uint8_t>& overlayPixels, std::vector<uint8_t>& uploadBuffer, int timeoutMs)
{
    const auto& settings = values.settings;
    if (debugFiles.enabled)
        appendTitleCardLog(debugFiles.logPath, w, h, settings);
    if (settings.templateIndex == 0 && ! settings.mark)
        return false;

    const auto image = drawTitleCardSafely(w, h, settings, values.loadedFileName, values.colours, timeoutMs);
    if (! image.isValid())
        return false;
    if (debugFiles.enabled)
        replaceTitleCardImage(debugFiles.imagePath, image);
    premultipliedToStraightRgba(image, overlayPixels, uploadBuffer);
    return true;
}
} // namespace zivu
