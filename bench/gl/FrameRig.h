#pragma once

#include "ScriptedAudio.h"
#include "engine/MeterEngine.h"
#include "engine/MeterStatistics.h"
#include "visual/canvas/CanvasSettings.h"
#include "visual/canvas/FrameRenderer.h"
#include "visual/gfx/Gfx.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <vector>

namespace zivu::bench
{
// Milliseconds one frame spent in each phase.
struct PhaseTimes
{
    double analysis = 0.0;    // analyseFrame, updateMeters and the tile sync
    double geometry = 0.0;    // the contents' draw calls and the separators into the batch
    double upload = 0.0;      // the flushes: the batch's upload and draw calls
    double postProcess = 0.0; // endFrame: bloom, background, starfield, composite
    double total = 0.0;       // the whole frame, the tile sync and frame set-up included
    std::array<double, 9> tileGeometry {}; // geometry per tile position
    std::array<double, 9> tileCpu {};      // CPU time of the render thread in each tile's draw call
};

// One window frame of the canvas at 1280 x 720, drawn by the canvas's own frame function
// (FrameRenderer::renderFrame, no film) into an off-screen framebuffer, with every phase
// timed. Audio for one frame (1/60 s at 48 kHz) is fed to its
// own MeterEngine before each frame, outside the timing, as the audio thread would.
//
// Construct on the message thread (it prepares the font atlas); everything else on the
// render thread with the context current.
class FrameRig
{
public:
    static constexpr int width = 1280, height = 720;
    static constexpr int topInset = 34; // the editor's bar, at rendering scale 1
    static constexpr double sampleRate = 48000.0;
    static constexpr int samplesPerFrame = 800;

    FrameRig();

    // The GL objects and the target framebuffer; false (with a reason in error) when the
    // renderer's programs or the framebuffer cannot be made.
    bool setUp(juce::OpenGLContext& context);
    void tearDown();

    // The grid row and the tile contents; they are built at the next frame.
    void setTiles(int grid, const std::vector<int>& ids);

    // One frame. fenced: wait for the GL work at the end of every GL phase (glFinish), so
    // that the software rasteriser's deferred work lands in the phase that caused it;
    // otherwise only at the end of the frame, as a buffer swap would.
    PhaseTimes renderFrame(bool fenced);

    // The last frame's picture, read back from the target framebuffer.
    juce::Image readFrame();

    // The canvas settings the frames read (look, palette, grid), as the editor would set them.
    CanvasSettings& canvasSettings() { return settings; }
    // The tile contents of the last frame (tile i, or nothing).
    Content* contentAt(int tile) const { return frames.tiles.contentAt(tile); }
    // What the canvas does when its context closes and a new one is made: every content
    // releases its GL objects and goes, and the next frame makes each one anew.
    void renewContents();
    // What a live film does when its frames start or stop being recorded for other
    // contexts: every content releases its GL objects and stays, making them anew.
    void releaseContentsGl() { frames.tiles.releaseGL(gfx); }

    juce::String error;

private:
    MeterEngine engine;
    MeterStatistics statistics { engine };
    ScriptedAudio audio { sampleRate };
    std::vector<float> left, right;
    double now = 1.0; // seconds of the scripted clock

    Gfx gfx;
    CanvasSettings settings;
    FrameRenderer frames { gfx, engine, statistics, settings };
    juce::OpenGLFrameBuffer target;
};
} // namespace zivu::bench
