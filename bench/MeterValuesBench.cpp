// One frame of the render thread's meter update with one or two history points waiting,
// with the history full (ten minutes) and after a day of points in the statistics.

#include "tests/unit/MeterEngineTestSupport.h"
#include "tests/unit/MeterStateRig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace zivu::testing;

constexpr int samplesPerFrame = 7200; // 1.5 engine blocks: one or two points per frame

const Stereo& input()
{
    static const Stereo s { noise(96000, 0.5, 11), noise(96000, 0.4, 12) };
    return s;
}

// Points as a programme gives them, through the engine and the statistics as the frames
// take them: at 10 Hz a block is one sample, whose level walks at random.
void addProgrammePoints(MeterStateRig& rig, int points)
{
    Noise g(5);
    rig.engine->prepare(10.0);
    float level = -23.0f;
    std::vector<float> samples(1000);
    for (int done = 0; done < points; done += static_cast<int>(samples.size()))
    {
        for (float& x : samples)
        {
            level = std::clamp(level + 0.8f * g.next(), -60.0f, -5.0f);
            x = std::pow(10.0f, level / 20.0f);
        }
        const int n = std::min(static_cast<int>(samples.size()), points - done);
        rig.engine->process(samples.data(), samples.data(), n);
        rig.statistics.takeWaiting();
    }
    rig.engine->prepare(48000.0);
    rig.frame(1.0 / 60.0);
}

void runFrames(benchmark::State& state, int pointsBefore)
{
    auto rig = std::make_unique<MeterStateRig>();
    addProgrammePoints(*rig, pointsBefore);
    const Stereo& s = input();
    int offset = 0;
    int64_t points = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        feed(*rig->engine, s.left.data() + offset, s.right.data() + offset, samplesPerFrame, samplesPerFrame);
        offset = offset + 2 * samplesPerFrame <= s.size() ? offset + samplesPerFrame : 0;
        const int32_t waiting = rig->engine->historyWrite.load() - rig->engine->historyRead.load();
        points += (waiting + zivu::MeterEngine::historySize) % zivu::MeterEngine::historySize;
        state.ResumeTiming();
        rig->frame(1.0 / 60.0);
        benchmark::ClobberMemory();
    }
    state.counters["points_per_frame"] = static_cast<double>(points) / static_cast<double>(state.iterations());
    state.counters["history"] = static_cast<double>(rig->state.history.size());
}

// Ten minutes of points: the history is full and drops its oldest point every frame.
void MeterValuesFrame(benchmark::State& state) { runFrames(state, zivu::MeterState::historyCapacity); }
BENCHMARK(MeterValuesFrame)->Unit(benchmark::kMicrosecond);

// 24 hours of points (864000) have gone through the statistics first.
void MeterValuesFrameAfterADay(benchmark::State& state) { runFrames(state, 864000); }
BENCHMARK(MeterValuesFrameAfterADay)->Unit(benchmark::kMicrosecond);
} // namespace
