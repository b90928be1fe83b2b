// System-audio capture against a real PulseAudio daemon (started by run_loopback_live.sh,
// whose default sink is zivu_out): levels in the engine through the processor, repeated
// starts and stops, no server, a sink that goes away, and a surround sink. The tests play
// their sounds themselves, as a stream on the default sink follows the default when
// another test chooses a sink of its own.
#include "engine/ZivuProcessor.h"
#include "platform/PulseLoopbackDevice.h"
#include "tests/unit/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace zivu
{
namespace
{
using Clock = std::chrono::steady_clock;

std::string commandOutput(const std::string& command)
{
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            text += buffer;
        ::pclose(pipe);
    }
    while (! text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

bool run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

size_t entriesOf(const char* folder)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

// Polls until the condition holds; the limit only ends a hung test.
bool eventually(const std::function<bool()>& condition)
{
    for (int i = 0; i < 1000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

std::unique_ptr<ZivuProcessor> standaloneProcessor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    auto p = std::make_unique<ZivuProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    return p;
}

// Runs the processor's blocks for the given time as a device of the given rate would, but
// only while the capture holds more than its 80 ms for the next block, so that a test
// thread that the machine's load holds up never makes the reader run dry.
void pumpBlocks(ZivuProcessor& p, double rate, int blockSize, double seconds)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end)
    {
        const double source = p.systemCapture().sourceRate.load();
        const auto needed = (uint64_t) (source * 0.08 + blockSize * source / rate) + 2;
        if (p.systemCapture().writeCount.load() - p.systemCapture().readCount.load() >= needed)
        {
            buffer.clear();
            p.processBlock(buffer, midi);
        }
        else
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}

// Pumps blocks until the capture has heard sound: a null sink's monitor can take a couple of
// seconds to deliver its first packet. False when nothing came (the limit ends a hung test).
bool pumpUntilHeard(ZivuProcessor& p, double rate, int blockSize)
{
    for (int slice = 0; slice < 100; ++slice)
    {
        if (p.systemCapture().framesSeen.load() > 0)
            return true;
        pumpBlocks(p, rate, blockSize, 0.1);
    }
    return false;
}

// The default sink for the life of the object, then zivu_out again.
struct DefaultSink
{
    explicit DefaultSink(const std::string& name) { ok = run("pactl set-default-sink " + name); }
    ~DefaultSink() { run("pactl set-default-sink zivu_out"); }
    bool ok;
};

// A sound file played into a sink for the life of the object.
struct Playing
{
    Playing(const std::string& sink, const std::string& file, const std::string& options = "")
    {
        pid = commandOutput("paplay --device=" + sink + " " + options + " '" + file + "' >/dev/null 2>&1 & echo $!");
    }
    ~Playing()
    {
        if (! pid.empty())
            run("kill " + pid);
    }
    std::string pid;
};

// A module of the daemon for the life of the object.
struct LoadedModule
{
    explicit LoadedModule(const std::string& arguments) { index = commandOutput("pactl load-module " + arguments); }
    ~LoadedModule() { unload(); }
    void unload()
    {
        if (! index.empty())
            run("pactl unload-module " + index);
        index.clear();
    }
    std::string index;
};

class LoopbackLive : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(environment("PULSE_SERVER").empty()) << "run through run_loopback_live.sh"; }
};

TEST_F(LoopbackLive, AToneInTheDefaultSinkReadsAtItsLevelInTheEngine)
{
    Playing tone("zivu_out", environment("ZIVU_LIVE_TONE"));
    ASSERT_FALSE(tone.pid.empty());
    auto p = standaloneProcessor();
    // The measuring device runs at 44.1 kHz, the sink at 48 kHz.
    p->prepareToPlay(44100.0, 441);
    ASSERT_TRUE(p->setAudioSource(1)) << p->systemCapture().error;
    EXPECT_EQ(p->systemCapture().sourceRate.load(), 48000.0);
    ASSERT_TRUE(pumpUntilHeard(*p, 44100.0, 441));
    // Two seconds of the tone, however long the server takes to deliver them (the limit
    // only ends a hung test).
    for (int slice = 0; slice < 300 && p->systemCapture().framesSeen.load() <= 2u * 48000u; ++slice)
        pumpBlocks(*p, 44100.0, 441, 0.1);

    // A sine of amplitude 0.5: 20 log10(0.5 / sqrt 2) = -9.03 dBFS RMS.
    EXPECT_NEAR(p->engine.rmsDb[0].load(), -9.03, 0.2);
    EXPECT_NEAR(p->engine.rmsDb[1].load(), -9.03, 0.2);
    EXPECT_GT(p->systemCapture().framesSeen.load(), 2u * 48000u);
    std::printf("the tone reads %.2f / %.2f dBFS RMS\n", p->engine.rmsDb[0].load(), p->engine.rmsDb[1].load());
    EXPECT_TRUE(p->setAudioSource(0));
    EXPECT_FALSE(p->systemCapture().running.load());
}

TEST_F(LoopbackLive, StartingWhileRunningReturnsAtOnce)
{
    std::atomic<int> made { 0 };
    auto capture = std::make_unique<LoopbackCapture>([&made] {
        ++made;
        return makePulseLoopbackDevice();
    });
    ASSERT_TRUE(capture->startCapture()) << capture->error;
    const auto written = capture->writeCount.load();
    ASSERT_TRUE(capture->startCapture());
    EXPECT_EQ(made.load(), 1);
    EXPECT_TRUE(eventually([&] { return capture->writeCount.load() > written; })) << "frames keep coming";
}

TEST_F(LoopbackLive, AHundredStartsAndStopsLeaveNoThreadAndNoFileBehind)
{
    auto capture = std::make_unique<LoopbackCapture>();
    ASSERT_TRUE(capture->startCapture()) << capture->error;
    capture->stopCapture();
    const size_t threads = entriesOf("/proc/self/task");
    const size_t files = entriesOf("/proc/self/fd");

    int started = 0;
    for (int cycle = 0; cycle < 100; ++cycle)
    {
        started += capture->startCapture() ? 1 : 0;
        capture->stopCapture();
    }
    EXPECT_EQ(started, 100) << capture->error;
    EXPECT_EQ(entriesOf("/proc/self/task"), threads);
    EXPECT_EQ(entriesOf("/proc/self/fd"), files);
}

TEST_F(LoopbackLive, WithoutAServerTheStartFailsWithNoSoundServer)
{
    test::ScopedEnvironment server("PULSE_SERVER", "unix:/nonexistent/zivu-no-sound-server");
    auto capture = std::make_unique<LoopbackCapture>();
    EXPECT_FALSE(capture->startCapture());
    // The thread answered with its own step, so the start did not wait out its 3 s.
    EXPECT_EQ(capture->error, "no sound server");
    EXPECT_FALSE(capture->running.load());
    std::vector<float> left(64, 1.0f), right(64, 1.0f);
    capture->readLoopback(left.data(), right.data(), 64, 48000.0);
    EXPECT_EQ(left, std::vector<float>(64, 0.0f));
}

TEST_F(LoopbackLive, UnloadingTheSinkEndsInLoopbackStoppedAndSilence)
{
    LoadedModule sink("module-null-sink sink_name=zivu_gone rate=44100 channels=2");
    ASSERT_FALSE(sink.index.empty());
    DefaultSink chosen("zivu_gone");
    ASSERT_TRUE(chosen.ok);

    auto capture = std::make_unique<LoopbackCapture>();
    ASSERT_TRUE(capture->startCapture()) << capture->error;
    EXPECT_EQ(capture->sourceRate.load(), 44100.0);
    EXPECT_TRUE(eventually([&] { return capture->writeCount.load() > 44100 / 5; }));
    EXPECT_FALSE(capture->endedOnItsOwn());

    sink.unload();
    ASSERT_TRUE(eventually([&] { return capture->endedOnItsOwn(); }));
    EXPECT_EQ(capture->error, "loopback stopped");
    EXPECT_FALSE(capture->running.load());
    std::vector<float> left(64, 1.0f), right(64, 1.0f);
    capture->readLoopback(left.data(), right.data(), 64, 48000.0);
    EXPECT_EQ(left, std::vector<float>(64, 0.0f));
    EXPECT_EQ(right, std::vector<float>(64, 0.0f));
}

TEST_F(LoopbackLive, ACentreOnlyToneOfASurroundSinkReachesBothChannels)
{
    const std::string map = "front-left,front-right,rear-left,rear-right,front-center,lfe";
    LoadedModule sink("module-null-sink sink_name=zivu_surround rate=48000 channels=6 channel_map=" + map);
    ASSERT_FALSE(sink.index.empty());
    DefaultSink chosen("zivu_surround");
    ASSERT_TRUE(chosen.ok);
    Playing tone("zivu_surround", environment("ZIVU_LIVE_CENTRE_TONE"), "--channel-map=" + map);
    ASSERT_FALSE(tone.pid.empty());

    auto p = standaloneProcessor();
    p->prepareToPlay(48000.0, 480);
    ASSERT_TRUE(p->setAudioSource(1)) << p->systemCapture().error;
    ASSERT_TRUE(pumpUntilHeard(*p, 48000.0, 480));
    pumpBlocks(*p, 48000.0, 480, 1.0);
    const float left = p->engine.rmsDb[0].load();
    const float right = p->engine.rmsDb[1].load();
    p->setAudioSource(0);

    EXPECT_GT(left, -30.0f);
    EXPECT_NEAR(left, right, 0.1f);
    std::printf("a centre tone at -9.03 dBFS RMS reads %.2f / %.2f dBFS in the left and right channels\n", left, right);
}
} // namespace
} // namespace zivu

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
