/*
 * Tests the title card pipeline around drawTitleCard, which serves as the reference image
 * throughout. It checks the debug log and debug image files, including their 0600 permissions and
 * how they treat symlinks. It checks prepareTitleCard, which reads settings and the loaded file's
 * name from a processor and fills two pixel buffers. It checks drawing posted to another thread
 * with a timeout, and visibleParts, which finds the 32-pixel blocks that hold any visible pixel.
 */
#include "film/TitleCard.h"
#include "film/TitleCardDebug.h"
#include "visual/canvas/TitleCardTexture.h"

#include "ImageTestSupport.h"
#include "TestAudioFiles.h"
#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace zivu;
using namespace zivu::test;

namespace
{
// The card's colours in palette `index`, as the canvas gives them.
TitleCardColours cardColours(int index) { return titleCardColoursOf(paletteFor(index)); }

// Template 3 with the mark on; the build test shows that default settings (template 0, no mark)
// yield no card, so these settings give one that draws.
OverlaySettings titleOnly(const juce::String& title)
{
    OverlaySettings settings;
    settings.templateIndex = 3;
    settings.title = title;
    settings.mark = true;
    return settings;
}

// The two buffers premultipliedToStraightRgba fills from one image, compared with
// prepareTitleCard's pixels and upload outputs in that order.
struct Converted
{
    std::vector<uint8_t> bgra, rgba;
};

Converted converted(const juce::Image& image)
{
    Converted result;
    premultipliedToStraightRgba(image, result.bgra, result.rgba);
    return result;
}

// lstat does not follow a link, so a symlink counts as not regular; the permission bits must be
// exactly owner read and write.
bool isPrivateRegularFile(const juce::File& file)
{
    struct stat info {};
    return ::lstat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode)
           && (info.st_mode & 0777) == 0600;
}
} // namespace

TEST(TitleCardDebug, LogLineHoldsTheStoredSettings)
{
    TempFolder temp;
    const auto log = temp.file("overlay.log");
    OverlaySettings settings;
    settings.templateIndex = 2;
    settings.title = "Song";
    settings.artworkPath = "/a/b.png";
    settings.mark = true;
    settings.artworkAlpha = 0.5f;
    // Two appends must leave both lines in order; the second shows the defaults, with alpha
    // written to two decimals.
    ASSERT_TRUE(appendTitleCardLog(log.getFullPathName(), 320, 240, settings));
    ASSERT_TRUE(appendTitleCardLog(log.getFullPathName(), 1080, 1920, OverlaySettings()));
    EXPECT_EQ(log.loadFileAsString(), "buildOverlay 320x240 tmpl 2 title 'Song' art '/a/b.png' mark 1 alpha 0.50\n"
                                      "buildOverlay 1080x1920 tmpl 0 title '' art '' mark 0 alpha 1.00\n");
    EXPECT_TRUE(isPrivateRegularFile(log));
}

// Both debug paths are symlinks to a file that must keep its text: the log append refuses, and the
// image write replaces the link instead of writing through it.
TEST(TitleCardDebug, FilesNeverGoThroughALink)
{
    TempFolder temp;
    const auto victim = temp.file("victim.txt");
    victim.replaceWithText("keep");
    const auto log = temp.file("overlay.log"), png = temp.file("overlay.png");
    for (const auto& link : { log, png })
        ASSERT_EQ(::symlink(victim.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    EXPECT_FALSE(appendTitleCardLog(log.getFullPathName(), 8, 8, titleOnly("x")));
    // The image replaces the link itself with a new file of its own.
    const auto image = drawTitleCard(32, 24, titleOnly("x"), {}, cardColours(0));
    EXPECT_TRUE(replaceTitleCardImage(png.getFullPathName(), image));
    EXPECT_EQ(victim.loadFileAsString(), "keep");
    EXPECT_TRUE(isPrivateRegularFile(png));
}

TEST(TitleCardDebug, ImageIsReplacedEachTime)
{
    TempFolder temp;
    const auto png = temp.file("overlay.png");
    png.replaceWithText("old contents that are not a picture");
    // The second image is narrower, so a file only partly overwritten would show the old width or
    // a broken picture.
    for (int width : { 40, 24 })
    {
        const auto image = drawTitleCard(width, 16, titleOnly("x"), {}, cardColours(0));
        ASSERT_TRUE(replaceTitleCardImage(png.getFullPathName(), image));
        const auto back = juce::ImageFileFormat::loadFrom(png);
        ASSERT_TRUE(back.isValid());
        EXPECT_EQ(back.getWidth(), width);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < width; ++x)
                EXPECT_NEAR(back.getPixelAt(x, y).getAlpha(), image.getPixelAt(x, y).getAlpha(), 1);
    }
}

TEST(TitleCardBuild, PreparesFromTheProcessorAndWritesDebugFiles)
{
    TempFolder temp;
    TitleCardDebugFiles debug;
    debug.enabled = true;
    debug.logPath = temp.file("overlay.log").getFullPathName();
    debug.imagePath = temp.file("overlay.png").getFullPathName();

    auto processor = makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
    std::vector<uint8_t> pixels, upload;

    // Template 0 without the mark: logged, but no card and no image.
    processor->setOverlaySettings(OverlaySettings());
    // Returns false, yet the log file is still written, so logging happens before the decision to
    // build a card.
    EXPECT_FALSE(prepareTitleCard(titleCardValuesOf(*processor, paletteFor(0)), 64, 48, debug, pixels, upload));
    EXPECT_TRUE(temp.file("overlay.log").existsAsFile());
    EXPECT_FALSE(temp.file("overlay.png").exists());

    processor->setOverlaySettings(titleOnly("Song"));
    ASSERT_TRUE(prepareTitleCard(titleCardValuesOf(*processor, paletteFor(0)), 64, 48, debug, pixels, upload));
    const auto expected = converted(drawTitleCard(64, 48, titleOnly("Song"), {}, cardColours(0)));
    EXPECT_EQ(pixels, expected.bgra);
    EXPECT_EQ(upload, expected.rgba);
    // One log line per prepareTitleCard call, including the call that produced no card.
    EXPECT_EQ(juce::StringArray::fromLines(temp.file("overlay.log").loadFileAsString().trim()).size(), 2);
    EXPECT_TRUE(juce::ImageFileFormat::loadFrom(temp.file("overlay.png")).isValid());
}

TEST(TitleCardBuild, EmptyTitleUsesThePlayersFile)
{
    TempFolder temp;
    const auto audio = temp.file("Night Drive.wav");
    // Writes 4800 samples at 48 kHz, a tenth of a second.
    ASSERT_TRUE(writeConstantWav(audio, 48000.0, 4800, 0.1f));
    auto processor = makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
    processor->prepareToPlay(48000.0, 512);
    processor->setOverlaySettings(titleOnly({}));
    std::vector<uint8_t> pixels, upload;

    // No file is loaded yet, so the empty title draws as an untitled card.
    ASSERT_TRUE(prepareTitleCard(titleCardValuesOf(*processor, paletteFor(0)), 120, 80, {}, pixels, upload));
    const auto untitled = converted(drawTitleCard(120, 80, titleOnly({}), {}, cardColours(0)));
    EXPECT_EQ(pixels, untitled.bgra);

    ASSERT_TRUE(processor->loadFile(audio));
    ASSERT_TRUE(prepareTitleCard(titleCardValuesOf(*processor, paletteFor(0)), 120, 80, {}, pixels, upload));
    EXPECT_EQ(pixels, converted(drawTitleCard(120, 80, titleOnly("Night Drive"), {}, cardColours(0))).bgra);
    // Guards against the two expected images being equal, which would make the check above prove
    // nothing.
    EXPECT_NE(pixels, untitled.bgra);
    processor->unloadFile();
    processor->releaseResources();
}

TEST(TitleCardBuild, MessageThreadDrawsDirectly)
{
    // The tests run on the message thread: no posting, so no wait that could time out.
    const auto settings = titleOnly("Night Drive");
    // A timeout of 0 still yields a card, because on the message thread nothing is posted or
    // waited for.
    const auto image = drawTitleCardSafely(80, 60, settings, {}, cardColours(2), 0);
    ASSERT_TRUE(image.isValid());
    EXPECT_TRUE(imagesEqual(image, drawTitleCard(80, 60, settings, {}, cardColours(2))));
}

TEST(TitleCardBuild, PostedDrawingIsWaitedFor)
{
    const auto settings = titleOnly("Night Drive");
    std::thread helper;
    std::thread::id ranOn;
    // Accepts the job by returning true, then runs it on a new thread after 20 ms, so
    // drawTitleCardThrough must wait within its 5000 ms limit.
    const auto post = [&](std::function<void()> call) {
        helper = std::thread([&ranOn, call = std::move(call)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ranOn = std::this_thread::get_id();
            call();
        });
        return true;
    };
    const auto image = drawTitleCardThrough(post, 80, 60, settings, {}, cardColours(2), 5000);
    // The id is read before join, because a joined thread reports no id.
    const auto helperId = helper.get_id();
    helper.join();
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(ranOn, helperId);
    EXPECT_TRUE(imagesEqual(image, drawTitleCard(80, 60, settings, {}, cardColours(2))));
}

// Three ways to get no card: a job accepted but never run within 30 ms, a post refused outright,
// and a worker thread waiting on a message thread that is blocked in join.
TEST(TitleCardBuild, GivesUpWhenNobodyAnswers)
{
    // Posted but never run in time: no card. Run late, the call finds its job abandoned.
    std::function<void()> parked;
    const auto park = [&](std::function<void()> call) { parked = std::move(call); return true; };
    EXPECT_FALSE(drawTitleCardThrough(park, 80, 60, titleOnly("x"), {}, cardColours(0), 30).isValid());
    ASSERT_TRUE(parked);
    // Running the parked job after the timeout must do nothing harmful.
    parked();

    const auto refuse = [](std::function<void()>) { return false; };
    EXPECT_FALSE(drawTitleCardThrough(refuse, 80, 60, titleOnly("x"), {}, cardColours(0), 5000).isValid());

    // The real message thread (this one) serves no messages while the test runs.
    juce::Image fromWorker(juce::Image::ARGB, 1, 1, true);
    // fromWorker starts valid, so the check shows the call returned an invalid image rather than
    // leaving the variable untouched.
    std::thread worker([&] { fromWorker = drawTitleCardSafely(80, 60, titleOnly("x"), {}, cardColours(0), 30); });
    worker.join();
    EXPECT_FALSE(fromWorker.isValid());
}

// Only the parts of a card that hold a visible pixel are drawn: whole blocks, merged along
// each row of blocks, clipped to the card.
TEST(TitleCardParts, BlocksHoldingAVisiblePixelMergedAlongTheirRow)
{
    struct Case
    {
        const char* name;
        int w, h;
        std::vector<std::pair<int, int>> visiblePixels;
        std::vector<juce::Rectangle<int>> parts;
    };
    // Blocks are 32 pixels square. For example, pixel (40, 70) on a 100 x 80 card lies in block
    // column 1 and block row 2, which spans y 64 to 95 and is clipped to 16 rows by the card's
    // height 80. Pixels at x 70 and 99 in block row 0 merge into x 64 to 100, a width of 36.
    const Case cases[] {
        { "clear card", 100, 80, {}, {} },
        { "one pixel", 100, 80, { { 40, 70 } }, { { 32, 64, 32, 16 } } },
        { "neighbouring blocks merge", 100, 80, { { 5, 5 }, { 33, 30 }, { 70, 2 } }, { { 0, 0, 96, 32 } } },
        { "a run to the right edge", 100, 40, { { 70, 2 }, { 99, 3 }, { 99, 39 } }, { { 64, 0, 36, 32 }, { 96, 32, 4, 8 } } },
        { "a gap splits the run", 200, 40, { { 1, 1 }, { 130, 3 } }, { { 0, 0, 32, 32 }, { 128, 0, 32, 32 } } },
        { "blocks clipped at the edges", 70, 50, { { 69, 49 } }, { { 64, 32, 6, 18 } } },
        { "rows of blocks stay apart", 64, 96, { { 0, 0 }, { 0, 40 } }, { { 0, 0, 32, 32 }, { 0, 32, 32, 32 } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every pixel starts red with alpha 0, so only the alpha byte can make a pixel visible.
        std::vector<uint8_t> rgba((size_t) c.w * (size_t) c.h * 4, 0);
        // Colour without alpha is not visible: a straight-alpha card may keep colour there.
        for (size_t i = 0; i < rgba.size(); i += 4)
            rgba[i] = 200;
        for (const auto& [x, y] : c.visiblePixels)
            rgba[((size_t) y * (size_t) c.w + (size_t) x) * 4 + 3] = 1;
        EXPECT_EQ(visibleParts(rgba, c.w, c.h), c.parts);
    }

    // One byte short of 10 x 10 x 4 gives no parts, even though every byte is opaque.
    EXPECT_TRUE(visibleParts(std::vector<uint8_t>(10 * 10 * 4 - 1, 255), 10, 10).empty()) << "a buffer too small";
}
