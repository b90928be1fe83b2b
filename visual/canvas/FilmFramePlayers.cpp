#include "visual/canvas/FilmFramePlayers.h"

#include "platform/BgraToYuv420.h"
#include "platform/OffscreenGlContext.h"
#include "visual/canvas/TitleCardTexture.h"
#include "visual/gfx/Gfx.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>

namespace zivu
{
using namespace juce::gl;

namespace
{
// The rows of a framebuffer's picture from the top, as GL reads them in bands from the
// bottom: each band is read when its first row is asked for.
struct BandReader
{
    static constexpr int bandRows = 32;
    int width, height;
    std::vector<std::uint8_t>& band;
    int bandBottom; // GL's number of the band's lowest row
    SoftwareComposite* composite; // finishes each row read, when set

    const std::uint8_t* row(int fromTop)
    {
        const int glRow = height - 1 - fromTop;
        if (glRow < bandBottom)
        {
            const int rows = std::min(bandRows, glRow + 1);
            bandBottom = glRow + 1 - rows;
            glReadPixels(0, bandBottom, width, rows, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, band.data());
            if (composite != nullptr)
                for (int r = 0; r < rows; ++r)
                    composite->compositeRow(band.data() + (std::size_t) r * (std::size_t) width * 4, bandBottom + r);
        }
        return band.data() + (std::size_t) (glRow - bandBottom) * (std::size_t) width * 4;
    }
};

// The framebuffer's picture converted for the encoder, each band composited (when a
// software composite is given) and converted while it is still in the cache.
void readBackConverted(unsigned framebuffer, int width, int height, std::vector<std::uint8_t>& band,
                       SoftwareComposite* composite, BgraToYuv420& converter, std::vector<std::uint8_t>& picture)
{
    band.resize((std::size_t) width * 4 * BandReader::bandRows);
    picture.resize(yuv420Bytes(width, height));
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    BandReader reader { width, height, band, height, composite };
    // One reference: small enough for the function wrapper to hold without allocating.
    converter.convert(width, height, BgraToYuv420::packed(picture.data(), width, height),
                      [&reader](int row) { return reader.row(row); });
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
} // namespace

FilmFramePlayers::~FilmFramePlayers()
{
    stop();
}

int FilmFramePlayers::start(Setup setup)
{
    stop();
    shared = std::move(setup);
    const int players = std::max(shared.players, 0);
    {
        const std::lock_guard lock(mutex);
        stopping = false;
        running = 0;
        starting = players;
        // Room for every player to draw a frame, and for two finished ones to wait their turn.
        slots.clear();
        for (int i = 0; i < players + 2; ++i)
            slots.push_back(std::make_unique<Slot>());
    }
    OffscreenGlContext::setSoftwareRasterThreads(shared.rasterThreads);
    for (int i = 0; i < players; ++i)
        threads.emplace_back([this] { run(shared); });

    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return starting == 0; });
    return running;
}

void FilmFramePlayers::stop()
{
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    for (auto& thread : threads)
        thread.join();
    threads.clear();
}

GfxRecord* FilmFramePlayers::recordFor(int64_t frame)
{
    const std::lock_guard lock(mutex);
    if (slots.empty())
        return nullptr;
    Slot& slot = *slots[(size_t) (frame % (int64_t) slots.size())];
    if (slot.frame != -1)
        return nullptr;
    slot.record.clear();
    return &slot.record;
}

void FilmFramePlayers::recorded(int64_t frame)
{
    {
        const std::lock_guard lock(mutex);
        Slot& slot = *slots[(size_t) (frame % (int64_t) slots.size())];
        slot.frame = frame;
        slot.recorded = true;
        slot.claimed = slot.pictured = slot.taken = false;
        slot.passed = 0;
    }
    changed.notify_all();
}

std::vector<std::uint8_t>* FilmFramePlayers::pictureOf(int64_t frame, int timeoutMs)
{
    std::unique_lock lock(mutex);
    Slot& slot = *slots[(size_t) (frame % (int64_t) slots.size())];
    const auto ready = [&] { return slot.frame == frame && slot.pictured; };
    if (! changed.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)), ready))
        return nullptr;
    return &slot.picture;
}

void FilmFramePlayers::taken(int64_t frame)
{
    {
        const std::lock_guard lock(mutex);
        Slot& slot = *slots[(size_t) (frame % (int64_t) slots.size())];
        slot.taken = true;
        freeIfDone(slot);
    }
    changed.notify_all();
}

void FilmFramePlayers::freeIfDone(Slot& slot)
{
    if (slot.taken && slot.passed >= running)
    {
        slot.frame = -1;
        slot.recorded = false;
    }
}

void FilmFramePlayers::run(const Setup& setup)
{
    OffscreenGlContext gl;
    juce::OpenGLContext contextObject; // the framework's classes want one; it is never attached
    Gfx gfx;
    juce::OpenGLFrameBuffer film;
    unsigned titleCard = 0;
    std::vector<std::uint8_t> band; // rows of the picture as read back, BGRA
    std::vector<std::uint8_t> glow; // the frame's glow as read back, BGRA
    SoftwareComposite composite;
    BgraToYuv420 converter;
    const bool contextMade = gl.create();
    bool ready = contextMade && setup.fonts != nullptr;
    if (ready)
        ready = gfx.setUpGL(contextObject, setup.fonts) && gfx.fontAtlas != 0;
    // The software renderer's last pass (and the card over it) costs it more than the rest
    // of the frame's end together; done on the CPU as each band is read, it costs a fraction
    // of that. The picture is then read from the scene itself, as it is where the renderer
    // composites in place.
    const bool finishOnCpu = ready && ! setup.rendererFinish;
    const bool pictureInScene = finishOnCpu || (ready && gfx.compositesInPlace());
    if (ready)
        ready = pictureInScene || film.initialise(contextObject, setup.width, setup.height);
    if (ready && ! setup.titleCard.empty() && ! finishOnCpu)
    {
        titleCard = uploadTitleCard(gfx, setup.width, setup.height, setup.titleCard);
        ready = titleCard != 0;
    }
    if (ready && finishOnCpu)
    {
        ready = gfx.prepareSoftwareComposite(setup.width, setup.height, composite,
                                             setup.titleCard.empty() ? nullptr : setup.titleCard.data());
        gfx.setCompositeOnCpu(ready);
    }
    {
        const std::lock_guard lock(mutex);
        --starting;
        running += ready ? 1 : 0;
    }
    changed.notify_all();

    for (int64_t n = 0; ready; ++n)
    {
        std::unique_lock lock(mutex);
        Slot& slot = *slots[(size_t) (n % (int64_t) slots.size())];
        changed.wait(lock, [&] { return stopping || (slot.frame == n && slot.recorded); });
        if (stopping)
            break;
        const bool mine = ! slot.claimed;
        slot.claimed = true;
        lock.unlock();

        if (mine)
        {
            gfx.play(slot.record, true, pictureInScene ? Gfx::sceneTarget : film.getFrameBufferID());
            const unsigned picture = pictureInScene ? gfx.sceneFramebuffer() : film.getFrameBufferID();
            // Finished on the CPU (the card included), or by the renderer with the card over it.
            const bool onCpu = finishOnCpu && gfx.beginSoftwareComposite(composite, glow);
            if (titleCard != 0 && ! onCpu)
                gfx.blitTextureParts(titleCard, picture, setup.width, setup.height, setup.titleCardParts);
            readBackConverted(picture, setup.width, setup.height, band, onCpu ? &composite : nullptr, converter,
                              slot.picture);
        }
        else if (slot.record.changesTextures())
        {
            gfx.play(slot.record, false, 0);
        }

        lock.lock();
        slot.pictured = slot.pictured || mine;
        ++slot.passed;
        freeIfDone(slot);
        lock.unlock();
        changed.notify_all();
    }

    if (! contextMade)
        return;
    if (titleCard != 0)
        gfx.deleteTexture(titleCard);
    film.release();
    gfx.destroyGL();
}
} // namespace zivu
