#include "film/TitleCard.h"

#include "engine/ZivuProcessor.h"
#include "film/TitleCardDebug.h"
#include "visual/gfx/Gfx.h"

#include <atomic>
#include <cstdlib>
#include <memory>

namespace zivu
{
using namespace juce::gl;

juce::Image drawTitleCardSafely(int w, int h, const OverlaySettings& settings, const juce::String& loadedFileName,
                                const Palette& palette, int timeoutMs)
{
    // On the message thread, or while holding its lock (the GL thread does while the
    // editor's components are painted into the frame), nobody else can be drawing text.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager())
        return drawTitleCard(w, h, settings, loadedFileName, palette);

    const auto post = [](std::function<void()> call) { return juce::MessageManager::callAsync(std::move(call)); };
    return drawTitleCardThrough(post, w, h, settings, loadedFileName, palette, timeoutMs);
}

juce::Image drawTitleCardThrough(const TitleCardPoster& post, int w, int h, const OverlaySettings& settings,
                                 const juce::String& loadedFileName, const Palette& palette, int timeoutMs)
{
    // Shared with the posted call, which may outlive this wait.
    struct Job
    {
        int w, h;
        OverlaySettings settings;
        juce::String loadedFileName;
        Palette palette;
        std::atomic<bool> abandoned { false };
        juce::Image result;
        juce::WaitableEvent done;
    };
    auto job = std::make_shared<Job>();
    job->w = w;
    job->h = h;
    job->settings = settings;
    job->loadedFileName = loadedFileName;
    job->palette = palette;

    const bool posted = post([job] {
        if (job->abandoned)
            return;
        job->result = drawTitleCard(job->w, job->h, job->settings, job->loadedFileName, job->palette);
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

bool prepareTitleCard(ZivuProcessor& processor, int w, int h, const Palette& palette,
                      const TitleCardDebugFiles& debugFiles, std::vector<uint8_t>& overlayPixels,
                      std::vector<uint8_t>& uploadBuffer, int timeoutMs)
{
    const auto settings = processor.getOverlaySettings();
    if (debugFiles.enabled)
        appendTitleCardLog(debugFiles.logPath, w, h, settings);
    if (settings.templateIndex == 0 && ! settings.mark)
        return false;

    juce::String loadedFileName;
    if (processor.player.loaded)
    {
        const juce::ScopedLock lock(processor.player.playerLock);
        if (processor.player.loaded)
            loadedFileName = processor.player.fileName;
    }

    const auto image = drawTitleCardSafely(w, h, settings, loadedFileName, palette, timeoutMs);
    if (! image.isValid())
        return false;
    if (debugFiles.enabled)
        replaceTitleCardImage(debugFiles.imagePath, image);
    premultipliedToStraightRgba(image, overlayPixels, uploadBuffer);
    return true;
}

unsigned uploadTitleCard(Gfx& gfx, int w, int h, const std::vector<uint8_t>& rgba)
{
    if (w < 1 || h < 1 || rgba.size() < (size_t) w * (size_t) h * 4)
        return 0;
    const unsigned texture = gfx.createTexture(w, h);
    if (texture == 0)
        return 0;

    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

unsigned buildOverlay(Gfx& gfx, ZivuProcessor& processor, int w, int h, const Palette& palette,
                      unsigned previousTexture, std::vector<uint8_t>& overlayPixels,
                      std::vector<uint8_t>& uploadBuffer)
{
    if (previousTexture != 0)
    {
        const GLuint name = previousTexture;
        glDeleteTextures(1, &name);
    }
    if (! prepareTitleCard(processor, w, h, palette, TitleCardDebugFiles::fromEnvironment(), overlayPixels,
                           uploadBuffer))
        return 0;
    return uploadTitleCard(gfx, w, h, uploadBuffer);
}
} // namespace zivu
