/*
 * Runs one frame of the canvas in two stages: moveOn advances the shared state, and drawTiles
 * turns that state into GL work. moveOn reads the look settings, steps the clock, runs the
 * analysis, updates the meter values, syncs the tile list and auto-cycles the visuals. drawTiles
 * lays out the grid, draws each tile's content under its own scissor while collecting hot-spots
 * and text boxes into `shown`, adds the separators and hands everything to gfx.endFrame. Gfx's
 * output is set before any GL work and restored to direct drawing afterwards, so moving on and
 * drawing both follow the frame's target.
 */
#include "visual/canvas/FrameRenderer.h"

#include "engine/MeterEngine.h"
#include "visual/canvas/TileDrawing.h"
#include "visual/kit/DrawHelpers.h"
#include "visual/Palette.h"

namespace zivu
{
using namespace juce::gl;

FrameRenderer::FrameRenderer(Gfx& g, MeterEngine& e, MeterStatistics& st, CanvasSettings& s)
    : gfx(g), engine(e), statistics(st), settings(s)
{
    // Starts the meters from cleared values, so the first frame never shows leftover readings.
    meters.resetValues();
}

bool FrameRenderer::contextCreated(juce::OpenGLContext& context)
{
    // The analyser and tiles are prepared even when the programs failed, and `ready` is passed on
    // to the caller, who must not draw frames while it is false.
    const bool ready = gfx.setUpGL(context);
    analyser.setSampleRate(engine.sampleRate.load());
    // Drops every content, so each is rebuilt against the new context at the next syncTiles.
    tiles.contextCreated();
    // A zero last-frame time marks the next real-time step as the first after a new context.
    clock.lastFrameTime = 0.0;
    return ready;
}

void FrameRenderer::contextClosing()
{
    // Contents release their GL objects through gfx, so this must run before gfx destroys its own.
    tiles.contextClosing(gfx);
    gfx.destroyGL();
}

void FrameRenderer::renderFrame(const FrameStep& step, const FrameTarget& target, FramePhases* phases)
{
    // The tiles' own GL work while moving on (a content that goes releases its textures)
    // is drawn or recorded as the frame is.
    gfx.setOutput(target.drawn, target.record);
    moveOn(step, phases);
    drawTiles(target, phases);
}

void FrameRenderer::moveOn(const FrameStep& step, FramePhases* phases)
{
    // The look is read once per frame, so every tile of the frame sees the same values even if the
    // settings change meanwhile.
    look = LookValues::read(settings);
    clock.step(step.dt, look.speed);
    analyser.analyseFrame(engine, step.time, step.host, look.sensitivity);
    // A meter click applied in syncTiles below sets the reset request after this call has run, so
    // the reset reaches the meters on the next frame.
    updateMeters(meters, engine, statistics, step.meterHost, settings.meterResetRequest,
                 settings.loudnessTarget.load(), step.dt);
    tiles.syncTiles(gfx, settings);
    // A list changed here only becomes pending, and the tiles switch at the next frame's
    // syncTiles.
    tiles.autoCycleVisuals(analyser.barWrap, settings.autoCycleBars.load());
    if (phases != nullptr)
        phases->stepped();
}

void FrameRenderer::drawTiles(const FrameTarget& target, FramePhases* phases)
{
    // This is set again because the template renderFrame reaches drawTiles without the call in
    // renderFrame, with a target chosen only after moving on.
    gfx.setOutput(target.drawn, target.record);
    const int width = target.width, height = target.height, top = target.top;
    const Palette& palette = paletteFor(settings.palette.load());
    gfx.beginFrame(width, height);

    // The grid fills the picture below the `top` rows that are kept free.
    gridRects(settings.grid.load(), 0.0f, (float) top, (float) width, (float) (height - top), tileRects);
    shown.hotSpots.clear();
    shown.texts.clear();
    if (phases != nullptr)
        phases->frameBegun();

    // Strokes keep their proportion at film size.
    const float lineWeightScale = target.film ? (float) width / 1080.0f * 1.2f : 1.0f;
    // At a film width of 2160 the line-weight scale above is 2160 / 1080 × 1.2 = 2.4, and in the
    // window it is 1.
    for (int i = 0; i < (int) tileRects.size(); ++i)
    {
        const RectF inset = insetTile(tileRects[(size_t) i]);
        // The previous tile's batched vertices are flushed under its own scissor before this
        // tile's scissor replaces it.
        gfx.flush();
        scissorToTile(gfx, inset, height);
        setAdditive(gfx, false);
        if (phases != nullptr)
            phases->tileStarts(i);
        tileTextLog.clear();
        // While this pointer is set, gfx logs the boxes of the texts it draws, and each box is
        // then tagged with the tile index i.
        gfx.textLog = &tileTextLog;
        if (auto* content = tiles.contentAt(i))
            content->draw(tileContext(gfx, analyser, meters, palette, inset, i, clock, look, lineWeightScale,
                                      &shown.hotSpots));
        gfx.textLog = nullptr;
        for (const auto& box : tileTextLog)
            shown.texts.push_back({ box, i });
        // Resets the blending in case the content left additive blending on, so the next tile and
        // the separators start from normal blending.
        setAdditive(gfx, false);
        if (phases != nullptr)
            phases->tileDrawn(i);
    }

    gfx.flush();
    // The scissor is removed so the separators can cross tile boundaries.
    gfx.noScissor();
    setAdditive(gfx, false);
    if (phases != nullptr)
        phases->tilesDrawn();

    const Rgb white { 1.0f, 1.0f, 1.0f };
    for (const auto& r : tileRects)
    {
        // Only edges away from the frame's border get a line, and the half-pixel offset centres
        // the 1-pixel line on the boundary between two tiles.
        if (r.x > 0.5f)
            gfx.fillRect(r.x - 0.5f, r.y, 1.0f, r.h, white, 0.07f);
        if (r.y > (float) top + 0.5f)
            gfx.fillRect(r.x, r.y - 0.5f, r.w, 1.0f, white, 0.07f);
    }
    // A line just above the tiles marks off the reserved rows.
    if (top > 0)
        gfx.fillRect(0.0f, (float) top - 1.0f, (float) width, 1.0f, white, 0.08f);
    if (phases != nullptr)
        phases->separatorsDrawn();

    gfx.endFrame(palette, look.glow, (float) clock.animTime, look.starfield, target.framebuffer, width, height);
    if (phases != nullptr)
        phases->composited();
    // Restores direct drawing, so later GL work outside a frame does not go into this frame's
    // record.
    gfx.setOutput(true, nullptr);
}
} // namespace zivu
