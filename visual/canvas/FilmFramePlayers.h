#pragma once

#include "visual/gfx/GfxRecord.h"

#include <juce_graphics/juce_graphics.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zivu
{
class Gfx;

// Film frames drawn on several GL contexts of our own at once. The canvas records each
// frame's GL side, in film order, into a slot (GfxRecord); every player goes through every
// frame in that order, draws the frames it takes first (with the title card over them),
// reads their pictures back and converts them for the encoder, and for the others only
// keeps the tiles' textures up to date; the pictures come back in film order. A software
// renderer draws each pass of a frame with its threads waiting for the slowest of them:
// frames drawn side by side use the cores that one frame leaves idle. A player finishes each
// frame (its last pass and the card) on the CPU as it reads it back (SoftwareComposite): that
// is the definition of their pictures, within a level a channel of the renderer's own pass.
// The film log says which finish a film got.
//
// start, stop and the destructor on the thread that records (the render thread); the
// players run on threads of their own, each with its own context.
class FilmFramePlayers
{
public:
    struct Setup
    {
        int width = 0, height = 0; // film size
        int players = 0;
        int rasterThreads = 0; // a software renderer's threads a context (0: the player's own draws)
        const Gfx* fonts = nullptr; // a renderer with its font atlas prepared
        std::vector<std::uint8_t> titleCard; // the card's texture bytes (empty: no card)
        std::vector<juce::Rectangle<int>> titleCardParts;
        bool rendererFinish = false; // the renderer's own last pass and card instead (tests)
    };

    FilmFramePlayers() = default;
    ~FilmFramePlayers();

    // Starts the players and waits until each has made its context; the number that did
    // (those that could not have ended). 0: none runs, the caller draws the film itself.
    int start(Setup setup);
    // Ends the players (a frame being drawn is finished first).
    void stop();

    // The record for frame n, cleared, or null while its slot still holds an earlier frame.
    // Frames are recorded in order, from 0.
    GfxRecord* recordFor(int64_t frame);
    // Frame n's record is complete.
    void recorded(int64_t frame);
    // Frame n's picture (film size, converted to YUV 4:2:0 by the player that drew it, as
    // FilmWriter::pushYuv420Frame takes it), waiting up to timeoutMs for it; null when it
    // is not there yet. The caller may swap its storage for other storage (of any size)
    // before it calls taken.
    std::vector<std::uint8_t>* pictureOf(int64_t frame, int timeoutMs);
    // Frame n's picture has been handed on; its slot can take a later frame.
    void taken(int64_t frame);

    // Frames that may be on their way at once: what the recording thread may run ahead.
    int slotCount() const { return (int) slots.size(); }

    FilmFramePlayers(const FilmFramePlayers&) = delete;
    FilmFramePlayers& operator=(const FilmFramePlayers&) = delete;

private:
    struct Slot
    {
        GfxRecord record;
        std::vector<std::uint8_t> picture; // YUV 4:2:0
        int64_t frame = -1; // -1: free
        bool recorded = false, claimed = false, pictured = false, taken = false;
        int passed = 0; // players that are done with it
    };

    void run(const Setup& setup);
    void freeIfDone(Slot& slot);

    std::vector<std::unique_ptr<Slot>> slots;
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    int running = 0;  // players that made their context
    int starting = 0; // players still making theirs
    Setup shared;
};
} // namespace zivu
