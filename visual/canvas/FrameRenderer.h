#pragma once

#include "engine/MeterStatistics.h"
#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/analysis/HostInfo.h"
#include "visual/analysis/MeterState.h"
#include "visual/analysis/MeterUpdate.h"
#include "visual/canvas/CanvasSettings.h"
#include "visual/canvas/FrameClock.h"
#include "visual/canvas/LookValues.h"
#include "visual/canvas/TileBoard.h"
#include "visual/gfx/Gfx.h"
#include "visual/TileGrid.h"

#include <juce_opengl/juce_opengl.h>

#include <cstdint>
#include <type_traits>
#include <vector>

namespace zivu
{
class MeterEngine;

// What moves one frame on.
struct FrameStep
{
    double time = 0.0;        // seconds of the analyser's clock
    double dt = 1.0 / 60.0;   // seconds since the last frame; the animation moves by dt x speed
    HostInfo host;            // the transport the analyser's beat clock follows
    MeterHostValues meterHost; // the block size and transport the meters show
};

// Where, and whether, one frame is drawn.
struct FrameTarget
{
    int width = 8, height = 8; // pixels of the picture
    int top = 0;               // rows kept free above the tiles
    unsigned framebuffer = 0;  // where the composite goes
    bool film = false;         // a film picture: strokes scaled to its width
    // false: the frame moves everything on as a drawn one would (analysis, meter values, the
    // tiles and every content's own state, at this size) and no GL call is made.
    bool drawn = true;
    // When set, the frame's GL side goes into this record (to be played on another context,
    // into its own framebuffer) and no GL call is made here.
    GfxRecord* record = nullptr;
};

// Told where a frame is, for those who time its phases or check its tiles. Render thread.
class FramePhases
{
public:
    virtual ~FramePhases() = default;
    virtual void stepped() {}             // analysis, meter values, tiles: done
    virtual void frameBegun() {}          // the scene is cleared, the tile rectangles known
    virtual void tileStarts(int /*tile*/) {} // the tile's scissor is set, its content draws next
    virtual void tileDrawn(int /*tile*/) {}  // the tile's content has drawn into the batch
    virtual void tilesDrawn() {}          // every tile's batch flushed
    virtual void separatorsDrawn() {}     // the separators are in the batch
    virtual void composited() {}          // the end of the frame is done
};

// One frame of the canvas, written once: the analysis, the meter values, the tiles (list,
// clicks, automatic change of visuals), every tile's content drawn through the renderer,
// the separators and the end of the frame (bloom, background, starfield, composite). The
// window, the film frames, the offline film, the frame benchmark, the soak and the GL tests
// all draw their frames through renderFrame.
//
// It owns the frame's state (analysis, meter values, tiles, clock); the renderer, the
// metering engine and statistics it reads and the settings belong to its owner. Render thread only, except
// `tiles`' message-thread calls; contextCreated, contextClosing and drawn frames need the
// GL context current.
class FrameRenderer
{
public:
    FrameRenderer(Gfx& gfx, MeterEngine& engine, MeterStatistics& statistics, CanvasSettings& settings);

    // A new GL context: the renderer's programs, its vertex buffer and font atlas; the
    // analyser at the engine's rate; every content made anew at the next frame. False when
    // the programs could not be built (frames must not be drawn then).
    bool contextCreated(juce::OpenGLContext& context);
    // The context closes: every content releases its GL objects and goes, then the
    // renderer's GL objects.
    void contextClosing();

    // The analyser's sample rate (Hz), for audio at another rate than the engine had when
    // the context was made.
    void setSampleRate(double rate) { analyser.setSampleRate(rate); }

    // The real-time step of a window frame at `now` (seconds of a steady clock): 1/60 s
    // for the first frame after a new context, at most 0.1 s after a stall.
    double realTimeStep(double now) { return clock.realTimeStep(now); }

    // One frame: step moves it on, target says where it is drawn.
    void renderFrame(const FrameStep& step, const FrameTarget& target, FramePhases* phases = nullptr);

    // The same, with the target chosen by chooseTarget() once the frame has moved on (the
    // window takes its film requests then, and draws into the film or the window); such a
    // frame moves on as a drawn one, and its target must be drawn directly.
    template <typename ChooseTarget>
        requires std::is_invocable_r_v<FrameTarget, ChooseTarget&>
    void renderFrame(const FrameStep& step, ChooseTarget&& chooseTarget, FramePhases* phases = nullptr)
    {
        moveOn(step, phases);
        drawTiles(chooseTarget(), phases);
    }

    TileBoard tiles;
    // The last frame's tiles: their hot-spots and the boxes of the texts they drew, in
    // pixels of that frame (the owner places them where the window shows them and sets
    // the area before it publishes them).
    ShownTiles shown;
    const AnalyserSnapshot& analysis() const { return analyser; }
    const MeterState& meterValues() const { return meters; }
    double animationTime() const { return clock.animTime; }
    // The look the last frame was drawn with.
    const LookValues& lookValues() const { return look; }

private:
    // The analysis, the meter values and the tiles of the frame.
    void moveOn(const FrameStep& step, FramePhases* phases);
    void drawTiles(const FrameTarget& target, FramePhases* phases);

    Gfx& gfx;
    MeterEngine& engine;
    MeterStatistics& statistics;
    CanvasSettings& settings;
    AnalyserSnapshot analyser;
    MeterState meters;
    FrameClock clock;
    LookValues look;
    std::vector<TextBox> tileTextLog; // the texts of the tile being drawn
    std::vector<RectF> tileRects;
};
} // namespace zivu
