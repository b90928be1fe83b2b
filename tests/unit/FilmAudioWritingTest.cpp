/*
 * Tests the writer thread's audio path by calling writeAudioChunk, writeAudioTail and logStats on
 * a FilmWriterImpl whose sink is a FakeFilmSink, which records the 16-bit PCM and each audio
 * write's pts, duration and frame count. AudioRig sets the impl fields as starting a film would:
 * the plugin rate, whether to resample, the AAC rate and the rate converter. Tests then push
 * interleaved stereo chunks, each tagged with the input frame it starts at, and read the record
 * back. The cases cover sample conversion, timing at the two native rates, resampling that does
 * not depend on chunking, filtering above Nyquist, gap filling, statistics lines and error texts.
 */
#include "FakeFilmSink.h"
#include "FilmTestSupport.h"

#include "film/FilmAudioWriting.h"
#include "film/FilmEncodingThread.h"
#include "film/FilmWriteErrors.h"
#include "film/FilmWriterImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zivu;
using namespace zivu::test;

namespace
{
// A writer state as the writer thread has it after starting a film at `pluginRate`.
struct AudioRig
{
    explicit AudioRig(double pluginRate)
    {
        impl.pluginRate = pluginRate;
        // Only 44100 and 48000 pass through unchanged; any other rate, such as 96000 or 22050, is
        // resampled to 48000.
        impl.resample = pluginRate != 44100.0 && pluginRate != 48000.0;
        impl.aacRate = impl.resample ? 48000.0 : pluginRate;
        impl.sink = std::make_unique<FakeFilmSink>(record);
        // The converter comes from the sink and exists only when resampling; both rates are
        // truncated to int.
        if (impl.resample)
            impl.rateConverter = impl.sink->createRateConverter((int) pluginRate, (int) impl.aacRate);
        // The log is opened so that gap lines and statistics reach folder.logMessages, and so that
        // secondsSinceOpen has a start.
        impl.log.open();
    }

    void write(int64_t startFrame, std::vector<float> samples)
    {
        // The chunk holds interleaved left/right floats and the input frame of its first sample;
        // writeAudioChunk compares that frame with what it expects next to find gaps.
        AudioChunk chunk { std::move(samples), startFrame };
        writeAudioChunk(impl, chunk);
    }

    // Chunks of the given sizes, contiguous from frame 0, left = ramp(k), right = -ramp(k).
    void writeRamp(const std::vector<int>& sizes, float slope)
    {
        int64_t frame = 0;
        for (int size : sizes)
        {
            std::vector<float> samples;
            for (int i = 0; i < size; ++i)
                samples.insert(samples.end(), { slope * (float) (frame + i), -slope * (float) (frame + i) });
            write(frame, std::move(samples));
            frame += size;
        }
    }

    // Returns a copy of the captured PCM, taken inside the record's lock.
    std::vector<int16_t> pcm() { return record->locked([](FakeSinkRecord& r) { return r.pcm; }); }
    std::vector<FakeSinkRecord::AudioWrite> writes()
    {
        return record->locked([](FakeSinkRecord& r) { return r.audioWrites; });
    }

    FilmTestFolder folder;
    // Shared with the FakeFilmSink, so the test can still read what was recorded after impl has
    // taken ownership of the sink.
    std::shared_ptr<FakeSinkRecord> record = std::make_shared<FakeSinkRecord>();
    FilmWriterImpl impl;
};

// `frames` counts stereo frames, so the vector holds two values per frame.
std::vector<float> constant(int frames, float value)
{
    return std::vector<float>(2 * (size_t) frames, value);
}
} // namespace

// The expected values are the input scaled by 32767, rounded, and clamped to ±32767 (never
// -32768). For example, 0.5 gives 16383.5, which rounds to 16384; 1e-5 gives 0.33, which rounds to
// 0; infinities clamp; NaN gives 0.
TEST(FilmAudio, SamplesBecomeSixteenBitsWithinPlusMinus32767)
{
    const struct
    {
        float in;
        int16_t out;
    } cases[] = {
        { 0.0f, 0 },          { 1.0f, 32767 },      { -1.0f, -32767 },     { 1.5f, 32767 },
        { -1.5f, -32767 },    { 0.5f, 16384 },      { -0.5f, -16384 },     { 1.0e-5f, 0 },
        { 0.25f, 8192 },      { std::numeric_limits<float>::infinity(), 32767 },
        { -std::numeric_limits<float>::infinity(), -32767 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(toPcm16(c.in), c.out) << c.in;
}

// Times are in 100 ns units, and each write's duration is its frame count * 1e7 / rate, rounded.
// Three frames at 48000 give 625; at 44100 they give 680.27, which rounds to 680. The second pts
// equals the first duration, so timing follows the frames written so far. The input 0.1 becomes
// 3276.7, which rounds to 3277, and 2.0 clamps to 32767.
TEST(FilmAudio, AtTheAacRateEverySampleIsWrittenInOrderAndTimedByTheFramesWritten)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        AudioRig rig(rate);
        rig.write(0, { 0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f });
        rig.write(3, constant(441, 2.0f));

        const auto pcm = rig.pcm();
        ASSERT_EQ(pcm.size(), 2u * 444u);
        EXPECT_EQ(std::vector<int16_t>(pcm.begin(), pcm.begin() + 6),
                  (std::vector<int16_t> { 3277, -3277, 6553, -6553, 9830, -9830 }));
        EXPECT_EQ(pcm.back(), 32767);

        const auto writes = rig.writes();
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_EQ(writes[0].pts, 0);
        EXPECT_EQ(writes[0].duration, (int64_t) (3 * 1.0e7 / rate + 0.5));
        EXPECT_EQ(writes[1].pts, (int64_t) (3 * 1.0e7 / rate + 0.5));
        EXPECT_EQ(writes[1].duration, (int64_t) (441 * 1.0e7 / rate + 0.5));
        EXPECT_EQ(rig.impl.audioFramesWritten, 444);
    }
}

namespace
{
// A sine of the given peak, faded in and out over `fade` seconds with a raised cosine, as
// interleaved stereo.
std::vector<float> fadedSine(double rate, double frequency, float peak, double seconds, double fade)
{
    // Truncated, so 0.5 s at 22050 gives 11025 frames.
    const auto frames = (int) (rate * seconds);
    std::vector<float> samples(2 * (size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / rate;
        // Rises from 0 to 1 over the first `fade` seconds and falls back to 0 over the last; the
        // next line clamps it at 0 and shapes it into a raised-cosine gain from 0 to 1.
        const double edge = std::min({ 1.0, t / fade, (seconds - t) / fade });
        const double gain = 0.5 - 0.5 * std::cos(M_PI * std::max(edge, 0.0));
        samples[2 * (size_t) i] = samples[2 * (size_t) i + 1]
            = (float) (peak * gain * std::sin(2.0 * M_PI * frequency * t));
    }
    return samples;
}

// Writes the samples in chunks of the given sizes (repeated), then the converter's tail.
void writeInChunks(AudioRig& rig, const std::vector<float>& samples, const std::vector<int>& sizes)
{
    const auto frames = (int64_t) samples.size() / 2;
    int64_t frame = 0;
    for (size_t k = 0; frame < frames; ++k)
    {
        // Sizes repeat in turn, and the last chunk is shortened to the frames that remain.
        const auto n = std::min<int64_t>(sizes[k % sizes.size()], frames - frame);
        rig.write(frame, std::vector<float>(samples.begin() + 2 * frame, samples.begin() + 2 * (frame + n)));
        frame += n;
    }
    // Flushes what the converter still holds, so that every input frame comes out.
    writeAudioTail(rig.impl);
}
} // namespace

// The chunked run includes one-frame chunks; identical PCM shows that the converter's state
// carries across chunk boundaries. Half a second of input at any rate gives about 24000 frames at
// 48000, within 2.
TEST(FilmAudio, ResampledAudioIsTheSameHoweverItIsChunkedAndKeepsItsTiming)
{
    for (double rate : { 96000.0, 88200.0, 192000.0, 22050.0 })
    {
        SCOPED_TRACE(rate);
        const double frequency = 997.0;
        const auto sine = fadedSine(rate, frequency, 0.5f, 0.5, 0.01);
        AudioRig whole(rate), chunked(rate);
        writeInChunks(whole, sine, { 1 << 20 });
        writeInChunks(chunked, sine, { 1001, 999, 1, 2, 3, 3, 5, 4989 });

        const auto pcm = whole.pcm();
        EXPECT_EQ(chunked.pcm(), pcm);
        // Every input frame comes out, at the AAC rate.
        EXPECT_NEAR((double) pcm.size() / 2, 0.5 * 48000.0, 2.0);
        EXPECT_EQ(whole.impl.audioFramesWritten, (int64_t) pcm.size() / 2);

        // Output frame k is the input at k / 48000 s: no delay, no level change.
        for (int k = 2400; k < 21600; k += 997)
        {
            const double t = k / 48000.0;
            const double expected = 0.5 * std::sin(2.0 * M_PI * frequency * t) * 32767.0;
            // A tolerance of 40 against a peak of about 16384.
            EXPECT_NEAR(pcm[2 * (size_t) k], expected, 40.0) << k; // within -58 dB of the signal
            EXPECT_EQ(pcm[2 * (size_t) k + 1], pcm[2 * (size_t) k]);
        }
    }
}

TEST(FilmAudio, NothingAboveTheFilmsNyquistFrequencyFoldsBackIntoIt)
{
    // A 30 kHz tone at -1 dBFS in a 96 kHz film: inaudible, and it must stay so. Folded back
    // it would come out at 18 kHz.
    AudioRig rig(96000.0);
    // 30 kHz lies above the 24 kHz Nyquist frequency of the 48 kHz output; if aliased, it would
    // land at 48 - 30 = 18 kHz.
    writeInChunks(rig, fadedSine(96000.0, 30000.0, 0.891f, 2.0, 0.2), { 1600 });
    const auto pcm = rig.pcm();
    ASSERT_NEAR((double) pcm.size() / 2, 96000.0, 2.0);
    int largest = 0;
    for (const auto sample : pcm)
        largest = std::max(largest, std::abs((int) sample));
    // At most one 16-bit step anywhere in either channel.
    EXPECT_LE(largest, 1) << "a 16-bit step is -90.3 dBFS";

    // A tone just below the film's Nyquist frequency passes at its level.
    AudioRig audible(96000.0);
    writeInChunks(audible, fadedSine(96000.0, 18000.0, 0.5f, 1.0, 0.1), { 1600 });
    double sum = 0.0;
    const auto kept = audible.pcm();
    // Left channel only, over frames 9600 to 38400 (0.2 s to 0.8 s, outside the 0.1 s fades),
    // which is 28800 frames.
    for (size_t i = 2 * 9600; i < 2 * 38400; i += 2)
        sum += (double) kept[i] * kept[i];
    const double rms = std::sqrt(sum / 28800.0) / 32767.0;
    // The expected RMS of a sine with peak 0.5 is 0.5 / √2; the result must be within 0.1 dB of
    // it.
    EXPECT_NEAR(20.0 * std::log10(rms / (0.5 / std::sqrt(2.0))), 0.0, 0.1);
}

// A gap is the place of sound that was dropped: it is filled whole, so that the sound after
// it, and the pictures placed by it, keep their time; five seconds at a time, the last piece
// with the chunk after it.
TEST(FilmAudio, AGapIsFilledWithSilenceWholeAndTheSoundAfterItKeepsItsTime)
{
    // `late` is the number of missing frames, and `writtenFrames` lists the sizes of the writes
    // after the first chunk. 96000 frames fit in one piece, joined to the next chunk (480 +
    // 96000). Sixty seconds is 2,880,000 frames, which makes twelve pieces of 240,000 (5 s at
    // 48000): eleven are written alone, and the twelfth is joined to the next chunk.
    const struct
    {
        int64_t late;
        std::vector<int> writtenFrames; // after the first chunk
    } cases[] = { { 96'000, { 480 + 96'000, 480 } },
                  { 60 * 48'000, { 240'000, 240'000, 240'000, 240'000, 240'000, 240'000, 240'000, 240'000, 240'000,
                                   240'000, 240'000, 480 + 240'000, 480 } } };
    for (const auto& c : cases)
    {
        AudioRig rig(48000.0);
        rig.write(0, constant(480, 0.5f));
        // Starts `late` frames after the first chunk ends at 480.
        rig.write(480 + c.late, constant(480, 0.5f));
        rig.write(480 + c.late + 480, constant(480, -0.5f));

        const auto pcm = rig.pcm();
        // Three chunks of 480 plus the filled gap.
        ASSERT_EQ((int64_t) pcm.size(), 2 * (1440 + c.late));
        EXPECT_EQ(pcm[2 * 479], 16384);
        EXPECT_EQ(pcm[2 * 480], 0);
        EXPECT_EQ(pcm[2 * (479 + c.late) + 1], 0);
        EXPECT_EQ(pcm[2 * (480 + c.late)], 16384);
        EXPECT_EQ(pcm[2 * (960 + c.late)], -16384);

        // The audio after the silence follows it directly, at its own input frame's time.
        const auto writes = rig.writes();
        ASSERT_EQ(writes.size(), 1 + c.writtenFrames.size());
        for (size_t i = 0; i < c.writtenFrames.size(); ++i)
            EXPECT_EQ(writes[i + 1].frames, c.writtenFrames[i]) << i;
        // The last write keeps the time of its own input frame, 960 + late.
        EXPECT_EQ(writes.back().pts, (int64_t) ((960 + c.late) * 1.0e7 / 48000.0 + 0.5));
        EXPECT_EQ(rig.impl.gapFilledFrames, c.late);
        // The start of the third chunk plus its 480 frames.
        EXPECT_EQ(rig.impl.nextExpected, 480 + c.late + 960);

        const auto gapLine = "audio gap of " + std::to_string(c.late) + " frames at input 480, filled with silence";
        EXPECT_EQ(rig.folder.logMessages(), std::vector<std::string> { gapLine });
    }
}

TEST(FilmAudio, StatisticsEveryTenSecondsAndOnceAtTheEnd)
{
    AudioRig rig(48000.0);
    auto& w = rig.impl;
    w.audioFramesWritten = 96'000;
    w.lastVideoPts = 15'000'000;
    w.backlogWaits = 4;
    w.droppedAudioFrames = 5;
    w.gapFilledFrames = 6;
    w.writeFails = 7;
    w.maxAudioQueue = 9;
    rig.record->backlog = 3;

    // Nine seconds since the last line is under ten, so nothing is logged. 10.5 s logs "stat", and
    // the call right after it logs nothing. The final call with true logs "END" regardless of
    // time.
    w.lastStatsTime = w.log.secondsSinceOpen() - 9.0;
    logStats(w, false);
    w.lastStatsTime = w.log.secondsSinceOpen() - 10.5;
    logStats(w, false);
    logStats(w, false);
    logStats(w, true);

    // 96000 frames / 48000 = 2.00 s; 15,000,000 × 100 ns = 1.50 s; the backlog of 3 comes from the
    // sink record; the queue is 0 because nothing is queued.
    const std::string figures = " audio 2.00s written, video pts 1.50s, backlog 3, backlog waits 4, audio dropped 5 fr, "
                                "gap filled 6 fr, write fails 7, audio queue 0 (max 9)";
    EXPECT_EQ(rig.folder.logMessages(), (std::vector<std::string> { "stat" + figures, "END " + figures }));
}

// The code is printed as unsigned 32-bit hex, so -2 becomes 0xFFFFFFFE. A system message follows
// inside the parentheses after ": ", and the path follows after them. An empty message adds
// nothing.
TEST(FilmAudio, ErrorTextsShowTheCodeOnThirtyTwoBits)
{
    EXPECT_EQ(errorText("could not create the file", -2), "could not create the file (0xFFFFFFFE)");
    EXPECT_EQ(errorText("no AAC encoder", -1094995529), "no AAC encoder (0xBEBBB1B7)");
    EXPECT_EQ(errorText("attributes", 0), "attributes (0x00000000)");
    EXPECT_EQ(errorText("could not create the file", -2, "No such file or directory", "/x/y.mp4"),
              "could not create the file (0xFFFFFFFE: No such file or directory): /x/y.mp4");
    EXPECT_EQ(errorText("no AAC encoder", -2, "", "/x/y.mp4"), "no AAC encoder (0xFFFFFFFE): /x/y.mp4");
}
