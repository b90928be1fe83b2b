#pragma once

#include "visual/canvas/CanvasSettings.h"
#include "visual/canvas/FilmFramePlayers.h"
#include "visual/canvas/FrameRenderer.h"
#include "visual/gfx/Gfx.h"

#include <juce_opengl/juce_opengl.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace zivu
{
class ZivuProcessor;

// The pictures of films: the film's framebuffer and its read-back, the title card's texture,
// the frame players and the encoder threads of an offline film, and the offline film's pump
// (its first frame, the card, the players, the pacing against the window). The live film's
// session (engine/LiveFilm) and the offline film (engine/OfflineFilm) decide what is filmed
// and run the writer; this draws and hands on the pictures they ask for. It writes nothing
// into the processor.
//
// Render thread only, with the canvas's GL context current; it lives inside its canvas and
// draws with the canvas's renderer and frame.
class FilmPictures
{
public:
    FilmPictures(ZivuProcessor& processor, Gfx& gfx, FrameRenderer& frames, CanvasSettings& settings);
    ~FilmPictures();

    // A live film, once a window frame while its target is chosen: whether the frame is a
    // film frame (the first of a film sets up its picture and title card).
    bool beginLiveFrame();
    // The film frame's target: the film's framebuffer at film size (made or re-made to fit).
    FrameTarget target();
    // After a live film frame is drawn: the title card over it, and the picture handed to
    // the writer when its time has come.
    void finishLiveFrame();
    // The film picture, for the window to show: its texture and size.
    unsigned pictureTexture() const { return filmBuffer.getTextureID(); }
    int width() const noexcept { return filmWidth; }
    int height() const noexcept { return filmHeight; }

    // Instead of a window frame while an offline film runs: its frames one after the other
    // for offlineSliceMs (or until the film ends) before the window is let swap.
    void renderOfflineSlice();

    // A context made anew while a film runs (the window's start-up can re-create it after
    // the offline render's first frame) gets the film's title card texture back.
    void contextCreated();
    // The context closes: the framebuffer and the card's texture go.
    void contextClosing();

    // How long the offline render draws film frames before it lets the window be swapped:
    // the progress moves four times a second, and the window's own drawing between slices
    // (about 10 ms each time on a software renderer) costs the render little.
    static constexpr double offlineSliceMs = 250.0;

    FilmPictures(const FilmPictures&) = delete;
    FilmPictures& operator=(const FilmPictures&) = delete;

private:
    // Lays the title card over the film picture in filmBuffer.
    void drawTitleCard();
    // Reads filmBuffer back and hands it to the writer, stamped seconds.
    void captureFilmFrame(double seconds);
    // Builds the title card of a film that starts now at film size.
    void buildTitleCard();
    // The offline film's next piece of work: its first frame sets the film up; then a frame
    // drawn and handed to the writer, or, with players, a frame recorded for them or the
    // next of their pictures handed to the writer. The film itself (its audio, its frames'
    // times, its tempo, the writer, its end) is the processor's OfflineFilm.
    void renderOfflineFrame();
    // Sets the offline film's pictures up (the title card, the players) and starts its
    // writer; false when the writer refused to start (the film has then ended).
    bool startOfflineFilm();
    // Feeds the offline film's next frame's audio and moves the frame on, drawn into target.
    void stepOfflineFrame(const FrameTarget& target);

    ZivuProcessor& processor;
    Gfx& gfx;
    FrameRenderer& frames;
    CanvasSettings& settings;

    juce::OpenGLFrameBuffer filmBuffer;
    std::vector<uint8_t> readback;
    int filmWidth = 0, filmHeight = 0;
    bool liveFilming = false; // the last window frame went into a live film
    double filmStartMs = 0.0;
    double lastCapture = -1.0;
    unsigned overlayTexture = 0;
    bool overlayBuilt = false; // the running film has a card, its upload bytes in overlayUpload
    std::vector<uint8_t> overlayPixels, overlayUpload;
    std::vector<juce::Rectangle<int>> overlayParts; // where the card is not clear
    std::unique_ptr<FilmFramePlayers> players; // while the offline film's frames are drawn by them
};
} // namespace zivu
