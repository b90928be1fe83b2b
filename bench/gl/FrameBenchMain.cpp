// Frame-time benchmark of the canvas on the machine's OpenGL (Mesa's software renderer
// under Xvfb): one window frame at 1280 x 720 with 1, 4 and 9 tiles of the built contents,
// split into analysis, tile geometry, upload and post-process; then every built content of
// the content table alone in the whole window, with the CPU time of its draw call. Prints
// median and 95th percentile per frame in milliseconds. Run it through run_frame_bench.sh; with a folder as
// argument it also writes each scenario's last frame there as a PNG.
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
constexpr int contentWarmUpFrames = 60; // the content alone: a second of music first
constexpr int contentMeasuredFrames = 240;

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
};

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

// Each content that the content table makes, alone in the single tile of the window: the
// CPU time its draw call takes on the render thread, per frame.
void runEachContent(gltest::GlHarness& harness, FrameRig& rig)
{
    std::printf("Each content alone in the whole window (1278 x 684 drawing rectangle): CPU time of its draw\n"
                "call per frame, %d frames after %d.                       median      p95\n",
                contentMeasuredFrames, contentWarmUpFrames);
    for (const ContentKind& row : contentKinds)
    {
        if (row.make == nullptr)
            continue;
        std::vector<PhaseTimes> frames;
        harness.run([&] {
            rig.setTiles(0, { row.id });
            for (int i = 0; i < contentWarmUpFrames; ++i)
                rig.renderFrame(false);
            for (int i = 0; i < contentMeasuredFrames; ++i)
                frames.push_back(rig.renderFrame(false));
        }, 600000);
        const auto name = std::to_string(row.id) + " " + row.displayName;
        printRow(name.c_str(), phase(frames, [](auto& f) { return f.tileGeometry[0]; }));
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
