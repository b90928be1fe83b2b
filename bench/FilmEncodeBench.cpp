#include "film/FilmWriter.h"
#include "platform/BgraToYuv420.h"
#include "platform/FfmpegFilmSink.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>
#include <sys/resource.h>

extern "C"
{
#include <libavutil/frame.h>
}

// What filming costs at the portrait film size: the encoder layer alone (the writer thread's
// share of a frame), the BGRA conversion inside it, and the whole writer as the offline render
// drives it. A live 60 fps film never backs up while the layer keeps above 120 frames per
// second, which leaves room for the audio and the render thread's own work.
namespace
{
using namespace zivu;

constexpr int filmWidth = 1080, filmHeight = 1920, filmFps = 60;
constexpr int distinctFrames = 16;

// Frames like the tiles': a dark gradient, spectrum bars that move, a ring and slow stars.
std::vector<std::vector<uint8_t>> tileLikeFrames()
{
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < distinctFrames; ++f)
    {
        std::vector<uint8_t> bytes((size_t) filmWidth * filmHeight * 4);
        const int ringX = 540 + 8 * f, ringY = 700 + 5 * f;
        for (int y = 0; y < filmHeight; ++y)
            for (int x = 0; x < filmWidth; ++x)
            {
                const int bar = x / 30;
                const int barTop = 1900 - (int) (500.0 + 400.0 * std::sin(0.4 * bar + 0.3 * f));
                const bool inBar = x % 30 < 24 && y > barTop;
                const int dx = x - ringX, dy = y - ringY, d2 = dx * dx + dy * dy;
                const bool onRing = d2 > 250 * 250 && d2 < 262 * 262;
                const bool star = ((x * 7919 + y * 104729) % 2003) == 0 && y < 1200;
                uint8_t* p = bytes.data() + ((size_t) y * filmWidth + (size_t) x) * 4;
                p[0] = (uint8_t) std::min(255, 30 + y / 24 + (inBar ? 120 : 0) + (onRing ? 200 : 0) + (star ? 180 : 0));
                p[1] = (uint8_t) std::min(255, 10 + (inBar ? 60 + (y - barTop) / 8 : 0) + (onRing ? 120 : 0) + (star ? 180 : 0));
                p[2] = (uint8_t) std::min(255, 20 + x / 40 + (inBar ? 200 : 0) + (star ? 180 : 0));
                p[3] = 255;
            }
        frames.push_back(std::move(bytes));
    }
    return frames;
}

// CPU seconds of every thread of the process: the encoders work on threads of their own.
double processCpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct BenchFolder
{
    BenchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zivu-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// One frame and its 1/60 s of audio through FFmpeg's encoders into an MP4 file.
void BM_FilmLayerEncode(benchmark::State& state)
{
    const auto frames = tileLikeFrames();
    BenchFolder folder;
    FfmpegFilmSink sink;
    const FilmVideoFormat video { filmWidth, filmHeight, filmFps, std::min<int64_t>(filmWidth * filmHeight * 9, 30'000'000) };
    if (sink.prepareContainer() < 0 || sink.createFile(folder.path + "/bench.mp4", true) < 0 || sink.addVideoStream(video) < 0
        || sink.setVideoInput() < 0 || sink.addAudioStream({}) < 0 || sink.setAudioInput() < 0 || sink.beginWriting() < 0)
    {
        state.SkipWithError("the encoders did not start");
        return;
    }

    const std::vector<int16_t> audio(2 * 800, 1000);
    int64_t frame = 0;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state)
    {
        sink.writeAudio(audio.data(), 800, 0, 0);
        if (sink.writeVideo(frames[(size_t) (frame % distinctFrames)].data(), (std::ptrdiff_t) filmWidth * 4,
                            frame * 10'000'000 / filmFps,
                            10'000'000 / filmFps)
            < 0)
            state.SkipWithError("a frame was refused");
        ++frame;
    }
    // All cores' work for one frame: what the layer costs whatever else the machine runs.
    state.counters["cpu_ms_per_frame"] = (processCpuSeconds() - cpuBefore) * 1000.0 / (double) state.iterations();
    state.SetItemsProcessed(state.iterations());
    sink.finalise(false);
}
BENCHMARK(BM_FilmLayerEncode)->Iterations(600)->UseRealTime()->Unit(benchmark::kMillisecond);

// BGRA to YUV 4:2:0 alone, from a picture stored bottom row first as the film's frames are.
void BM_FilmBgraToYuv(benchmark::State& state)
{
    const auto frames = tileLikeFrames();
    BgraToYuv420 converter;
    AVFrame* yuv = av_frame_alloc();
    yuv->format = 0; // AV_PIX_FMT_YUV420P
    yuv->width = filmWidth;
    yuv->height = filmHeight;
    if (av_frame_get_buffer(yuv, 0) < 0)
        state.SkipWithError("no picture");
    const auto rowBytes = (std::ptrdiff_t) filmWidth * 4;
    int64_t frame = 0;
    for (auto _ : state)
    {
        const auto& pixels = frames[(size_t) (frame++ % distinctFrames)];
        converter.convert(pixels.data() + (filmHeight - 1) * rowBytes, -rowBytes, filmWidth, filmHeight,
                          { yuv->data[0], yuv->data[1], yuv->data[2], yuv->linesize[0], yuv->linesize[1], yuv->linesize[2] });
        benchmark::DoNotOptimize(yuv->data[0][0]);
    }
    state.SetItemsProcessed(state.iterations());
    av_frame_free(&yuv);
}
BENCHMARK(BM_FilmBgraToYuv)->UseRealTime()->Unit(benchmark::kMillisecond);

// The whole writer as the offline render drives it: audio, a wait for room, then the frame
// (copied and queued on this thread, encoded on the writer thread). Stopping is timed too.
void BM_FilmWriterOffline(benchmark::State& state)
{
    const auto frames = tileLikeFrames();
    BenchFolder folder;
    const std::vector<float> audio(2 * 800, 0.1f);
    for (auto _ : state)
    {
        FilmWriter writer { makeFfmpegFilmSink };
        if (! writer.start((folder.path + "/offline.mp4").c_str(), filmWidth, filmHeight, 48000.0, filmFps))
        {
            state.SkipWithError("the writer did not start");
            break;
        }
        for (int i = 0; i < 300; ++i)
        {
            writer.pushAudio(audio.data(), 800);
            writer.waitForVideoRoom();
            writer.pushVideoFrame(frames[(size_t) (i % distinctFrames)].data(), filmWidth, filmHeight, i / (double) filmFps);
        }
        writer.stop();
        while (! writer.finished.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_FilmWriterOffline)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace
