#pragma once

#include "visual/canvas/CanvasSettings.h"
#include "visual/canvas/FilmPictures.h"
#include "visual/canvas/FrameRenderer.h"
#include "visual/gfx/Gfx.h"

#include <juce_opengl/juce_opengl.h>

#include <vector>

namespace zivu
{
class ZivuProcessor;

// Draws the editor's grid of tiles every frame on the framework's OpenGL render thread.
// It owns the renderer, the frame's analysis, the meter values and the tiles' contents, and
// the film pictures (FilmPictures) that a live or an offline film asks it for.
// The editor holds it, writes its settings (message thread, one atomic exchange each),
// hands it tile lists and clicks through `tiles`, and attaches a GL context with the
// canvas as renderer.
class Canvas : public juce::OpenGLRenderer
{
public:
    explicit Canvas(ZivuProcessor& processor);
    ~Canvas() override;

    // Render thread; returns with no context current (the frame makes it current again).
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    // JUCE 7.0.5 calls this on the message thread, with the context current there, once the
    // render thread has stopped drawing this canvas.
    void openGLContextClosing() override;

    // Message thread: the tile list, the clicks, the published hot-spots.
    void setTiles(const std::vector<int>& ids) { frames.tiles.setTiles(ids); }
    void queueTileEvent(int tile, int kind) { frames.tiles.queueTileEvent(tile, kind); }
    std::vector<HotSpot> publishedHotSpots() const { return frames.tiles.publishedHotSpots(); }
    ShownTiles shownTiles() const { return frames.tiles.shownTiles(); }
    std::vector<int> copyCurrentTiles() const { return frames.tiles.copyCurrentTiles(); }

    CanvasSettings settings;

    // Where the film picture goes in a window of frameWidth x frameHeight below top.
    static juce::Rectangle<int> filmPictureArea(int filmWidth, int filmHeight, int frameWidth, int frameHeight, int top);

private:
    // While a live film records: the window shows the film picture letterboxed.
    void showFilmFrame(unsigned windowFramebuffer, int frameWidth, int frameHeight, int top);
    // Makes the shown tiles tell where the window shows the film picture (area, frame pixels).
    void showFilmPicture(juce::Rectangle<int> area);

    ZivuProcessor& processor;
    Gfx gfx;
    FrameRenderer frames;
    FilmPictures films { processor, gfx, frames, settings };
    bool glReady = false;
};
} // namespace zivu
