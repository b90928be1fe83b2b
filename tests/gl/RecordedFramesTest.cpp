// A film's frames drawn three ways from the same music, tiles and look (bloom and stars on,
// the heaviest 3 x 3, its spectrogram's texture written every frame): directly by the
// canvas's frame function on the harness's context; recorded, and played on two other
// renderers of that context that take turns, each keeping the textures up to date through
// the frames it does not draw; and by the film frame players on contexts of their own, with
// and without a title card over it. Every picture equals the directly drawn one, byte for
// byte (the frames where the work changes hands included), but where the players finish
// each frame on the CPU: their pictures are the CPU's last pass, within two levels of the
// renderer's where the glow shows (see SoftwareCompositeGlTest).
#include "GlHarness.h"
#include "MessageThread.h"
#include "ScriptedAudio.h"

#include "engine/MeterEngine.h"
#include "engine/MeterStatistics.h"
#include "platform/BgraToYuv420.h"
#include "visual/canvas/FilmFramePlayers.h"
#include "visual/canvas/FrameRenderer.h"
#include "visual/canvas/TitleCardTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace zivu::gltest
{
namespace
{
using namespace juce::gl;

constexpr int filmWidth = 540, filmHeight = 960;
constexpr int frameCount = 24;
constexpr double sampleRate = 48000.0, fps = 30.0;
constexpr int samplesPerFrame = 1600;
constexpr int threeByThree = 14;
const std::vector<int> heaviest { 106, 22, 32, 30, 105, 13, 15, 104, 7 };

// The canvas's frame function with audio, an engine and settings of its own.
struct Pipeline
{
    Pipeline()
    {
        engine.prepare(sampleRate);
        gfx.prepareFontAtlas();
        settings.grid.exchange(threeByThree);
        frames.tiles.setTiles(heaviest);
    }

    // Render thread: the audio of frame i fed, then the frame, drawn into target.
    void frame(int i, const FrameTarget& target)
    {
        audio.next(left.data(), right.data(), samplesPerFrame);
        engine.process(left.data(), right.data(), samplesPerFrame);
        frames.renderFrame({ i / fps + 100.0, 1.0 / fps, HostInfo {}, MeterHostValues { 512, 120.0, false, false } },
                           target);
    }

    MeterEngine engine;
    MeterStatistics statistics { engine };
    bench::ScriptedAudio audio { sampleRate };
    std::vector<float> left = std::vector<float>(samplesPerFrame), right = std::vector<float>(samplesPerFrame);
    CanvasSettings settings;
    Gfx gfx;
    FrameRenderer frames { gfx, engine, statistics, settings };
};

// A card with a soft-edged band and a lone pixel, straight alpha, row 0 at the top.
std::vector<std::uint8_t> titleCard()
{
    std::vector<std::uint8_t> rgba((size_t) filmWidth * filmHeight * 4, 0);
    for (int y = 700; y < 780; ++y)
        for (int x = 40; x < 500; ++x)
        {
            std::uint8_t* p = &rgba[((size_t) y * filmWidth + (size_t) x) * 4];
            p[0] = 250;
            p[1] = 240;
            p[2] = (std::uint8_t) x;
            p[3] = (std::uint8_t) std::min(255, 3 * (y - 700) + x / 4);
        }
    rgba[((size_t) 100 * filmWidth + 300) * 4 + 3] = 90;
    return rgba;
}

// Render thread: the framebuffer's picture, BGRA, rows bottom first, as a film frame is.
std::vector<std::uint8_t> filmPicture(GLuint framebuffer)
{
    std::vector<std::uint8_t> pixels((size_t) filmWidth * 4 * filmHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, filmWidth, filmHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return pixels;
}

// The pixels of two pictures that differ.
int differingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        count += std::memcmp(&a[i], &b[i], 4) != 0 ? 1 : 0;
    return count;
}

// A picture as the frame players hand it on: converted for the encoder.
std::vector<std::uint8_t> convertedForFilm(const std::vector<std::uint8_t>& bottomUpBgra)
{
    std::vector<std::uint8_t> planes(yuv420Bytes(filmWidth, filmHeight));
    const auto rowBytes = (std::ptrdiff_t) filmWidth * 4;
    BgraToYuv420().convert(bottomUpBgra.data() + (filmHeight - 1) * rowBytes, -rowBytes, filmWidth, filmHeight,
                           BgraToYuv420::packed(planes.data(), filmWidth, filmHeight));
    return planes;
}

// The samples of two converted pictures that differ by more than tolerance levels.
int differingSamples(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int tolerance)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += std::abs((int) a[i] - (int) b[i]) > tolerance ? 1 : 0;
    return count;
}

class RecordedFrames : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Directly, with the card over each frame.
        std::unique_ptr<Pipeline> direct;
        guitest::onMessageThread([&] { direct = std::make_unique<Pipeline>(); });
        run([&] {
            auto& context = GlHarness::current().context();
            ASSERT_TRUE(direct->frames.contextCreated(context));
            juce::OpenGLFrameBuffer film;
            ASSERT_TRUE(film.initialise(context, filmWidth, filmHeight));
            const auto card = titleCard();
            const auto parts = visibleParts(card, filmWidth, filmHeight);
            const unsigned cardTexture = uploadTitleCard(direct->gfx, filmWidth, filmHeight, card);
            ASSERT_NE(cardTexture, 0u);
            for (int i = 0; i < frameCount; ++i)
            {
                direct->frame(i, { filmWidth, filmHeight, 0, film.getFrameBufferID(), true });
                drawnWithoutCard.push_back(filmPicture(film.getFrameBufferID()));
                direct->gfx.blitTextureParts(cardTexture, film.getFrameBufferID(), filmWidth, filmHeight, parts);
                drawnWithCard.push_back(filmPicture(film.getFrameBufferID()));
            }
            direct->gfx.deleteTexture(cardTexture);
            film.release();
            direct->frames.contextClosing();
        });
        guitest::onMessageThread([&] { direct.reset(); });
    }

    static void TearDownTestSuite()
    {
        drawnWithoutCard.clear();
        drawnWithCard.clear();
    }

    // Runs job on the render thread with the context current; fails the test when it did not run.
    static void run(const std::function<void()>& job)
    {
        EXPECT_TRUE(GlHarness::current().run(job, 600000)) << "the render thread did not run the job";
    }

    // The pictures three film frame players hand on, in film order, against the drawn frames
    // converted as the players convert: samples that differ by more than tolerance, frame by
    // frame. rendererFinish: the players leave the last pass to the renderer.
    static std::vector<int> playersAgainstDrawn(bool withCard, bool rendererFinish, int tolerance,
                                                int& playersRunning)
    {
        std::unique_ptr<Pipeline> recorder;
        guitest::onMessageThread([&] { recorder = std::make_unique<Pipeline>(); });
        std::vector<int> differing;
        const auto& drawn = withCard ? drawnWithCard : drawnWithoutCard;
        run([&] {
            ASSERT_TRUE(recorder->frames.contextCreated(GlHarness::current().context()));
            FilmFramePlayers players;
            const auto card = withCard ? titleCard() : std::vector<std::uint8_t> {};
            playersRunning = players.start({ filmWidth, filmHeight, 3, 0, &recorder->gfx, card,
                                             visibleParts(card, filmWidth, filmHeight), rendererFinish });
            ASSERT_EQ(playersRunning, 3);
            int recorded = 0, misses = 0;
            for (int taken = 0; taken < frameCount;)
            {
                if (recorded < frameCount)
                    if (GfxRecord* record = players.recordFor(recorded))
                    {
                        recorder->frame(recorded, { filmWidth, filmHeight, 0, 0, true, true, record });
                        players.recorded(recorded++);
                        continue;
                    }
                if (auto* picture = players.pictureOf(taken, 100))
                {
                    differing.push_back(differingSamples(*picture, convertedForFilm(drawn[(size_t) taken]), tolerance));
                    players.taken(taken++);
                    misses = 0;
                }
                else if (++misses > 600)
                {
                    break; // a minute without a picture: the players are stuck
                }
            }
            players.stop();
            recorder->frames.contextClosing();
        });
        guitest::onMessageThread([&] { recorder.reset(); });
        return differing;
    }

    static inline std::vector<std::vector<std::uint8_t>> drawnWithoutCard, drawnWithCard;
};

TEST_F(RecordedFrames, PlayedByTwoRenderersInTurnTheyAreTheDrawnFrames)
{
    ASSERT_EQ(drawnWithoutCard.size(), (size_t) frameCount);
    std::unique_ptr<Pipeline> recorder;
    std::unique_ptr<Gfx> players[2];
    guitest::onMessageThread([&] {
        recorder = std::make_unique<Pipeline>();
        for (auto& player : players)
        {
            player = std::make_unique<Gfx>();
            player->prepareFontAtlas();
        }
    });
    std::vector<int> differing;
    int texturesMade = 0;
    run([&] {
        auto& context = GlHarness::current().context();
        ASSERT_TRUE(recorder->frames.contextCreated(context));
        juce::OpenGLFrameBuffer films[2];
        for (int p = 0; p < 2; ++p)
        {
            ASSERT_TRUE(players[p]->setUpGL(context));
            ASSERT_TRUE(films[p].initialise(context, filmWidth, filmHeight));
        }
        GfxRecord record;
        for (int i = 0; i < frameCount; ++i)
        {
            record.clear();
            recorder->frame(i, { filmWidth, filmHeight, 0, 0, true, true, &record });
            texturesMade += record.changesTextures() ? 1 : 0;
            const int drawing = i % 2;
            players[drawing]->play(record, true, films[drawing].getFrameBufferID());
            players[1 - drawing]->play(record, false, 0);
            differing.push_back(differingPixels(filmPicture(films[drawing].getFrameBufferID()),
                                                drawnWithoutCard[(size_t) i]));
        }
        for (int p = 0; p < 2; ++p)
        {
            films[p].release();
            players[p]->destroyGL();
        }
        recorder->frames.contextClosing();
    });
    guitest::onMessageThread([&] {
        recorder.reset();
        for (auto& player : players)
            player.reset();
    });
    EXPECT_GT(texturesMade, frameCount / 2) << "the spectrogram makes and writes its texture as the frames go";
    EXPECT_EQ(differing, std::vector<int>(frameCount, 0)) << "pixels that differ from the drawn frame, frame by frame";
}

// The players finish each frame on the CPU as they read it back (its last pass, and the
// card over it when there is one): the renderer's picture within two levels.
TEST_F(RecordedFrames, ThePlayersPicturesAreTheDrawnFramesInOrder)
{
    for (const bool withCard : { true, false })
    {
        SCOPED_TRACE(withCard ? "title card over each frame" : "no title card");
        ASSERT_EQ((withCard ? drawnWithCard : drawnWithoutCard).size(), (size_t) frameCount);
        int playersRunning = 0;
        const auto differing = playersAgainstDrawn(withCard, false, 2, playersRunning);
        EXPECT_EQ(playersRunning, 3);
        EXPECT_EQ(differing, std::vector<int>(frameCount, 0)) << "samples that differ from the drawn frame, frame by frame";
    }
}

// Told to leave the last pass to the renderer, the players give its picture exactly.
TEST_F(RecordedFrames, PlayersLeavingTheLastPassToTheRendererGiveItsPictureExactly)
{
    for (const bool withCard : { true, false })
    {
        SCOPED_TRACE(withCard ? "title card over each frame" : "no title card");
        ASSERT_EQ((withCard ? drawnWithCard : drawnWithoutCard).size(), (size_t) frameCount);
        int playersRunning = 0;
        const auto differing = playersAgainstDrawn(withCard, true, 0, playersRunning);
        EXPECT_EQ(playersRunning, 3);
        EXPECT_EQ(differing, std::vector<int>(frameCount, 0)) << "samples that differ from the drawn frame, frame by frame";
    }
}
} // namespace
} // namespace zivu::gltest
