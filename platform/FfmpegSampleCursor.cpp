#include "platform/FfmpegSampleCursor.h"

#include <algorithm>
#include <limits>

namespace zivu
{
namespace
{
constexpr auto noTimestamp = FfmpegAudioDecoder::noTimestamp;

// Decoding the last packets finds where the stream really ends (trimmed padding, short last frame).
constexpr size_t tailPacketCount = 16;

// Attempts before a read falls back to decoding from the start of the file.
constexpr int attemptsBeforeRewind = 2;

int64_t floorDivide(int64_t value, int64_t divisor)
{
    const auto quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}
} // namespace

FfmpegSampleCursor::FfmpegSampleCursor(std::unique_ptr<FfmpegAudioDecoder> d) : decoder(std::move(d)) {}

std::unique_ptr<FfmpegSampleCursor> FfmpegSampleCursor::open(juce::InputStream& input)
{
    auto decoder = FfmpegAudioDecoder::open(input);
    if (decoder == nullptr)
        return nullptr;

    std::unique_ptr<FfmpegSampleCursor> cursor(new FfmpegSampleCursor(std::move(decoder)));
    const auto& info = cursor->decoder->info();
    cursor->preroll = std::max(8192, 4 * info.frameSize);

    // Packet scan: cheap (no decoding). It tells whether the timestamps can be trusted (every
    // packet stamped, each one starting where the one before ended; a damaged header breaks
    // that) and where the tail is.
    std::vector<int64_t> tail;
    bool trusted = true;
    int64_t packets = 0;
    int64_t pts = 0, duration = 0;
    int64_t expectedPts = noTimestamp;

    while (cursor->decoder->skipPacket(pts, duration))
    {
        if (packets++ == 0)
            cursor->firstPacketPts = pts;

        trusted = trusted && pts != noTimestamp && (expectedPts == noTimestamp || pts == expectedPts);
        expectedPts = (pts != noTimestamp && duration > 0) ? pts + duration : noTimestamp;
        tail.push_back(pts);

        if (tail.size() > tailPacketCount)
            tail.erase(tail.begin());
    }

    if (packets == 0)
        return nullptr;

    const auto ticksPerSecondUnit = (int64_t) info.timeBaseNum * info.sampleRate;
    if (trusted && info.timeBaseDen % ticksPerSecondUnit == 0)
        cursor->ticksPerSample = info.timeBaseDen / ticksPerSecondUnit;

    // No packet decodes to more than two codec frames (SBR doubles AAC's).
    const auto mostSamples = info.frameSize > 0 ? 2 * packets * info.frameSize : std::numeric_limits<int64_t>::max();

    bool measured = cursor->ticksPerSample > 0 && cursor->measureFromTimestamps(tail) && cursor->length <= mostSamples;
    if (!measured)
    {
        cursor->ticksPerSample = 0;
        measured = cursor->measureByDecoding();
    }

    if (!measured || cursor->length <= 0)
        return nullptr;

    return cursor;
}

bool FfmpegSampleCursor::measureFromTimestamps(const std::vector<int64_t>& tailPackets)
{
    int numSamples = 0;
    int64_t pts = 0;
    int64_t endTicks = noTimestamp;

    if (!decoder->seek(tailPackets.front()))
        return false;

    // The tail's frames must follow each other as their timestamps say.
    int64_t expectedPts = noTimestamp;
    while (decoder->decodeNext(block, numSamples, pts))
    {
        if (pts == noTimestamp)
            continue;

        if (expectedPts != noTimestamp && pts != expectedPts)
            return false;

        expectedPts = pts + numSamples * ticksPerSample;
        endTicks = std::max(endTicks, expectedPts);
    }

    if (endTicks == noTimestamp || !rewind())
        return false;

    // The first frame of a decode from the start holds sample 0.
    do
    {
        if (!decoder->decodeNext(block, numSamples, pts))
            return false;
    } while (pts == noTimestamp);

    origin = pts;
    blockStart = 0;
    blockLength = numSamples;
    nextStart = numSamples;

    // An MP4 edit list declares the end exactly; the codec's last frame may run past it.
    const auto& info = decoder->info();
    if (info.declaredDuration != noTimestamp)
    {
        const auto declaredStart = info.startTime != noTimestamp ? info.startTime : origin;
        endTicks = std::min(endTicks, declaredStart + info.declaredDuration);
    }

    length = floorDivide(endTicks - origin, ticksPerSample);
    return true;
}

bool FfmpegSampleCursor::measureByDecoding()
{
    if (!rewind())
        return false;

    int numSamples = 0;
    int64_t pts = 0;
    int64_t total = 0;
    frameIndexUsable = true;

    // An unstamped frame (the codec's last, when drained) is placed after the one before it.
    while (decoder->decodeNext(block, numSamples, pts))
    {
        if (pts != noTimestamp)
        {
            frameIndexUsable = frameIndexUsable && (frameIndex.empty() || pts > frameIndex.back().pts);
            frameIndex.push_back({ pts, total, numSamples });
        }

        total += numSamples;
    }

    if (!frameIndexUsable)
        frameIndex.clear();

    length = total;
    blockLength = 0;
    nextStart = total; // the decoder has reached the end
    return true;
}

bool FfmpegSampleCursor::rewind()
{
    const bool moved = decoder->seek(firstPacketPts != noTimestamp ? firstPacketPts : 0);
    blockLength = 0;
    nextStart = int64_t(0); // a decode from the start counts from sample 0
    sawEarlierFrame = false;
    return moved;
}

bool FfmpegSampleCursor::seekBefore(int64_t position, int attempt)
{
    const auto target = position - ((int64_t) preroll << (3 * attempt));
    bool moved = false;

    if (attempt < attemptsBeforeRewind && target > 0)
    {
        if (ticksPerSample > 0)
        {
            moved = decoder->seek(origin + target * ticksPerSample);
        }
        else if (frameIndexUsable)
        {
            auto after = std::upper_bound(frameIndex.begin(), frameIndex.end(), target,
                                          [](int64_t t, const FrameEntry& e) { return t < e.start; });
            if (after != frameIndex.begin())
                moved = decoder->seek(std::prev(after)->pts);
        }
    }

    if (!moved)
        return rewind();

    blockLength = 0;
    nextStart.reset();
    sawEarlierFrame = false;
    return true;
}

std::optional<int64_t> FfmpegSampleCursor::locate(int64_t pts, int numSamples) const
{
    if (pts != noTimestamp && ticksPerSample > 0)
        return floorDivide(pts - origin + ticksPerSample / 2, ticksPerSample);

    if (pts != noTimestamp && frameIndexUsable)
    {
        auto entry = std::lower_bound(frameIndex.begin(), frameIndex.end(), pts,
                                      [](const FrameEntry& e, int64_t p) { return e.pts < p; });

        // Frames line up at their ends: after a seek a codec may drop the head of its first frame.
        if (entry != frameIndex.end() && entry->pts == pts)
            return entry->start + entry->numSamples - numSamples;
    }

    return nextStart;
}

bool FfmpegSampleCursor::decodeBlock()
{
    int numSamples = 0;
    int64_t pts = 0;

    if (!decoder->decodeNext(block, numSamples, pts))
    {
        blockLength = 0;
        return false;
    }

    if (const auto start = locate(pts, numSamples))
    {
        blockStart = *start;
        blockLength = numSamples;
        nextStart = blockStart + numSamples;
    }
    else
    {
        blockLength = 0;
    }

    return true;
}

bool FfmpegSampleCursor::blockCovers(int64_t position) const noexcept
{
    return blockLength > 0 && position >= blockStart && position < blockStart + blockLength;
}

bool FfmpegSampleCursor::prepareFor(int64_t position)
{
    // Decoding on is cheaper than a seek, which decodes `preroll` samples anyway.
    const bool onTheWay = nextStart.has_value() && position >= *nextStart && position - *nextStart <= 2 * preroll;
    int attempt = 0;

    if (onTheWay)
        sawEarlierFrame = true;
    else if (!seekBefore(position, attempt))
        return false;

    for (;;)
    {
        if (!decodeBlock())
            return false;

        if (blockLength == 0)
            continue;

        if (blockCovers(position))
            return true;

        if (blockStart > position)
        {
            // A gap in a continuous decode is silence; overshooting after a seek means seek further back.
            if (sawEarlierFrame || attempt >= attemptsBeforeRewind)
                return true;

            if (!seekBefore(position, ++attempt))
                return false;

            continue;
        }

        sawEarlierFrame = true;
    }
}

void FfmpegSampleCursor::copyOut(float* const* dest, int numDest, int destOffset, int64_t position, int count,
                                 bool fromBlock) const
{
    for (int ch = 0; ch < numDest; ++ch)
    {
        if (dest[ch] == nullptr)
            continue;

        if (fromBlock && ch < block.getNumChannels())
            juce::FloatVectorOperations::copy(dest[ch] + destOffset,
                                              block.getReadPointer(ch, (int) (position - blockStart)), count);
        else
            juce::FloatVectorOperations::clear(dest[ch] + destOffset, count);
    }
}

void FfmpegSampleCursor::read(float* const* dest, int numDest, int destOffset, int64_t start, int count)
{
    int done = 0;

    while (done < count)
    {
        const auto position = start + done;
        const auto wantedEnd = start + count;
        int64_t take = wantedEnd - position;
        bool fromBlock = false;

        if (position < 0)
        {
            take = std::min(take, -position);
        }
        else if (position < length)
        {
            const auto validEnd = std::min(wantedEnd, length);
            take = validEnd - position;

            if (blockCovers(position) || prepareFor(position))
            {
                fromBlock = blockCovers(position);
                take = std::min(validEnd, fromBlock ? blockStart + blockLength : blockStart) - position;
            }
        }

        take = std::max<int64_t>(take, 1);
        copyOut(dest, numDest, destOffset + done, position, (int) take, fromBlock);
        done += (int) take;
    }
}
} // namespace zivu
