#pragma once

#include "FakeFilmSink.h"
#include "FilmTestSupport.h"

#include "film/FilmWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Real films through FFmpeg's encoders, made as the offline render makes them.
namespace zivu::test
{
struct FilmShape
{
    int width, height, fps;
    double sampleRate;
    int frames;
};

// Pushes the film as the offline render does: each frame's audio, then the frame, waiting for
// room in the queue (a film that mayEnd stops being pushed when it has ended on its own).
// Returns the writer's start error, or empty.
inline std::string makeFilm(FilmWriter& writer, const std::string& path, const FilmShape& shape,
                            const std::function<std::vector<uint8_t>(int)>& pictureOf, bool mayEnd = false)
{
    if (! writer.start(path.c_str(), shape.width, shape.height, shape.sampleRate, shape.fps))
        return writer.lastError;

    std::vector<float> audio;
    int64_t sent = 0;
    for (int i = 0; i < shape.frames; ++i)
    {
        const auto target = (int64_t) std::llround((i + 1) * shape.sampleRate / shape.fps);
        const auto count = (int) (target - sent);
        audio.resize(2 * (size_t) count);
        for (int k = 0; k < count; ++k)
            audio[2 * (size_t) k] = audio[2 * (size_t) k + 1]
                = 0.3f * (float) std::sin(2.0 * M_PI * 440.0 * (double) (sent + k) / shape.sampleRate);
        sent = target;
        writer.pushAudio(audio.data(), count);

        const auto picture = pictureOf(i);
        const bool room = writer.waitForVideoRoom();
        if (! room && mayEnd)
            break;
        EXPECT_TRUE(room);
        writer.pushVideoFrame(picture.data(), shape.width, shape.height, i / (double) shape.fps);
    }
    writer.stop();
    EXPECT_TRUE(waitUntilSet(writer.finished));
    return {};
}

// A moving picture, so the encoder has real work.
inline std::vector<uint8_t> movingPicture(int width, int height, int frame)
{
    std::vector<uint8_t> bytes((size_t) width * (size_t) height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = bytes.data() + ((size_t) y * (size_t) width + (size_t) x) * 4;
            p[0] = (uint8_t) (x + 3 * frame);
            p[1] = (uint8_t) (y * 2);
            p[2] = (uint8_t) ((x * y + 7 * frame) >> 3);
            p[3] = 255;
        }
    return bytes;
}

// Temporary films ("<name>.part-...") left in the folder.
inline int partFilesIn(const std::string& folder)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += entry.path().filename().string().find(".part-") != std::string::npos ? 1 : 0;
    return count;
}

inline int partFilesIn(const FilmTestFolder& folder)
{
    return partFilesIn(folder.temp.folder.getFullPathName().toStdString());
}
} // namespace zivu::test
