#pragma once

#include "visual/canvas/CanvasSettings.h"
#include "visual/canvas/FilmFramePlayers.h"
#include "visual/canvas/FilmPreview.h"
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

    // Before a window frame moves on: while a live film's frames are drawn by players, waits
    // (at most a picture's time) until the film's next frame is due, so that the window
    // records one film frame a frame at the film's pace. Then notes the film's time, before
    // the frame's analysis reads the newest samples: the frame goes into the film there, no
    // later than the sound it shows, also while sound held back by a pause rushes in.
    void paceLiveFrame();
    // A live film, once a window frame while its target is chosen: whether the frame is a
    // film frame (the first of a film sets up its picture and title card). The first frame
    // after a film hands on the pictures still being drawn and lets go of the film.
    bool beginLiveFrame();
    // The film frame's target: the film's framebuffer at film size (made or re-made to fit),
    // or, with players, the record of the film's next frame (a frame that is not yet due, or
    // finds every player busy, moves on without being drawn).
    FrameTarget target();
    // After a live film frame is drawn: the title card over it, and the picture handed to
    // the writer when its time has come; with players, the frame recorded for them and their
    // finished pictures handed to the writer in order.
    void finishLiveFrame();
    // Whether the live film's pictures are drawn by players: the window shows them through
    // drawPreview instead of pictureTexture.
    bool livePicturesByPlayers() const noexcept { return players != nullptr && liveFilming; }
    // The film picture, for the window to show: its texture and size.
    unsigned pictureTexture() const { return filmBuffer.getTextureID(); }
    int width() const noexcept { return filmWidth; }
    int height() const noexcept { return filmHeight; }
    // The latest picture handed to the writer, over area of the window's framebuffer (of
    // frameHeight rows); false before the first.
    bool drawPreview(unsigned framebuffer, juce::Rectangle<int> area, int frameHeight)
    {
        return preview.draw(gfx, framebuffer, area, frameHeight);
    }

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
    // The live film's time now (its sound's), in seconds: where a frame drawn now goes.
    double liveFilmSeconds() const;
    // Lays the title card over the film picture in filmBuffer.
    void drawTitleCard();
    // Reads filmBuffer back and hands it to the writer, stamped seconds.
    void captureFilmFrame(double seconds);
    // Builds the title card of a film that starts now at film size.
    void buildTitleCard();
    // Starts the players of a live film on a software renderer; false (none runs) when it
    // is drawn on the window's context.
    bool startLivePlayers();
    // Hands the live film's finished pictures to the writer in order, the last of them to
    // the window too; with waitMs, every picture of a frame recorded so far, waiting up to
    // that long for each.
    void handOnLivePictures(int waitMs);
    // After a live film drawn by players: the pictures still on their way go to the writer,
    // the players end, and the tiles make their textures on this context again.
    void endLivePlayers();
    // The players' start: the title card and the glyphs, shared by live and offline films.
    FilmFramePlayers::Setup playerSetup(int count, int rasterThreads);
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
    bool playersWanted = false; // the live film's first frame is drawn here, then players start
    double lastCapture = -1.0; // the film's time of the last frame that went into it
    double frameSound = 0.0;   // the film's time when the frame being drawn began
    unsigned overlayTexture = 0;
    bool overlayBuilt = false; // the running film has a card, its upload bytes in overlayUpload
    std::vector<uint8_t> overlayPixels, overlayUpload;
    std::vector<juce::Rectangle<int>> overlayParts; // where the card is not clear
    std::unique_ptr<FilmFramePlayers> players; // while a film's frames are drawn by them
    int livePlayerCount = 0; // players a live film starts on this context's renderer (0: none)
    // A live film drawn by players: frames recorded and pictures handed on so far, each
    // waiting frame's time in the film (by its slot), this frame's record.
    int64_t liveRecorded = 0, liveHanded = 0;
    std::vector<double> liveStamps;
    // The film's time (its sound's) of the frames: the last one was due at, on a grid of 60ths,
    // and the next one is due at.
    double liveGrid = 0.0;
    double liveNextDue = 0.0;
    GfxRecord* liveRecord = nullptr;
    FilmPreview preview;
};
} // namespace zivu
