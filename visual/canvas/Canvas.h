#pragma once

#include "engine/HistoryConsumer.h"
#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/canvas/CanvasSettings.h"
#include "visual/canvas/FrameClock.h"
#include "visual/gfx/Gfx.h"
#include "visual/canvas/LookValues.h"
#include "visual/analysis/MeterState.h"
#include "visual/canvas/TileBoard.h"
#include "visual/TileGrid.h"

#include <juce_opengl/juce_opengl.h>

#include <vector>

namespace zivu
{
class ZivuProcessor;

// Draws the editor's grid of tiles every frame on the framework's OpenGL render thread.
// It owns the renderer, the frame's analysis, the meter values and the tiles' contents.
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
    void setTiles(const std::vector<int>& ids) { tiles.setTiles(ids); }
    void queueTileEvent(int tile, int kind) { tiles.queueTileEvent(tile, kind); }
    std::vector<HotSpot> publishedHotSpots() const { return tiles.publishedHotSpots(); }
    ShownTiles shownTiles() const { return tiles.shownTiles(); }
    std::vector<int> copyCurrentTiles() const { return tiles.copyCurrentTiles(); }

    CanvasSettings settings;

    // The film size that a film format asks for; aspect 0 doubles the frame size within
    // 3840 x 2160.
    static juce::Point<int> filmSize(int aspect, int frameWidth, int frameHeight);
    // Where the film picture goes in a window of frameWidth x frameHeight below top.
    static juce::Rectangle<int> filmPictureArea(int filmWidth, int filmHeight, int frameWidth, int frameHeight, int top);

private:
    // The film requests of the editor: stop, announce a finished film, start.
    void handleFilmRequests(int frameWidth, int frameHeight);
    void startFilm(int frameWidth, int frameHeight);
    // Draws the tiles at film size into filmBuffer with the title card over them.
    void drawFilmPicture();
    // Reads filmBuffer back and hands it to the writer, stamped seconds.
    void captureFilmFrame(double seconds);
    // Makes shown tell where the window shows the film picture (area, frame pixels).
    void showFilmPicture(juce::Rectangle<int> area);
    // While recording: the film frame, and the window showing it letterboxed.
    void renderFilmFrame(unsigned windowFramebuffer, int frameWidth, int frameHeight, int top);
    // The offline render's fixed-step frame, instead of everything else.
    void renderOfflineFrame();
    // How long the offline render draws film frames before it lets the window be swapped.
    static constexpr double offlineSliceMs = 100.0;
    void releaseFilmObjects();
    // A context made anew while a film runs (the window's start-up can re-create it after
    // the offline render's first frame) gets the film's title card texture back.
    void restoreOverlay();

    // Draws every tile into gfx's scene and composites it into targetFramebuffer; collects
    // the tiles' hot-spots and texts into shown, in pixels of that scene.
    void drawTiles(int width, int height, int top, unsigned targetFramebuffer, int outputWidth,
                   int outputHeight, bool film);

    ZivuProcessor& processor;
    Gfx gfx;
    AnalyserSnapshot analysis;
    MeterState meters;
    HistoryConsumer historyConsumer;
    TileBoard tiles;
    FrameClock clock;
    LookValues look;
    ShownTiles shown;                  // this frame's, published for the window
    std::vector<TextBox> tileTextLog; // the texts of the tile being drawn
    std::vector<RectF> tileRects;
    bool glReady = false;

    juce::OpenGLFrameBuffer filmBuffer;
    std::vector<uint8_t> readback;
    int filmWidth = 0, filmHeight = 0;
    double filmStartMs = 0.0;
    double lastCapture = -1.0;
    unsigned overlayTexture = 0;
    bool overlayBuilt = false; // the running film has a card, its upload bytes in overlayUpload
    std::vector<uint8_t> overlayPixels, overlayUpload;
    std::vector<juce::Rectangle<int>> overlayParts; // where the card is not clear
    int offlineFrame = -1;
};
} // namespace zivu
