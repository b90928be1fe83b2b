#include "engine/MeterEngine.h"
#include "tests/unit/MeterEngineTestSupport.h"
#include "visual/analysis/AnalyserSnapshot.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using namespace zivu::testing;

// One frame's analysis of a full ring of stereo noise at 48 kHz, the clock at 60 frames a second.
void AnalyserFrame(benchmark::State& state)
{
    constexpr double rate = 48000.0;
    auto engine = preparedEngine(rate);
    const Stereo s { noise(zivu::MeterEngine::ringSize, 0.5, 1), noise(zivu::MeterEngine::ringSize, 0.5, 2) };
    feed(*engine, s);
    auto snapshot = std::make_unique<zivu::AnalyserSnapshot>();
    const zivu::HostInfo host;
    double now = 1.0;
    snapshot->analyseFrame(*engine, now, host, 1.0f); // builds the tables
    for (auto _ : state)
    {
        now += 1.0 / 60.0;
        snapshot->analyseFrame(*engine, now, host, 1.0f);
        benchmark::DoNotOptimize(snapshot->bandsFast.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(AnalyserFrame)->Unit(benchmark::kMicrosecond);
} // namespace
