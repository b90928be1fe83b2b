/*
 * Times one benchmark frame by phase and reads its picture back. renderFrame feeds one frame of
 * scripted audio to the engine and advances the scripted clock. The frame renderer then draws into
 * the off-screen framebuffer, calling a PhaseLaps observer as it goes. PhaseLaps keeps one running
 * timestamp and adds the interval since the previous callback to the phase that callback names, so
 * the times add up only if the callbacks arrive in the renderer's order. readFrame reads the
 * framebuffer that setUp made, and tearDown releases that framebuffer before the renderer's GL
 * objects.
 */
#include "FrameRig.h"

#include <chrono>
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
        // The interval is added in milliseconds: a lap 2.5 ms after the last one adds 2.5 to the
        // phase.
        phase += std::chrono::duration<double, std::milli>(t - last).count();
        // Moving the mark to this instant means the next lap starts where this one ended, so no
        // time between phases is lost or counted twice.
        last = t;
    }
    // A GL phase: with fences, its GL work is waited for first.
    void glLap(double& phase)
    {
        // Waiting before the clock is read charges this phase's queued GL work to it rather than
        // to whichever phase comes next.
        if (fenced)
            glFinish();
        lap(phase);
    }
    // Measured from construction, so it includes every lap, the set-up lap that PhaseLaps keeps to
    // itself among them.
    double sinceStart() const { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

    // Milliseconds of CPU time this thread has used.
    static double threadCpu()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        // For example, 2 s and 500000 ns give 2000.5 ms.
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    }

private:
    bool fenced;
    // start is declared first, so last is initialised from it, and the first lap measures from
    // construction.
    Clock::time_point start = Clock::now(), last = start;
};

// Laps the frame's phases into times.
class PhaseLaps : public FramePhases
{
public:
    PhaseLaps(bool fenceGl, PhaseTimes& t) : laps(fenceGl), fenced(fenceGl), times(t) {}

    // The first callback of a frame, so analysis covers everything from the construction of laps
    // until now.
    void stepped() override { laps.lap(times.analysis); }
    void frameBegun() override { laps.glLap(setUpTime); }
    void tileStarts(int) override
    {
        // The interval before each tile counts as upload; fenced, the previous tile's flushed GL
        // work is waited for here.
        laps.glLap(times.upload);
        // Snapshots taken so that tileDrawn can take this tile's share of the geometry total and
        // of the thread's CPU time.
        geometryBefore = times.geometry;
        cpuBefore = Laps::threadCpu();
    }
    void tileDrawn(int tile) override
    {
        // The CPU time is read before the lap, so the lap's own work is not charged to the tile.
        const double cpu = Laps::threadCpu() - cpuBefore;
        laps.lap(times.geometry);
        // Tiles from position 9 on only add to the geometry total.
        if (tile < (int) times.tileGeometry.size())
        {
            // With geometry at 3.0 ms before the tile and 4.2 ms after it, the tile gets 1.2 ms.
            times.tileGeometry[(size_t) tile] = times.geometry - geometryBefore;
            times.tileCpu[(size_t) tile] = cpu;
        }
    }
    void tilesDrawn() override { laps.glLap(times.upload); }
    void separatorsDrawn() override { laps.lap(times.geometry); }
    void composited() override
    {
        // Unfenced frames wait once here, so all the frame's queued GL work lands in postProcess,
        // as a buffer swap would make it; fenced ones wait inside glLap.
        if (! fenced)
            juce::gl::glFinish(); // what the buffer swap waits for
        laps.glLap(times.postProcess);
        // Read after the last lap, so total covers every phase and the set-up.
        times.total = laps.sinceStart();
    }

private:
    Laps laps;
    bool fenced;
    PhaseTimes& times;
    // geometryBefore and cpuBefore hold the values at the latest tileStarts.
    double setUpTime = 0.0, geometryBefore = 0.0, cpuBefore = 0.0;
};
} // namespace

// Each channel holds exactly one frame of samples, the count renderFrame asks the audio and the
// engine for.
FrameRig::FrameRig()
    : left((size_t) samplesPerFrame), right((size_t) samplesPerFrame)
{
    gfx.prepareFontAtlas();
    engine.prepare(sampleRate);
}

bool FrameRig::setUp(juce::OpenGLContext& context)
{
    // On failure, error names the cause and the framebuffer is never made.
    if (! frames.contextCreated(context))
    {
        error = "the renderer's programs: " + gfx.lastError();
        return false;
    }
    if (! target.initialise(context, width, height))
    {
        error = "no 1280 x 720 framebuffer";
        return false;
    }
    return true;
}

void FrameRig::tearDown()
{
    target.release();
    frames.contextClosing();
}

void FrameRig::renewContents()
{
    // Closing and then recreating makes every content go; the next frame builds each one anew.
    frames.tiles.contextClosing(gfx);
    frames.tiles.contextCreated();
}

void FrameRig::setTiles(int grid, const std::vector<int>& ids)
{
    settings.grid.exchange(grid);
    frames.tiles.setTiles(ids);
}

PhaseTimes FrameRig::renderFrame(bool fenced)
{
    // This audio work runs before phases is constructed, so none of it is timed.
    audio.next(left.data(), right.data(), samplesPerFrame);
    engine.process(left.data(), right.data(), samplesPerFrame);
    // 800 / 48000 = 1/60 s, about 16.67 ms added per frame to a clock that starts at 1 s.
    now += (double) samplesPerFrame / sampleRate;

    // The window's frame, its clock on the scripted time.
    PhaseTimes times;
    PhaseLaps phases(fenced, times);
    const FrameStep step { now, frames.realTimeStep(now), HostInfo {},
                           MeterHostValues { samplesPerFrame, 120.0, false, false } };
    frames.renderFrame(step, { width, height, topInset, target.getFrameBufferID(), false }, &phases);
    return times;
}

juce::Image FrameRig::readFrame()
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    // 1280 × 720 × 4 = 3,686,400 bytes of RGBA.
    std::vector<juce::uint8> pixels((size_t) width * (size_t) height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, target.getFrameBufferID());
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The default framebuffer is bound again afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // GL rows run bottom-up, so image row y reads GL row height - 1 - y: row 0 reads row
            // 719.
            const auto* p = &pixels[4 * ((size_t) (height - 1 - y) * (size_t) width + (size_t) x)];
            // Alpha is dropped; every pixel is made opaque.
            bitmap.setPixelColour(x, y, juce::Colour(p[0], p[1], p[2]));
        }
    return image;
}
} // namespace zivu::bench
