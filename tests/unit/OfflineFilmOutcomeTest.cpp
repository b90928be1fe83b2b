// How an offline film that a stop signal meets is reported: a film complete before the
// signal is a film like any other; one the signal cuts short leaves nothing behind.
#include "engine/OfflineFilm.h"

#include "ScopedEnvironment.h"
#include "TestAudioFiles.h"
#include "TestProcessor.h"
#include "platform/TerminationSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

using namespace zivu;

namespace
{
constexpr int filmSide = 64;

// A standalone processor set up to film 0.3 s of a steady tone at 10 frames per second
// (three frames of 64 x 64) to `film`, holding the stop signals as the application does.
std::unique_ptr<ZivuProcessor> processorFilming(const test::TempFolder& temp, const juce::File& film)
{
    const auto song = temp.file("song.wav");
    if (! test::writeConstantWav(song, 48000.0, 48000 * 2, 0.25f))
        return nullptr;
    test::ScopedEnvironment offline("ZIVU_OFFLINE", ""), audition("ZIVU_AUDITION", song.getFullPathName().toRawUTF8()),
        out("ZIVU_OUT", film.getFullPathName().toRawUTF8()), duration("ZIVU_DUR", "0.3"), fps("ZIVU_FPS", "10"),
        width("ZIVU_W", "64"), height("ZIVU_H", "64");
    auto p = test::makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
    // The application takes the signals over in its set-up; a test process is no application.
    // The signal a test raises stays caught for the rest of its process, which runs this test alone.
    p->offline().render().catchesStopSignals = true;
    catchTerminationSignals();
    return p;
}

// Feeds and hands on pictures as the canvas does until `pictures` have gone to the writer or
// the film is finished.
void handOnPictures(ZivuProcessor& p, int pictures)
{
    auto& offline = p.offline();
    const std::vector<uint8_t> grey((size_t) filmSide * filmSide * 4, 128);
    for (int i = 0; i < pictures && ! offline.finished(); ++i)
    {
        offline.feedNextFrame();
        ASSERT_TRUE(offline.waitForRoom());
        p.film().writer().pushVideoFrame(grey.data(), filmSide, filmSide, offline.nextPictureSeconds());
        offline.pictureHandedOn();
    }
}

void waitUntilTheFileIsSettled(ZivuProcessor& p)
{
    while (p.film().writer().isWriting())
        juce::Thread::sleep(1);
}

// The three ways the editor learns how the film ended.
enum class Taken { byTheTimer, afterTheWindowCloses, afterTheDisplayIsLost };

OfflineOutcome outcomeTaken(ZivuProcessor& p, Taken taken)
{
    auto& offline = p.offline();
    switch (taken)
    {
        case Taken::byTheTimer:
            if (auto outcome = offline.takeOutcome())
                return *outcome;
            break;
        case Taken::afterTheWindowCloses:
            EXPECT_FALSE(offline.abandonWithWindow()); // nothing left to abandon
            if (auto outcome = offline.outcomeAfterWindow())
                return *outcome;
            break;
        case Taken::afterTheDisplayIsLost:
            return offline.outcomeAfterDisplayLoss();
    }
    ADD_FAILURE() << "no outcome";
    return {};
}

class CompleteFilmThenSignal : public ::testing::TestWithParam<Taken>
{
};

TEST_P(CompleteFilmThenSignal, IsReportedAsWrittenAndKept)
{
    test::TempFolder temp;
    const auto film = temp.file("film.mp4");
    auto p = processorFilming(temp, film);
    ASSERT_NE(p, nullptr);
    auto& offline = p->offline();
    ASSERT_TRUE(offline.render().setupError.isEmpty()) << offline.render().setupError;
    ASSERT_EQ(offline.frameCount(), 3);

    offline.feedPreRoll();
    ASSERT_TRUE(offline.startWriter(1));
    handOnPictures(*p, 3);
    ASSERT_TRUE(offline.finished());
    waitUntilTheFileIsSettled(*p);
    ASSERT_TRUE(film.existsAsFile());

    std::raise(SIGTERM);
    ASSERT_EQ(offline.stopSignal(), SIGTERM);

    const auto outcome = outcomeTaken(*p, GetParam());
    EXPECT_EQ(outcome.line, "ZIVU offline: wrote " + film.getFullPathName());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(film.existsAsFile());
    EXPECT_GT(film.getSize(), 0);
}

INSTANTIATE_TEST_SUITE_P(OfflineFilmOutcome, CompleteFilmThenSignal,
                         ::testing::Values(Taken::byTheTimer, Taken::afterTheWindowCloses, Taken::afterTheDisplayIsLost),
                         [](const auto& info) {
                             switch (info.param)
                             {
                                 case Taken::byTheTimer: return "ByTheTimer";
                                 case Taken::afterTheWindowCloses: return "AfterTheWindowCloses";
                                 case Taken::afterTheDisplayIsLost: return "AfterTheDisplayIsLost";
                             }
                             return "";
                         });

TEST(OfflineFilmOutcome, ASignalBeforeTheFilmIsCompleteLeavesNothing)
{
    test::TempFolder temp;
    const auto film = temp.file("film.mp4");
    auto p = processorFilming(temp, film);
    ASSERT_NE(p, nullptr);
    auto& offline = p->offline();
    ASSERT_TRUE(offline.render().setupError.isEmpty()) << offline.render().setupError;

    offline.feedPreRoll();
    ASSERT_TRUE(offline.startWriter(1));
    handOnPictures(*p, 1);
    ASSERT_FALSE(offline.finished());

    std::raise(SIGTERM);
    EXPECT_TRUE(offline.stopIfSignalled());
    EXPECT_TRUE(offline.finished());
    waitUntilTheFileIsSettled(*p);

    const auto outcome = offline.takeOutcome();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->line, "ZIVU offline: " + offlineStoppedText(SIGTERM, film.getFullPathName()));
    EXPECT_EQ(outcome->status, 128 + SIGTERM);
    EXPECT_FALSE(film.exists());
}
} // namespace
