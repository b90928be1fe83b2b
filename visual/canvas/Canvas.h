#pragma once

#include "visual/canvas/CanvasSettings.h"
#include "visual/canvas/FilmFramePlayers.h"
#include "visual/canvas/FrameRenderer.h"
#include "visual/gfx/Gfx.h"

#include <juce_opengl/juce_opengl.h>

#include <memory>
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
    void setTiles(const std::vector<int>& ids) { frames.tiles.setTiles(ids); }
    void queueTileEvent(int tile, int kind) { frames.tiles.queueTileEvent(tile, kind); }
    std::vector<HotSpot> publishedHotSpots() const { return frames.tiles.publishedHotSpots(); }
    ShownTiles shownTiles() const { return frames.tiles.shownTiles(); }
    std::vector<int> copyCurrentTiles() const { return frames.tiles.copyCurrentTiles(); }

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
    // The film frame's target: filmBuffer at film size (made or re-made to fit).
    FrameTarget filmTarget();
    // Lays the title card over the film picture in filmBuffer.
    void drawTitleCard();
    // Reads filmBuffer back and hands it to the writer, stamped seconds.
    void captureFilmFrame(double seconds);
    // Makes the shown tiles tell where the window shows the film picture (area, frame pixels).
    void showFilmPicture(juce::Rectangle<int> area);
    // While recording: the film frame, and the window showing it letterboxed.
    void renderFilmFrame(unsigned windowFramebuffer, int frameWidth, int frameHeight, int top);
    // The offline film's next piece of work, instead of everything else: its first frame
    // sets the film up; then a frame drawn and handed to the writer, or, with players, a
    // frame recorded for them or the next of their pictures handed to the writer. The
    // film itself (its audio, its frames' times, the writer, its end) is the processor's
    // OfflineFilm; the canvas draws what it asks for.
    void renderOfflineFrame();
    // Sets the offline film's pictures up (the title card, the players) and starts its
    // writer; false when the writer refused to start (the film has then ended).
    bool startOfflineFilm();
    // Feeds the offline film's next frame's audio and moves the frame on, drawn into target.
    void stepOfflineFrame(const FrameTarget& target);
    // How long the offline render draws film frames before it lets the window be swapped:
    // the progress moves four times a second, and the window's own drawing between slices
    // (about 10 ms each time on a software renderer) costs the render little.
    static constexpr double offlineSliceMs = 250.0;
    void releaseFilmObjects();
    // A context made anew while a film runs (the window's start-up can re-create it after
    // the offline render's first frame) gets the film's title card texture back.
    void restoreOverlay();

    ZivuProcessor& processor;
    Gfx gfx;
    FrameRenderer frames;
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
    std::unique_ptr<FilmFramePlayers> players; // while the offline film's frames are drawn by them
};
} // namespace zivu
