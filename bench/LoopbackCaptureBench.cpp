// The system-audio capture: the reader's cost per block on the audio thread, and how long a
// start and a stop take. The start and stop run against the sound server when PULSE_SERVER
// names one (as the live tests' daemon does), and against a scripted device otherwise.
#include "engine/LoopbackCapture.h"
#include "tests/tools/ScriptedLoopbackDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int blockFrames = 512;

// The ring as the capture thread fills it at 48 kHz, read at 44.1 kHz.
void LoopbackRead(benchmark::State& state)
{
    auto capture = std::make_unique<zivu::LoopbackCapture>(zivu::LoopbackDeviceFactory {});
    capture->sourceRate = 48000.0;
    capture->running = true;
    std::vector<float> packet(2 * 558, 0.25f), left(blockFrames), right(blockFrames);
    for (auto _ : state)
    {
        // About one block's worth of source frames, so the reader never runs dry or skips.
        capture->writeFrames(packet.data(), 558);
        capture->readLoopback(left.data(), right.data(), blockFrames, 44100.0);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * blockFrames);
}
BENCHMARK(LoopbackRead);

std::unique_ptr<zivu::LoopbackCapture> benchCapture()
{
    if (std::getenv("PULSE_SERVER") != nullptr)
        return std::make_unique<zivu::LoopbackCapture>();
    return std::make_unique<zivu::LoopbackCapture>(
        zivu::test::scriptedDevices(std::make_shared<zivu::test::LoopbackScript>()));
}

// From startCapture to frames coming (the thread has opened the device).
void LoopbackStart(benchmark::State& state)
{
    auto capture = benchCapture();
    for (auto _ : state)
    {
        if (! capture->startCapture())
            state.SkipWithError(capture->error.c_str());
        state.PauseTiming();
        capture->stopCapture();
        state.ResumeTiming();
    }
}
BENCHMARK(LoopbackStart)->Unit(benchmark::kMillisecond)->Iterations(20);

// From stopCapture to the thread joined, with the capture waiting for packets.
void LoopbackStop(benchmark::State& state)
{
    auto capture = benchCapture();
    for (auto _ : state)
    {
        state.PauseTiming();
        if (! capture->startCapture())
            state.SkipWithError(capture->error.c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        state.ResumeTiming();
        capture->stopCapture();
    }
}
BENCHMARK(LoopbackStop)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace
