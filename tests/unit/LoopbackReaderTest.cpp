// The system-audio reader on a ring filled by the test in the capture thread's place: when it
// starts, how it follows the device's rate, how it catches up and how it runs dry.
#include "engine/LoopbackCapture.h"
#include "tests/unit/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace zivu
{
namespace
{
// Frame k of the test signal: never zero, and different from its neighbours.
float leftOf(uint64_t k) { return 0.1f + static_cast<float>(k % 4096) * 1e-4f; }
float rightOf(uint64_t k) { return -leftOf(k); }

struct ReaderRig
{
    explicit ReaderRig(double rate) : capture(std::make_unique<LoopbackCapture>(LoopbackDeviceFactory {}))
    {
        // As the capture thread does once its device has started.
        capture->sourceRate = rate;
        capture->readCount = capture->writeCount.load();
        capture->running = true;
    }

    // Writes the next count frames of the test signal (or of signal, when given).
    void write(uint64_t count, const std::function<float(uint64_t)>& signal = {})
    {
        std::vector<float> frames(2 * count);
        for (uint64_t i = 0; i < count; ++i)
        {
            const uint64_t k = written + i;
            frames[2 * i] = signal ? signal(k) : leftOf(k);
            frames[2 * i + 1] = signal ? signal(k) : rightOf(k);
        }
        capture->writeFrames(frames.data(), static_cast<uint32_t>(count));
        written += count;
    }

    // Reads n frames into left and right (sized beforehand, so nothing is allocated here).
    void read(int n, double hostRate)
    {
        left.assign((size_t) n, 99.0f);
        right.assign((size_t) n, 99.0f);
        test::AllocationCounter counter;
        capture->readLoopback(left.data(), right.data(), n, hostRate);
        allocations += counter.count();
    }

    uint64_t waiting() const { return capture->writeCount.load() - capture->readCount.load(); }

    bool silent(size_t from = 0) const
    {
        for (size_t i = from; i < left.size(); ++i)
            if (left[i] != 0.0f || right[i] != 0.0f)
                return false;
        return true;
    }

    std::unique_ptr<LoopbackCapture> capture;
    uint64_t written = 0;
    std::vector<float> left, right;
    size_t allocations = 0;
};

// The frequency of a sine from its rising zero crossings, placed between samples.
double measuredFrequency(const std::vector<float>& x, double rate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double at = (double) (i - 1) + x[i - 1] / (double) (x[i - 1] - x[i]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

struct ReaderCase
{
    const char* name;
    double sourceRate;
    std::function<void(ReaderRig&)> run;
};

const std::vector<ReaderCase> readerCases = {
    { "silence until 80 ms (3528 frames at 44.1 kHz) are waiting", 44100.0,
      [](ReaderRig& r) {
          r.write(3527);
          r.read(256, 44100.0);
          EXPECT_TRUE(r.silent());
          EXPECT_EQ(r.waiting(), 3527u) << "nothing is taken while it waits";
          r.write(1);
          r.read(256, 44100.0);
          EXPECT_EQ(r.left[0], leftOf(0));
          EXPECT_EQ(r.right[255], rightOf(255));
      } },
    { "then exactly n frames per call, none of them silent", 44100.0,
      [](ReaderRig& r) {
          r.write(3528);
          for (int call = 0; call < 50; ++call)
          {
              r.write(441);
              const uint64_t before = r.capture->readCount.load();
              r.read(441, 44100.0);
              EXPECT_EQ(r.capture->readCount.load() - before, 441u) << "call " << call;
              for (float v : r.left)
                  ASSERT_NE(v, 0.0f) << "call " << call;
          }
      } },
    { "equal rates give the ring's frames bit for bit", 48000.0,
      [](ReaderRig& r) {
          r.write(8000);
          r.read(4000, 48000.0);
          for (size_t i = 0; i < 4000; ++i)
          {
              const float expected[2] = { leftOf(i), rightOf(i) };
              ASSERT_EQ(std::memcmp(&r.left[i], &expected[0], sizeof(float)), 0) << i;
              ASSERT_EQ(std::memcmp(&r.right[i], &expected[1], sizeof(float)), 0) << i;
          }
      } },
    { "a 997 Hz tone captured at 44.1 kHz and read at 48 kHz stays at 997 Hz", 44100.0,
      [](ReaderRig& r) {
          const auto tone = [](uint64_t k) { return (float) (0.5 * std::sin(2.0 * M_PI * 997.0 * (double) k / 44100.0)); };
          r.write(4410, tone);
          std::vector<float> out;
          const uint64_t start = r.capture->readCount.load();
          // One second, in blocks of 10 ms, with the device delivering 10 ms beside each.
          for (int block = 0; block < 100; ++block)
          {
              r.write(441, tone);
              r.read(480, 48000.0);
              out.insert(out.end(), r.left.begin(), r.left.end());
          }
          ASSERT_EQ(out.size(), 48000u);
          EXPECT_NEAR(measuredFrequency(out, 48000.0), 997.0, 0.01);
          // 48000 frames out of 44100 frames of the device.
          EXPECT_NEAR((double) (r.capture->readCount.load() - start), 44100.0, 1.0);
      } },
    { "700 ms waiting drops to 160 ms in one step", 44100.0,
      [](ReaderRig& r) {
          r.write(30870);
          r.read(64, 44100.0);
          EXPECT_EQ(r.left[0], leftOf(30870 - 7056));
          EXPECT_EQ(r.waiting(), 7056u - 64u);
      } },
    { "640 ms waiting is kept", 44100.0,
      [](ReaderRig& r) {
          r.write(28224);
          r.read(64, 44100.0);
          EXPECT_EQ(r.left[0], leftOf(0));
      } },
    { "an underrun fills the rest with zeros and waits for 80 ms again", 44100.0,
      [](ReaderRig& r) {
          r.write(3528);
          r.read(4096, 44100.0);
          // Interpolation needs the next frame too, so the last one waits.
          EXPECT_EQ(r.left[3526], leftOf(3526));
          EXPECT_TRUE(r.silent(3527));
          r.write(3526);
          r.read(256, 44100.0);
          EXPECT_TRUE(r.silent()) << "3527 frames waiting";
          r.write(1);
          r.read(256, 44100.0);
          EXPECT_EQ(r.left[0], leftOf(3527));
      } },
    { "a stopped capture gives silence", 44100.0,
      [](ReaderRig& r) {
          r.write(10000);
          r.capture->running = false;
          r.read(256, 44100.0);
          EXPECT_TRUE(r.silent());
      } },
};

TEST(LoopbackReader, Cases)
{
    for (const auto& c : readerCases)
    {
        SCOPED_TRACE(c.name);
        ReaderRig rig(c.sourceRate);
        c.run(rig);
        if (test::AllocationCounter::available())
        {
            EXPECT_EQ(rig.allocations, 0u);
        }
    }
}
} // namespace
} // namespace zivu
