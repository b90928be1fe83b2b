/*
 * Times the meter engine's block processing against a plain per-sample meter, and the true-peak
 * detector run by block against one sample at a time. Every benchmark reads 512-frame blocks of
 * the same two seconds of stereo noise at 48 kHz and reports its throughput through reportFrames.
 */
#include "engine/MeterEngine.h"
#include "engine/TruePeakDetector.h"
#include "tests/unit/MeterEngineTestSupport.h"
#include "tests/unit/PlainMeter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace zivu::testing;

constexpr int blockFrames = 512;
constexpr double rate = 48000.0;

// Two seconds of stereo noise, read block by block round the loop.
const Stereo& input()
{
    // Made on the first call and shared by every benchmark here, so no benchmark pays for making
    // the noise.
    static const Stereo s { noise(96000, 0.7, 1), noise(96000, 0.7, 2) };
    return s;
}

void reportFrames(benchmark::State& state)
{
    // Each iteration is one block, so 1000 iterations count as 512000 stereo frames.
    const auto frames = static_cast<double>(state.iterations()) * blockFrames;
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    // Seconds per stereo frame, printed with an SI prefix ("20n" is 20 ns).
    state.counters["per_frame"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <typename Meter>
void processBlocks(benchmark::State& state, Meter& meter)
{
    const Stereo& s = input();
    int offset = 0;
    for (auto _ : state)
    {
        meter.process(s.left.data() + offset, s.right.data() + offset, blockFrames);
        // Moves on only while another whole block fits after this one: at offset 95232, 95232 +
        // 1024 exceeds 96000, so the next block starts at 0 and no read passes the end.
        offset = offset + 2 * blockFrames <= s.size() ? offset + blockFrames : 0;
        benchmark::ClobberMemory();
    }
    reportFrames(state);
}

void MeterEngineProcess(benchmark::State& state)
{
    auto engine = std::make_unique<zivu::MeterEngine>();
    engine->prepare(rate);
    processBlocks(state, *engine);
}
BENCHMARK(MeterEngineProcess);

// The same measurement computed plainly, one sample at a time: the baseline.
void MeterEnginePlainBaseline(benchmark::State& state)
{
    auto meter = std::make_unique<PlainMeter>(rate);
    processBlocks(state, *meter);
}
BENCHMARK(MeterEnginePlainBaseline);

void MeterEngineTruePeakBlock(benchmark::State& state)
{
    zivu::TruePeakDetector d;
    // Fills the detector's filter before any sample goes through it.
    zivu::designTruePeakFilter(d);
    std::vector<float> out(blockFrames);
    const Stereo& s = input();
    for (auto _ : state)
    {
        // Only the left channel is timed, so the frame counts are per channel here.
        zivu::truePeakBlock(d, s.left.data(), out.data(), blockFrames);
        benchmark::DoNotOptimize(out.data());
    }
    reportFrames(state);
}
BENCHMARK(MeterEngineTruePeakBlock);

void MeterEngineTruePeakSample(benchmark::State& state)
{
    zivu::TruePeakDetector d;
    zivu::designTruePeakFilter(d);
    std::vector<float> out(blockFrames);
    const Stereo& s = input();
    for (auto _ : state)
    {
        for (int i = 0; i < blockFrames; ++i)
            out[static_cast<size_t>(i)] = zivu::truePeakSample(d, s.left[static_cast<size_t>(i)]);
        benchmark::DoNotOptimize(out.data());
    }
    reportFrames(state);
}
BENCHMARK(MeterEngineTruePeakSample);
} // namespace
