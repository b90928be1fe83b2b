#include "FrameRig.h"

#include "visual/canvas/TileDrawing.h"

#include "visual/kit/DrawHelpers.h"
#include "visual/analysis/MeterUpdate.h"
#include "visual/Palette.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace zivu::bench
{
using namespace juce::gl;

namespace
{
using Clock = std::chrono::steady_clock;

// Adds the time since the last lap to a phase.
class Laps
{
public:
    explicit Laps(bool fenceGl) : fenced(fenceGl) {}

    void lap(double& phase)
    {
        const auto t = Clock::now();
        phase += std::chrono::duration<double, std::milli>(t - last).count();
        last = t;
    }
    // A GL phase: with fences, its GL work is waited for first.
    void glLap(double& phase)
    {
        if (fenced)
            glFinish();
        lap(phase);
    }
    double sinceStart() const { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

    // Milliseconds of CPU time this thread has used.
    static double threadCpu()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    }

private:
    bool fenced;
    Clock::time_point start = Clock::now(), last = start;
};
} // namespace

FrameRig::FrameRig()
    : left((size_t) samplesPerFrame), right((size_t) samplesPerFrame)
{
    meters.resetValues();
    gfx.prepareFontAtlas();
    engine.prepare(sampleRate);
}

bool FrameRig::setUp(juce::OpenGLContext& context)
{
    gfx.context = &context;
    if (! gfx.initGL())
    {
        error = "the renderer's programs: " + gfx.lastError;
        return false;
    }
    glGenBuffers(1, &gfx.vertexBuffer);
    gfx.buildFontAtlas();
    analysis.setSampleRate(engine.sampleRate.load());
    tiles.contextCreated();
    if (! target.initialise(context, width, height))
    {
        error = "no 1280 x 720 framebuffer";
        return false;
    }
    return true;
}

void FrameRig::tearDown()
{
    tiles.contextClosing(gfx);
    target.release();
    gfx.destroyGL();
}

void FrameRig::renewContents()
{
    tiles.contextClosing(gfx);
    tiles.contextCreated();
}

void FrameRig::setTiles(int grid, const std::vector<int>& ids)
{
    settings.grid.exchange(grid);
    tiles.setTiles(ids);
}

PhaseTimes FrameRig::renderFrame(bool fenced)
{
    audio.next(left.data(), right.data(), samplesPerFrame);
    engine.process(left.data(), right.data(), samplesPerFrame);
    now += (double) samplesPerFrame / sampleRate;

    PhaseTimes times;
    Laps laps(fenced);
    double setUpTime = 0.0;

    // Canvas::renderOpenGL, the clock on the scripted time.
    look = LookValues::read(settings);
    clock.advance(now, look.speed);
    analysis.analyseFrame(engine, now, HostInfo {}, look.sensitivity);
    updateMeters(meters, engine, historyConsumer, MeterHostValues { samplesPerFrame, 120.0, false, false },
                 settings.meterResetRequest, settings.loudnessTarget.load(), clock.frameDt);
    laps.lap(times.analysis);
    tiles.syncTiles(gfx, settings);
    tiles.autoCycleVisuals(analysis.barWrap, settings.autoCycleBars.load());
    const int top = topInset;

    // Canvas::drawTiles.
    const Palette& palette = paletteFor(settings.palette.load());
    gfx.beginFrame(width, height);
    gridRects(settings.grid.load(), 0.0f, (float) top, (float) width, (float) (height - top), tileRects);
    frameHotSpots.clear();
    laps.glLap(setUpTime);

    for (int i = 0; i < (int) tileRects.size(); ++i)
    {
        const RectF inset = insetTile(tileRects[(size_t) i]);
        gfx.flush();
        scissorToTile(inset, height);
        setAdditive(gfx, false);
        laps.glLap(times.upload);

        const double before = times.geometry;
        const double cpuBefore = Laps::threadCpu();
        if (auto* content = tiles.contentAt(i))
            content->draw(tileContext(gfx, analysis, meters, palette, inset, i, clock, look, 1.0f, &frameHotSpots));
        setAdditive(gfx, false);
        const double cpu = Laps::threadCpu() - cpuBefore;
        laps.lap(times.geometry);
        if (i < (int) times.tileGeometry.size())
        {
            times.tileGeometry[(size_t) i] = times.geometry - before;
            times.tileCpu[(size_t) i] = cpu;
        }
    }

    gfx.flush();
    glDisable(GL_SCISSOR_TEST);
    setAdditive(gfx, false);
    laps.glLap(times.upload);

    const Rgb white { 1.0f, 1.0f, 1.0f };
    for (const auto& r : tileRects)
    {
        if (r.x > 0.5f)
            gfx.fillRect(r.x - 0.5f, r.y, 1.0f, r.h, white, 0.07f);
        if (r.y > (float) top + 0.5f)
            gfx.fillRect(r.x, r.y - 0.5f, r.w, 1.0f, white, 0.07f);
    }
    gfx.fillRect(0.0f, (float) top - 1.0f, (float) width, 1.0f, white, 0.08f);
    laps.lap(times.geometry);

    gfx.endFrame(palette, look.glow, (float) clock.animTime, look.starfield, target.getFrameBufferID(), width, height);
    if (! fenced)
        glFinish(); // what the buffer swap waits for
    laps.glLap(times.postProcess);
    times.total = laps.sinceStart();
    return times;
}
juce::Image FrameRig::readFrame()
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    std::vector<juce::uint8> pixels((size_t) width * (size_t) height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, target.getFrameBufferID());
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto* p = &pixels[4 * ((size_t) (height - 1 - y) * (size_t) width + (size_t) x)];
            bitmap.setPixelColour(x, y, juce::Colour(p[0], p[1], p[2]));
        }
    return image;
}
} // namespace zivu::bench
