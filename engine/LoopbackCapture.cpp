/*
 * Captures what the computer plays on its own thread and hands it to the audio thread through a
 * ring indexed by two ever-growing atomic counters. startCapture resets the thread's record,
 * launches runCapture and polls its started flag. runCapture opens the device and publishes the
 * rate and read position; deliver then loops over packets, converts each to stereo floats and
 * appends them with writeFrames. readLoopback resamples from the ring by linear interpolation,
 * carrying a fractional phase between calls. Error text is always written before the flag that
 * reports it, so the message thread reads a whole outcome.
 */
#include "engine/LoopbackCapture.h"

#include "engine/LoopbackConversion.h"
#include "platform/PulseLoopbackDevice.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace zivu
{
namespace
{
// The counters never wrap; masking folds them into the ring, which is correct only because
// ringFrames is a power of two, as the assert checks.
constexpr uint64_t ringMask = LoopbackCapture::ringFrames - 1;
static_assert((LoopbackCapture::ringFrames & ringMask) == 0);
} // namespace

LoopbackCapture::LoopbackCapture() : LoopbackCapture(makePulseLoopbackDevice)
{
}

LoopbackCapture::LoopbackCapture(LoopbackDeviceFactory factory)
    : makeDevice(std::move(factory)), record(std::make_unique<LoopbackThread>())
{
    record->owner = this;
}

LoopbackCapture::~LoopbackCapture()
{
    stopCapture();
}

void LoopbackCapture::setDeviceFactory(LoopbackDeviceFactory factory)
{
    // A thread that still exists, running or ended but unjoined, may be using makeDevice, so the
    // factory stays as it is then.
    if (! record->thread.joinable())
        makeDevice = std::move(factory);
}

bool LoopbackCapture::startCapture()
{
    if (running.load())
        return true;

    error.clear();
    phase = 0.0;
    // A thread that ended on its own is still joinable and must be joined before its std::thread
    // is reassigned.
    if (record->thread.joinable())
        record->thread.join();
    record->stop = false;
    record->started = false;
    record->failed = false;
    record->lost = false;
    record->error.clear();
    record->thread = std::thread([this] { runCapture(); });

    // Up to startPolls x 10 ms, leaving early once the thread answers.
    for (int i = 0; i < startPolls && ! record->started.load(std::memory_order_acquire); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    const bool answered = record->started.load(std::memory_order_acquire);
    if (answered && ! record->failed.load())
        return true;

    // The thread's text is read only once it has answered; a thread that has not is
    // stopped and joined first, so nothing writes while the outcome is taken.
    stopCapture();
    // A thread that never answered, or answered without text, leaves "loopback did not start".
    error = answered && ! record->error.empty() ? record->error : "loopback did not start";
    return false;
}

void LoopbackCapture::stopCapture()
{
    record->stop = true;
    if (record->thread.joinable())
        record->thread.join();
    // Cleared after the join, so the reader returns silence from now on.
    running = false;
}

bool LoopbackCapture::endedOnItsOwn()
{
    if (! record->lost.load(std::memory_order_acquire))
        return false;
    // lost is stored with release after error is written, so the acquire load above makes this
    // text complete.
    error = record->error;
    return true;
}

void LoopbackCapture::runCapture()
{
    LoopbackThread& self = *record;
    std::unique_ptr<LoopbackDevice> device = makeDevice ? makeDevice() : nullptr;
    LoopbackFormat format;
    std::string failure;
    if (device == nullptr)
        failure = "no sound server";
    else if (! device->open(self.stop, format, failure))
        failure = failure.empty() ? "the monitor stream did not start" : failure;
    else if (format.sampleRate <= 0.0 || format.channels < 1)
        failure = "no usable sample format on the playback device";

    if (! failure.empty())
    {
        device.reset();
        self.error = failure;
        self.failed = true;
        self.started.store(true, std::memory_order_release);
        return;
    }

    // The reader starts at the newest frame rather than at old ring contents; readCount is set
    // before running is raised.
    sourceRate = format.sampleRate;
    readCount = writeCount.load();
    framesSeen = 0;
    running = true;
    self.started.store(true, std::memory_order_release);

    deliver(*device, format);

    device.reset();
    running = false;
    // Without a stop request, deliver returned because the device failed.
    if (! self.stop.load())
    {
        self.error = "loopback stopped";
        self.lost.store(true, std::memory_order_release);
    }
}

void LoopbackCapture::deliver(LoopbackDevice& device, const LoopbackFormat& format)
{
    // Grows to the largest packet, then is reused.
    std::vector<float> frames;
    while (! record->stop.load())
    {
        LoopbackPacket packet;
        const auto wait = device.nextPacket(packetWaitMs, packet);
        if (wait == LoopbackDevice::Wait::failed)
            return;
        if (wait == LoopbackDevice::Wait::nothing)
            continue;

        if (packet.frames > 0)
        {
            // Two floats per frame, one per side.
            if (frames.size() < 2 * static_cast<size_t>(packet.frames))
                frames.resize(2 * static_cast<size_t>(packet.frames));
            // The monitor of an idle device delivers silence: only sound counts as seen.
            const bool audible = convertLoopbackPacket(format, packet, frames.data());
            writeFrames(frames.data(), packet.frames);
            if (audible)
                framesSeen.fetch_add(packet.frames);
        }
        // Every packet taken is released, including one with no frames.
        device.releasePacket();
    }
}

void LoopbackCapture::writeFrames(const float* interleaved, uint32_t frames)
{
    // Relaxed, because this thread is the counter's only writer.
    const uint64_t first = writeCount.load(std::memory_order_relaxed);
    for (uint32_t i = 0; i < frames; ++i)
    {
        Frame& slot = ring[(first + i) & ringMask];
        slot.left = interleaved[2 * i];
        slot.right = interleaved[2 * i + 1];
    }
    // The release store publishes the slots written above to the reader's acquire loads.
    writeCount.store(first + frames, std::memory_order_release);
}

void LoopbackCapture::fillSilence(float* left, float* right, int32_t from, int32_t n)
{
    std::fill(left + from, left + n, 0.0f);
    std::fill(right + from, right + n, 0.0f);
}

void LoopbackCapture::readLoopback(float* left, float* right, int32_t n, double hostRate)
{
    if (n <= 0)
        return;
    const double rate = sourceRate.load();
    if (! running.load() || rate <= 0.0 || hostRate <= 0.0)
    {
        fillSilence(left, right, 0, n);
        starved = true;
        return;
    }

    // 80 ms of source frames: 3840 at 48000 Hz.
    const auto delay = static_cast<uint64_t>(rate * 0.08);
    uint64_t read = readCount.load(std::memory_order_relaxed);
    uint64_t available = writeCount.load(std::memory_order_acquire) - read;
    // A backlog over 8 x delay (30720 frames at 48 kHz) is dropped, leaving 2 x delay (7680) to
    // read, which bounds latency and keeps the writer from lapping the reader.
    if (available > 8 * delay)
    {
        read = writeCount.load(std::memory_order_acquire) - 2 * delay;
        phase = 0.0;
        available = writeCount.load(std::memory_order_acquire) - read;
    }

    // After an underrun nothing plays until a full delay is buffered again.
    if (starved)
    {
        if (available < delay)
        {
            fillSilence(left, right, 0, n);
            return;
        }
        starved = false;
    }

    // Source frames per output frame: 44100 into 48000 gives 0.91875, so read advances by one
    // frame on most outputs and stays put on about one in twelve.
    const double step = rate / hostRate;
    for (int32_t i = 0; i < n; ++i)
    {
        // Interpolation needs frames read and read + 1; without them the rest of the block is
        // silence and the reader starves.
        if (writeCount.load(std::memory_order_acquire) - read < 2)
        {
            fillSilence(left, right, i, n);
            starved = true;
            break;
        }
        const auto t = static_cast<float>(phase);
        const Frame& a = ring[read & ringMask];
        const Frame& b = ring[(read + 1) & ringMask];
        left[i] = (1.0f - t) * a.left + t * b.left;
        right[i] = (1.0f - t) * a.right + t * b.right;

        phase += step;
        const auto whole = static_cast<uint64_t>(phase);
        read += whole;
        phase -= static_cast<double>(whole);
    }
    readCount.store(read, std::memory_order_relaxed);
}
} // namespace zivu
