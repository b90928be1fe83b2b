/*
 * Records the default sink's monitor through libpulse's asynchronous API, on a main loop of its
 * own. open connects the context, asks the server for its default sink, asks for that sink's
 * monitor and rate, then connects a record stream. waitUntil drives each of these steps until it
 * settles, under one 2 s deadline shared by all of them, and checks the stop flag every 10 ms.
 * Afterwards nextPacket peeks one fragment at a time and releasePacket drops it. The destructor
 * frees whatever open got as far as making.
 */
#include "platform/PulseLoopbackDevice.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <string>

namespace zivu
{
namespace
{
using Clock = std::chrono::steady_clock;

// Well within the capture's 3 s start wait, so a start that fails reports its own step.
constexpr auto openTimeout = std::chrono::milliseconds(2000);
// The longest single wait within an open step, so stop and the deadline are noticed within about
// 10 ms.
constexpr int openWaitMs = 10;
// 10 ms of audio per fragment. At 48000 Hz that is 480 frames of 8 bytes, so fragsize becomes 3840
// bytes.
constexpr pa_usec_t fragmentUsec = 10000;

struct ServerAnswer
{
    std::string defaultSink;
};

struct SinkAnswer
{
    bool found = false;
    std::string monitor;
    pa_sample_spec spec {};
};

void takeServerInfo(pa_context*, const pa_server_info* info, void* data)
{
    if (info != nullptr && info->default_sink_name != nullptr)
        static_cast<ServerAnswer*>(data)->defaultSink = info->default_sink_name;
}

// Called once per matching sink, then once more with eol set. Only a real sink entry is taken, so
// an error or an unknown name leaves found false.
void takeSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* data)
{
    auto& answer = *static_cast<SinkAnswer*>(data);
    if (eol != 0 || info == nullptr)
        return;
    answer.found = true;
    answer.monitor = info->monitor_source_name != nullptr ? info->monitor_source_name : "";
    answer.spec = info->sample_spec;
}

class PulseLoopbackDevice final : public LoopbackDevice
{
public:
    PulseLoopbackDevice() = default;
    ~PulseLoopbackDevice() override;

    bool open(const std::atomic<bool>& stop, LoopbackFormat& format, std::string& error) override;
    Wait nextPacket(int timeoutMs, LoopbackPacket& packet) override;
    void releasePacket() override;

    PulseLoopbackDevice(const PulseLoopbackDevice&) = delete;
    PulseLoopbackDevice& operator=(const PulseLoopbackDevice&) = delete;

private:
    bool openStream(const std::atomic<bool>& stop, Clock::time_point deadline, LoopbackFormat& format,
                    std::string& error);
    // One pass of the main loop, waiting at most timeoutMs for an event.
    bool iterate(int timeoutMs);
    // Iterates until finished() holds; false when the context fails, stop is set or the
    // deadline passes first.
    template <typename Finished>
    bool waitUntil(Finished finished, const std::atomic<bool>& stop, Clock::time_point deadline);
    // Waits for the operation to complete and releases it; false when it did not.
    bool complete(pa_operation* operation, const std::atomic<bool>& stop, Clock::time_point deadline);
    bool contextGood() const { return PA_CONTEXT_IS_GOOD(pa_context_get_state(context)); }
    bool streamReady() const;

    pa_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    // Two 32-bit float channels; open recomputes it from the stream's sample spec.
    size_t frameBytes = 8;
    bool holding = false; // a peeked fragment waits to be dropped
};

PulseLoopbackDevice::~PulseLoopbackDevice()
{
    if (stream != nullptr)
    {
        // A fragment still peeked is dropped before the stream goes.
        if (holding)
            pa_stream_drop(stream);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
    if (context != nullptr)
    {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    if (loop != nullptr)
        pa_mainloop_free(loop);
}

bool PulseLoopbackDevice::iterate(int timeoutMs)
{
    // prepare takes microseconds, hence the scaling. A failure at any step reports the loop as
    // unusable.
    return pa_mainloop_prepare(loop, static_cast<int>(timeoutMs * 1000)) >= 0 && pa_mainloop_poll(loop) >= 0
           && pa_mainloop_dispatch(loop) >= 0;
}

template <typename Finished>
bool PulseLoopbackDevice::waitUntil(Finished finished, const std::atomic<bool>& stop, Clock::time_point deadline)
{
    while (! finished())
    {
        if (! contextGood() || stop.load() || Clock::now() >= deadline || ! iterate(openWaitMs))
            return false;
    }
    return true;
}

bool PulseLoopbackDevice::complete(pa_operation* operation, const std::atomic<bool>& stop, Clock::time_point deadline)
{
    if (operation == nullptr)
        return false;
    // Finished once the operation leaves the running state, whether it completed or was cancelled.
    const bool done = waitUntil([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; },
                                stop, deadline);
    // An operation that is given up on is cancelled, so its callback no longer runs and cannot
    // write into the answer living on open's stack.
    if (! done)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return done;
}

bool PulseLoopbackDevice::open(const std::atomic<bool>& stop, LoopbackFormat& format, std::string& error)
{
    const auto deadline = Clock::now() + openTimeout;

    loop = pa_mainloop_new();
    if (loop != nullptr)
        context = pa_context_new(pa_mainloop_get_api(loop), "ZIVU");
    // Also counts as finished on failure, so waitUntil returns at once and the state check after
    // it tells the two outcomes apart.
    const auto connected = [this] {
        const auto state = pa_context_get_state(context);
        return state == PA_CONTEXT_READY || ! PA_CONTEXT_IS_GOOD(state);
    };
    if (context == nullptr || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || ! waitUntil(connected, stop, deadline) || pa_context_get_state(context) != PA_CONTEXT_READY)
    {
        error = "no sound server";
        return false;
    }

    ServerAnswer server;
    if (! complete(pa_context_get_server_info(context, takeServerInfo, &server), stop, deadline)
        || server.defaultSink.empty())
    {
        error = "no default playback device";
        return false;
    }

    SinkAnswer sink;
    if (! complete(pa_context_get_sink_info_by_name(context, server.defaultSink.c_str(), takeSinkInfo, &sink), stop,
                   deadline)
        || ! sink.found || sink.monitor.empty())
    {
        error = "could not open the playback device";
        return false;
    }
    if (! pa_sample_spec_valid(&sink.spec))
    {
        error = "no usable sample format on the playback device";
        return false;
    }

    // The format reported is the one the stream asks for below, not the sink's own channel count
    // or sample type.
    format.sampleRate = sink.spec.rate;
    format.channels = 2;
    format.bitsPerSample = 32;
    format.isFloat = true;

    // Stereo at the sink's own rate: the server mixes a surround sink down and never
    // resamples the monitor.
    const pa_sample_spec spec { PA_SAMPLE_FLOAT32LE, sink.spec.rate, 2 };
    pa_channel_map map;
    pa_channel_map_init_stereo(&map);
    frameBytes = pa_frame_size(&spec);
    stream = pa_stream_new(context, "system audio", &spec, &map);

    pa_buffer_attr attr;
    // -1 leaves that value to the server; only the fragment size is chosen here.
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(-1);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(fragmentUsec, &spec));
    // Not moved elsewhere (to a microphone, say) when the sink goes: the stream ends instead.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (stream == nullptr || pa_stream_connect_record(stream, sink.monitor.c_str(), &attr, flags) < 0)
    {
        error = "could not record the playback device's monitor";
        return false;
    }

    const auto settled = [this] {
        const auto state = pa_stream_get_state(stream);
        return state == PA_STREAM_READY || ! PA_STREAM_IS_GOOD(state);
    };
    // Its result is not needed: the state read next decides. A stream still connecting when stop
    // or the deadline came is the one that "did not start".
    waitUntil(settled, stop, deadline);
    const auto state = pa_stream_get_state(stream);
    if (state != PA_STREAM_READY)
    {
        error = PA_STREAM_IS_GOOD(state) ? "the monitor stream did not start" : "the monitor stream failed";
        return false;
    }
    return true;
}

bool PulseLoopbackDevice::streamReady() const
{
    return pa_context_get_state(context) == PA_CONTEXT_READY && pa_stream_get_state(stream) == PA_STREAM_READY;
}

LoopbackDevice::Wait PulseLoopbackDevice::nextPacket(int timeoutMs, LoopbackPacket& packet)
{
    // A stream that has ended, for example because its sink went away, fails every later call.
    if (! streamReady())
        return Wait::failed;

    size_t readable = pa_stream_readable_size(stream);
    if (readable == 0)
    {
        // It waits only when nothing is buffered, and then for at most one main-loop pass of
        // timeoutMs. A pass that brings no data yields nothing rather than a second wait.
        if (! iterate(timeoutMs) || ! streamReady())
            return Wait::failed;
        readable = pa_stream_readable_size(stream);
    }
    // (size_t) -1 is how libpulse reports an error here.
    if (readable == static_cast<size_t>(-1))
        return Wait::failed;
    if (readable == 0)
        return Wait::nothing;

    const void* data = nullptr;
    size_t bytes = 0;
    if (pa_stream_peek(stream, &data, &bytes) < 0)
        return Wait::failed;
    // An empty buffer: there is nothing to hand out and nothing to drop.
    if (data == nullptr && bytes == 0)
        return Wait::nothing;

    // No data with a length is a hole in the stream: that many bytes of silence.
    holding = true;
    // The data stays the server's until releasePacket drops it.
    packet.data = data;
    // Whole frames only: 3840 bytes of stereo float give 480 frames.
    packet.frames = static_cast<uint32_t>(bytes / frameBytes);
    packet.silent = data == nullptr;
    return Wait::packet;
}

void PulseLoopbackDevice::releasePacket()
{
    // A hole is dropped just like data. A second release does nothing.
    if (holding)
        pa_stream_drop(stream);
    holding = false;
}
} // namespace

std::unique_ptr<LoopbackDevice> makePulseLoopbackDevice()
{
    return std::make_unique<PulseLoopbackDevice>();
}
} // namespace zivu
