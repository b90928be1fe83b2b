// The file player's audio-thread side: each block from the loaded stream's rings, or silence.
#include "engine/FilePlayer.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
bool FilePlayer::playBlock(juce::AudioBuffer<float>& buffer, AudioPath& path)
{
    // Every path below pairs acquire with release, the empty one too, so a replaced stream is not
    // freed mid-block.
    PlayerStream* stream = handover.acquire();
    if (stream == nullptr)
    {
        handover.release();
        // measuringFile makes the switch back to the device's rate happen once, in the first block
        // after a file goes.
        if (measuringFile)
        {
            measuringFile = false;
            path.measureAt(deviceRate.load());
        }
        return false;
    }

    const bool play = playing.load();
    // A paused file and a playing one whose rings fall short both play silence; only the second is
    // counted.
    if (! play || ! serve(*stream, buffer, path))
    {
        if (play)
            silentBlocks.fetch_add(1, std::memory_order_relaxed);
        playSilence(*stream, buffer, path);
    }
    handover.release();
    return true;
}

bool FilePlayer::serve(PlayerStream& stream, juce::AudioBuffer<float>& buffer, AudioPath& path)
{
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    // The measured frames this block covers, as a difference of running totals, so the blocks'
    // shares add up exactly.
    const int64_t m = stream.measuredFor(stream.heardTaken + n) - stream.measuredTaken;
    // Nothing is taken unless both rings hold the whole block, so a short block leaves them
    // untouched.
    if (stream.heard.available() < n || stream.measured.available() < m)
        return false;

    if (! stream.begun.load(std::memory_order_relaxed))
    {
        stream.begun.store(true);
        if (stream.freshStart)
            path.startAfresh(stream.fileRate);
    }
    path.measureAt(stream.fileRate);
    measuringFile = true;

    float* left = buffer.getWritePointer(0);
    float* right = channels > 1 ? buffer.getWritePointer(1) : nullptr;
    for (int64_t done = 0; done < n;)
    {
        const auto piece = stream.heard.piece(done, n - done);
        std::copy_n(piece.left, piece.frames, left + done);
        if (right != nullptr)
            std::copy_n(piece.right, piece.frames, right + done);
        done += piece.frames;
    }
    for (int c = 2; c < channels; ++c)
        buffer.clear(c, 0, n);
    for (int64_t done = 0; done < m;)
    {
        const auto piece = stream.measured.piece(done, m - done);
        path.measure(piece.left, piece.right, (int) piece.frames, channels);
        done += piece.frames;
    }
    path.hear(left, right != nullptr ? right : left, n);

    // Released only after copying and measuring, since release lets the writer overwrite these
    // frames.
    stream.heard.release(n);
    stream.measured.release(m);
    stream.heardTaken += n;
    stream.measuredTaken += m;
    // Wraps for looping: startFrame 1000, 5000 frames taken and length 4800 give frame 1200.
    positionFrame.store((stream.startFrame + stream.measuredTaken) % stream.length);
    return true;
}

void FilePlayer::playSilence(const PlayerStream& stream, juce::AudioBuffer<float>& buffer, AudioPath& path)
{
    const int n = buffer.getNumSamples();
    buffer.clear();
    // The engine measures the time the block lasts: at the file's rate once the file is
    // measured (a paused file), before that at whatever rate it measures.
    const auto engineHz = std::max<int64_t>(1, std::llround(path.measuringRate()));
    const auto deviceHz = std::max<int64_t>(1, std::llround(stream.deviceRate));
    // Differences of rounded-down running totals keep the count from drifting: 512-frame blocks at
    // 48000 Hz measured at 44100 Hz give 470, 470, then 471 frames.
    const int64_t frames = (silenceClock + n) * engineHz / deviceHz - silenceClock * engineHz / deviceHz;
    silenceClock += n;
    path.measureSilence((int) frames, buffer.getNumChannels());
    path.hear(buffer.getReadPointer(0), buffer.getReadPointer(buffer.getNumChannels() > 1 ? 1 : 0), n);
}
} // namespace zivu
