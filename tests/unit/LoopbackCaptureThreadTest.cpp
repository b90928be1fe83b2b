// The system-audio capture's thread against a scripted device: the start handshake and its
// failures, what the thread writes, how it stops, and a device that goes away while running.
#include "engine/LoopbackCapture.h"
#include "tests/tools/ScriptedLoopbackDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace zivu
{
namespace
{
using test::LoopbackScript;
using test::scriptedDevices;

// Polls until the condition holds; the limit only ends a hung test.
bool eventually(const std::function<bool()>& condition)
{
    for (int i = 0; i < 2000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

std::vector<float> stereoPacket(uint32_t frames, float value)
{
    return std::vector<float>(2 * frames, value);
}

struct Capture
{
    explicit Capture(std::shared_ptr<LoopbackScript> s)
        : script(std::move(s)), capture(std::make_unique<LoopbackCapture>(scriptedDevices(script)))
    {
    }
    std::shared_ptr<LoopbackScript> script;
    std::unique_ptr<LoopbackCapture> capture;
};

TEST(LoopbackCaptureThread, StartsAtTheDevicesRateAndWritesItsPackets)
{
    auto script = std::make_shared<LoopbackScript>();
    script->format = { 44100.0, 2, 32, true };
    script->packets = { stereoPacket(441, 0.0f), stereoPacket(441, 0.25f), {}, stereoPacket(441, -0.5f) };
    Capture c(script);

    ASSERT_TRUE(c.capture->startCapture());
    EXPECT_TRUE(c.capture->error.empty());
    EXPECT_TRUE(c.capture->running.load());
    EXPECT_EQ(c.capture->sourceRate.load(), 44100.0);
    ASSERT_TRUE(eventually([&] { return script->released.load() == 4; }));
    // A hole counts as frames of silence; only packets holding sound are seen.
    EXPECT_EQ(c.capture->writeCount.load(), 3u * 441u + script->holeFrames);
    EXPECT_EQ(c.capture->framesSeen.load(), 2u * 441u);

    c.capture->stopCapture();
    EXPECT_FALSE(c.capture->running.load());
    EXPECT_EQ(script->destroyed.load(), 1);
}

TEST(LoopbackCaptureThread, StartingWhileRunningChangesNothing)
{
    auto script = std::make_shared<LoopbackScript>();
    Capture c(script);
    ASSERT_TRUE(c.capture->startCapture());
    ASSERT_TRUE(c.capture->startCapture());
    EXPECT_EQ(script->made.load(), 1) << "no second device, no second thread";
    c.capture->stopCapture();
    // A new start after a stop makes a new device on a new thread.
    ASSERT_TRUE(c.capture->startCapture());
    EXPECT_EQ(script->made.load(), 2);
    EXPECT_EQ(script->destroyed.load(), 1);
}

TEST(LoopbackCaptureThread, AFailedStartReportsItsStepAndLeavesNoThread)
{
    for (const char* text : { "no sound server", "no default playback device", "could not open the playback device",
                              "no usable sample format on the playback device",
                              "could not record the playback device's monitor", "the monitor stream failed",
                              "the monitor stream did not start" })
    {
        SCOPED_TRACE(text);
        auto script = std::make_shared<LoopbackScript>();
        script->openError = text;
        Capture c(script);
        EXPECT_FALSE(c.capture->startCapture());
        EXPECT_EQ(c.capture->error, text);
        EXPECT_FALSE(c.capture->running.load());
        EXPECT_EQ(script->destroyed.load(), 1);
        EXPECT_FALSE(c.capture->endedOnItsOwn());
    }
}

TEST(LoopbackCaptureThread, ADeviceWithoutAUsableFormatSaysSo)
{
    struct Case
    {
        LoopbackFormat format;
        bool starts;
    };
    const Case cases[] = {
        { { 0.0, 2, 32, true }, false },   { { -48000.0, 2, 32, true }, false },
        { { 48000.0, 0, 32, true }, false }, { { 48000.0, -1, 32, true }, false },
        { { 48000.0, 1, 32, true }, true }, { { 8000.0, 2, 16, false }, true },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.format.sampleRate) + " Hz, " + std::to_string(test.format.channels) + " channels");
        auto script = std::make_shared<LoopbackScript>();
        script->format = test.format;
        Capture c(script);
        EXPECT_EQ(c.capture->startCapture(), test.starts);
        EXPECT_EQ(c.capture->error, test.starts ? "" : "no usable sample format on the playback device");
        c.capture->stopCapture();
        EXPECT_EQ(script->destroyed.load(), 1);
    }
}

TEST(LoopbackCaptureThread, NoDeviceAtAllIsNoSoundServer)
{
    auto capture = std::make_unique<LoopbackCapture>([] { return std::unique_ptr<LoopbackDevice>(); });
    EXPECT_FALSE(capture->startCapture());
    EXPECT_EQ(capture->error, "no sound server");
}

// The device answers only when told to stop, and then with a text of its own: the start
// gives up after its 3 s wait, stops and joins the thread before it takes the outcome, and
// reports that the loopback did not start.
TEST(LoopbackCaptureThread, AThreadThatDoesNotAnswerIsJoinedBeforeTheStartFails)
{
    auto script = std::make_shared<LoopbackScript>();
    script->hangUntilStop = true;
    script->openError = "no default playback device";
    Capture c(script);
    EXPECT_FALSE(c.capture->startCapture());
    EXPECT_EQ(c.capture->error, "loopback did not start");
    EXPECT_EQ(script->destroyed.load(), 1) << "the thread ended before the start returned";
    EXPECT_FALSE(c.capture->running.load());
}

TEST(LoopbackCaptureThread, TheThreadLooksAtItsStopFlagBetweenShortWaits)
{
    auto script = std::make_shared<LoopbackScript>();
    Capture c(script);
    ASSERT_TRUE(c.capture->startCapture());
    ASSERT_TRUE(eventually([&] { return script->waits.load() >= 3; }));
    c.capture->stopCapture();
    // Each wait is short, so stopCapture ends the thread within one of them.
    EXPECT_LE(script->longestWaitMs.load(), 10);
    EXPECT_EQ(script->destroyed.load(), 1);
}

TEST(LoopbackCaptureThread, ADeviceThatGoesAwayEndsInLoopbackStopped)
{
    auto script = std::make_shared<LoopbackScript>();
    script->packets = { stereoPacket(480, 0.5f) };
    script->failAfterPackets = true;
    Capture c(script);
    ASSERT_TRUE(c.capture->startCapture());
    ASSERT_TRUE(eventually([&] { return c.capture->endedOnItsOwn(); }));
    EXPECT_EQ(c.capture->error, "loopback stopped");
    EXPECT_FALSE(c.capture->running.load());
    EXPECT_EQ(script->destroyed.load(), 1);

    std::vector<float> left(256, 1.0f), right(256, 1.0f);
    c.capture->readLoopback(left.data(), right.data(), 256, 48000.0);
    EXPECT_EQ(left, std::vector<float>(256, 0.0f));
    EXPECT_EQ(right, std::vector<float>(256, 0.0f));

    // A new start clears it.
    script->failAfterPackets = false;
    ASSERT_TRUE(c.capture->startCapture());
    EXPECT_FALSE(c.capture->endedOnItsOwn());
    EXPECT_TRUE(c.capture->error.empty());
}

TEST(LoopbackCaptureThread, AStopAskedForIsNotALoss)
{
    auto script = std::make_shared<LoopbackScript>();
    Capture c(script);
    ASSERT_TRUE(c.capture->startCapture());
    c.capture->stopCapture();
    EXPECT_FALSE(c.capture->endedOnItsOwn());
    EXPECT_TRUE(c.capture->error.empty());
}
} // namespace
} // namespace zivu
