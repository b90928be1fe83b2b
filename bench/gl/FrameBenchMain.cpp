// Frame-time benchmark of the canvas on the machine's OpenGL (Mesa's software renderer
// under Xvfb): one window frame at 1280 x 720 with 1, 4 and 9 tiles of the built contents,
// split into analysis, tile geometry, upload and post-process; then every built content of
// the content table, nine at a time in the tiles of "3 x 3", with the CPU time of its draw
// call and the goals some contents have. Prints median and 95th percentile per frame in
// milliseconds. Run it through run_frame_bench.sh; with a folder as argument it also writes
// each scenario's last frame there as a PNG.
//
// A GUI application, so that the framework sets up Xlib for threads and installs its
// tolerant X error handlers; the frames run on the GL harness's render thread.
#include "FrameRig.h"
#include "tests/gl/GlHarness.h"
#include "visual/canvas/ContentTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace zivu::bench
{
namespace
{
constexpr int warmUpFrames = 120;
constexpr int measuredFrames = 300;

struct Scenario
{
    const char* name;
    int grid;
    std::vector<int> ids;
};

const std::vector<Scenario> scenarios {
    { "1 tile", 0, { 1 } },
    { "4 tiles", 9, { 1, 8, 100, 102 } },
    { "9 tiles", 14, { 1, 8, 9, 16, 18, 19, 100, 101, 102 } },
    { "9 meters", 14, { 103, 104, 105, 106, 107, 108, 109, 110, 112 } },
    // The heaviest 3 x 3 grid; goals: CPU side at most 2 ms, whole frame at most 33 ms.
    { "heaviest 3 x 3", 14, { 106, 22, 32, 30, 105, 13, 15, 104, 7 } },
};

// Contents whose draw call has a CPU-time goal per frame, milliseconds on one core.
struct DrawGoal
{
    int id;
    double ms;
};
const std::vector<DrawGoal> drawGoals {
    { 105, 0.3 }, { 106, 0.3 },
    // the depth and history, waveform, and motion and field visuals
    { 0, 0.3 }, { 2, 0.3 }, { 6, 0.3 }, { 7, 0.3 }, { 15, 0.3 }, { 3, 0.3 }, { 4, 0.3 }, { 5, 0.3 },
    { 20, 0.3 }, { 10, 0.3 }, { 11, 0.3 }, { 12, 0.3 }, { 13, 0.3 }, { 14, 0.3 }, { 17, 0.3 },
};

constexpr int threeByThree = 14;
constexpr int perContentWarmUp = 60;
constexpr int perContentFrames = 200;

struct Summary
{
    double median = 0.0, p95 = 0.0;
};

Summary summarise(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return values[(size_t) std::min(q * (double) values.size(), (double) values.size() - 1.0)]; };
    return { at(0.5), at(0.95) };
}

template <typename Field>
Summary phase(const std::vector<PhaseTimes>& frames, Field field)
{
    std::vector<double> values;
    for (const auto& f : frames)
        values.push_back(field(f));
    return summarise(values);
}

void printRow(const char* name, Summary s)
{
    std::printf("  %-34s %8.2f %8.2f\n", name, s.median, s.p95);
}

// Every content the table makes, nine at a time in the tiles of "3 x 3": the CPU time the
// render thread spends in each content's draw call, per frame.
void runEachContent(gltest::GlHarness& harness, FrameRig& rig)
{
    std::vector<int> ids;
    for (const ContentKind& row : contentKinds)
        ids.push_back(row.id);

    std::printf("Each content's draw call alone in a \"3 x 3\" tile (426 x 228), CPU time of the render thread per\n"
                "frame over %d frames after %d warm-up frames, milliseconds:\n", perContentFrames, perContentWarmUp);
    std::printf("  %-34s %8s %8s\n", "", "median", "p95");
    for (size_t first = 0; first < ids.size(); first += 9)
    {
        std::vector<int> group(ids.begin() + (std::ptrdiff_t) first,
                               ids.begin() + (std::ptrdiff_t) std::min(first + 9, ids.size()));
        std::vector<PhaseTimes> frames;
        harness.run([&] {
            rig.setTiles(threeByThree, group);
            for (int i = 0; i < perContentWarmUp; ++i)
                rig.renderFrame(false);
            for (int i = 0; i < perContentFrames; ++i)
                frames.push_back(rig.renderFrame(false));
        }, 600000);

        for (size_t t = 0; t < group.size(); ++t)
        {
            const int id = group[t];
            const Summary cpu = phase(frames, [t](auto& f) { return f.tileCpu[t]; });
            const size_t row = (size_t) (isMeterId(id) ? visualCount + id - firstMeterId : id);
            const auto name = std::to_string(id) + " " + contentKinds[row].displayName;
            std::printf("  %-34s %8.3f %8.3f", name.c_str(), cpu.median, cpu.p95);
            for (const DrawGoal& goal : drawGoals)
                if (goal.id == id)
                    std::printf("   goal under %.1f: %s", goal.ms, cpu.median < goal.ms ? "met" : "MISSED");
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    std::printf("\n");
}

// Runs every scenario; returns 0, or 1 when the GL set-up failed.
int runScenarios(gltest::GlHarness& harness, FrameRig& rig, const juce::File& pictures)
{
    bool ready = false;
    juce::String renderer;
    harness.run([&] {
        ready = rig.setUp(harness.context());
        if (const auto* text = reinterpret_cast<const char*>(juce::gl::glGetString(juce::gl::GL_RENDERER)))
            renderer = text;
    });
    if (! ready)
    {
        std::printf("FAIL: %s\n", rig.error.toRawUTF8());
        return 1;
    }
    std::printf("Canvas window frame at %d x %d on \"%s\"; %d frames measured after %d warm-up frames.\n"
                "Fenced: glFinish after every GL phase, so each phase owns its rasterising; unfenced: only\n"
                "at the end of the frame, as a buffer swap waits. Milliseconds per frame.\n\n",
                FrameRig::width, FrameRig::height, renderer.toRawUTF8(), measuredFrames, warmUpFrames);

    for (const auto& scenario : scenarios)
    {
        std::vector<PhaseTimes> fenced, unfenced;
        harness.run([&] {
            rig.setTiles(scenario.grid, scenario.ids);
            for (int i = 0; i < warmUpFrames; ++i)
                rig.renderFrame(false);
            for (int i = 0; i < measuredFrames; ++i)
                fenced.push_back(rig.renderFrame(true));
            for (int i = 0; i < measuredFrames; ++i)
                unfenced.push_back(rig.renderFrame(false));
            if (pictures != juce::File())
            {
                const auto file = pictures.getChildFile(juce::String(scenario.name).replace(" ", "-") + ".png");
                juce::FileOutputStream stream(file);
                if (! stream.openedOk() || ! (stream.setPosition(0) && stream.truncate().wasOk())
                    || ! juce::PNGImageFormat().writeImageToStream(rig.readFrame(), stream))
                    std::printf("could not write %s\n", file.getFullPathName().toRawUTF8());
            }
        }, 600000);

        std::printf("%s (contents", scenario.name);
        for (int id : scenario.ids)
            std::printf(" %d", id);
        std::printf(")%*s median      p95\n", std::max(1, 24 - (int) scenario.ids.size() * 4), "");
        printRow("analysis (analyser + meters)", phase(fenced, [](auto& f) { return f.analysis; }));
        printRow("tile geometry", phase(fenced, [](auto& f) { return f.geometry; }));
        printRow("CPU side (analysis + geometry)", phase(fenced, [](auto& f) { return f.analysis + f.geometry; }));
        printRow("upload (flushes), fenced", phase(fenced, [](auto& f) { return f.upload; }));
        printRow("post-process (endFrame), fenced", phase(fenced, [](auto& f) { return f.postProcess; }));
        printRow("whole frame, fenced", phase(fenced, [](auto& f) { return f.total; }));
        printRow("upload (flushes), unfenced", phase(unfenced, [](auto& f) { return f.upload; }));
        printRow("post-process + wait, unfenced", phase(unfenced, [](auto& f) { return f.postProcess; }));
        printRow("whole frame, unfenced", phase(unfenced, [](auto& f) { return f.total; }));
        for (size_t t = 0; t < scenario.ids.size() && scenario.ids.size() > 1; ++t)
        {
            const auto name = "  geometry of tile " + std::to_string(t) + " (content " + std::to_string(scenario.ids[t]) + ")";
            printRow(name.c_str(), phase(fenced, [t](auto& f) { return f.tileGeometry[t]; }));
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    runEachContent(harness, rig);
    harness.run([&] { rig.tearDown(); });
    return 0;
}

class FrameBenchApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "zivu_frame_bench"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}
    void systemRequestedQuit() override { quit(); }

    void initialise(const juce::String& arguments) override
    {
        const juce::File pictures = arguments.isNotEmpty() ? juce::File::getCurrentWorkingDirectory().getChildFile(arguments.unquoted())
                                                           : juce::File();
        if (pictures != juce::File())
            pictures.createDirectory();
        rig = std::make_unique<FrameRig>();
        harness = std::make_unique<gltest::GlHarness>();
        worker = std::thread([this, pictures] {
            const int result = runScenarios(*harness, *rig, pictures);
            juce::MessageManager::callAsync([result] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->setApplicationReturnValue(result);
                juce::JUCEApplicationBase::quit();
            });
        });
    }

    void shutdown() override
    {
        if (worker.joinable())
            worker.join();
        harness.reset();
        rig.reset();
    }

private:
    std::unique_ptr<FrameRig> rig;
    std::unique_ptr<gltest::GlHarness> harness;
    std::thread worker;
};
} // namespace
} // namespace zivu::bench

int main(int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* {
        return new zivu::bench::FrameBenchApplication();
    };
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
