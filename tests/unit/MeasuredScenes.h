#pragma once

// Meter values and analyses measured from real audio, as the canvas measures them: the
// metering engine fed at 48 kHz, a frame of analysis and meter update every 100 ms. Three
// scenes: silence, a 1 kHz sine at -30 dBFS, and a 1 kHz sine at +1 dBFS (over full scale
// and over every ceiling of the loudness targets), each six seconds long, both channels
// alike, with the host playing at 124 BPM.

#include "engine/MeterEngine.h"
#include "engine/MeterStatistics.h"
#include "tests/unit/MeterEngineTestSupport.h"
#include "visual/analysis/AnalyserSnapshot.h"
#include "visual/analysis/HostInfo.h"
#include "visual/analysis/MeterState.h"
#include "visual/analysis/MeterUpdate.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace zivu::test
{
enum class Scene
{
    silence,
    sineMinus30,
    overCeiling,
};

inline const char* sceneName(Scene scene)
{
    return scene == Scene::silence ? "silence" : scene == Scene::sineMinus30 ? "-30 dBFS sine" : "+1 dBFS sine";
}

struct MeasuredScene
{
    // The scene measured with the loudness target row targetIndex.
    MeasuredScene(Scene scene, int targetIndex)
    {
        engine.prepare(48000.0);
        analysis.setSampleRate(48000.0);
        meters.resetValues();
        const double peakDb = scene == Scene::sineMinus30 ? -30.0 : 1.0;
        const double amplitude = scene == Scene::silence ? 0.0 : std::pow(10.0, peakDb / 20.0);
        // 1 kHz has exactly 48 samples a period at 48 kHz: the blocks join without a seam.
        const std::vector<float> block = testing::sine(4800, 48000.0, 1000.0, amplitude);
        const MeterHostValues host { 512, 124.0, true, true };
        for (int frame = 1; frame <= 60; ++frame)
        {
            testing::feed(engine, block.data(), block.data(), (int) block.size());
            analysis.analyseFrame(engine, 100.0 + 0.1 * frame, HostInfo {}, 1.0f);
            updateMeters(meters, engine, statistics, host, resetRequest, targetIndex, 0.1);
        }
    }

    MeterEngine engine;
    AnalyserSnapshot analysis;
    MeterState meters;
    MeterStatistics statistics { engine };
    std::atomic<bool> resetRequest { false };
};
} // namespace zivu::test
