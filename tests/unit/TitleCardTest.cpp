/*
 * Draws title cards with palette 0 and checks the results by pixel. The checks cover when nothing
 * is drawn, where the mark, cover card, band and texts sit for each template and orientation, and
 * how titles fall back to file names. They also cover how long text is cut, how artwork opacity is
 * clamped, and how artwork files are loaded or rejected. Most checks count "bright" pixels, since
 * only text, outline and placeholder are white and everything else drawn is black.
 */
#include "film/TitleCard.h"
#include "visual/canvas/TitleCardTexture.h"

#include "ImageTestSupport.h"
#include "TestAudioFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zivu;
using namespace zivu::test;

namespace
{
// Sets only the template, title and artist; every other setting keeps its default.
OverlaySettings cardSettings(int templateIndex, const juce::String& title = {}, const juce::String& artist = {})
{
    OverlaySettings settings;
    settings.templateIndex = templateIndex;
    settings.title = title;
    settings.artist = artist;
    return settings;
}

// Every card in this file uses palette 0, so images from different tests can be compared for
// equality.
juce::Image draw(int w, int h, const OverlaySettings& settings, const juce::String& fileName = {})
{
    return drawTitleCard(w, h, settings, fileName, titleCardColoursOf(paletteFor(0)));
}

// Text is white; bands, veil and shadows are black, so bright pixels are text (or the
// card's outline and placeholder word).
bool isBright(juce::Colour pixel) { return pixel.getAlpha() > 60 && pixel.getRed() > 128; }

// The area is clipped to the image first, so callers may pass rectangles that run past its edges.
int brightCount(const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += isBright(image.getPixelAt(x, y)) ? 1 : 0;
    return count;
}

// Red outer thirds, green middle: covering a square card shows only the middle.
juce::MemoryBlock thirdsPng()
{
    // A 300 by 100 picture: red over its whole width, then a green square over x 100 to 200.
    juce::Image art(juce::Image::ARGB, 300, 100, true, juce::SoftwareImageType());
    {
        juce::Graphics g(art);
        g.fillAll(juce::Colours::red);
        g.setColour(juce::Colour(0, 255, 0));
        g.fillRect(100, 0, 100, 100);
    }
    // Encoded as PNG in memory, so tests can write it to a file or into a pipe.
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream(art, png);
    return png.getMemoryBlock();
}

// The smallest rectangle holding every bright pixel of `area`; empty when there is none.
juce::Rectangle<int> inkBounds(const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection(image.getBounds());
    // Each edge starts at the opposite side of the area. If no bright pixel moves them, right
    // stays at or left of left, and the result is empty.
    int left = area.getRight(), top = area.getBottom(), right = area.getX(), bottom = area.getY();
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isBright(image.getPixelAt(x, y)))
            {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    return right > left ? juce::Rectangle<int>(left, top, right - left, bottom - top) : juce::Rectangle<int>();
}

juce::Rectangle<int> enclosing(juce::Rectangle<float> area, int grow)
{
    // The rectangle is rounded outward to whole pixels, then grown by `grow` on every side to
    // absorb anti-aliased edges.
    return area.getSmallestIntegerContainer().expanded(grow);
}

// The card (x, y, s, s): solid placeholder just inside each edge's middle, and clearly
// less just outside it (veil or shadow only).
void expectCardAt(const juce::Image& image, float x, float y, float s)
{
    // Example: card (42, 34, 116) gives left 42, right 158, midY 92. Inside samples are taken at x
    // 43 and 157, outside samples at x 40 and 160.
    const int left = (int) std::floor(x), top = (int) std::floor(y);
    const int right = (int) std::floor(x + s), bottom = (int) std::floor(y + s);
    const int midX = (int) (x + s / 2.0f), midY = (int) (y + s / 2.0f);
    struct Sample { int x, y; bool inside; };
    const Sample samples[] = {
        { left + 1, midY, true },   { left - 2, midY, false },  { right - 1, midY, true },
        { right + 2, midY, false }, { midX, top + 1, true },    { midX, top - 2, false },
        { midX, bottom - 1, true }, { midX, bottom + 2, false },
    };
    for (const auto& sample : samples)
    {
        // Inside means nearly opaque (at least 225). Outside must stay under 200, which veil or
        // shadow alone satisfy.
        const int alpha = image.getPixelAt(sample.x, sample.y).getAlpha();
        if (sample.inside)
            EXPECT_GE(alpha, 225) << "inside at " << sample.x << ", " << sample.y;
        else
            EXPECT_LT(alpha, 200) << "outside at " << sample.x << ", " << sample.y;
    }
}
} // namespace

// Template 0 with no mark gives an invalid image, as does zero width. An unknown template like 7
// still gives a valid image, but leaves it blank.
TEST(TitleCard, NothingToDrawGivesNoImageOrAnEmptyOne)
{
    EXPECT_FALSE(draw(64, 48, cardSettings(0)).isValid());
    EXPECT_FALSE(draw(0, 48, cardSettings(1, "Song")).isValid());

    // An unknown template draws nothing, but only template 0 skips the card altogether.
    const auto unknown = draw(64, 48, cardSettings(7, "Song", "Band"));
    ASSERT_TRUE(unknown.isValid());
    EXPECT_EQ(paintedPixelCount(unknown), 0);
}

// With only the mark set, both template 0 and an unknown template must draw it and nothing else.
TEST(TitleCard, MarkAloneSitsInTheBottomRightCorner)
{
    for (int templateIndex : { 0, 7 })
    {
        auto settings = cardSettings(templateIndex);
        settings.mark = true;
        const int w = 400, h = 300;
        const auto image = draw(w, h, settings);
        ASSERT_TRUE(image.isValid());

        // m is the shorter side, 300. The margin is 13.5 px and the font is 6.6 px, so the corner
        // box spans rows 276 to 288 of the right half.
        const float m = 300.0f, margin = 0.045f * m, font = 0.022f * m;
        const juce::Rectangle<int> corner(w / 2, (int) (h - margin - 1.5f * font), w / 2,
                                          (int) (1.5f * font + 3.0f));
        const int total = paintedPixelCount(image);
        EXPECT_GT(total, 40);
        EXPECT_EQ(paintedPixelCount(image, corner), total) << "mark pixels outside the corner";

        // The mark is white but translucent: its strongest alpha must lie between 120 and 141.
        int rightmost = -1, strongest = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (const auto pixel = image.getPixelAt(x, y); pixel.getAlpha() > 0)
                {
                    rightmost = std::max(rightmost, x);
                    strongest = std::max(strongest, (int) pixel.getAlpha());
                    if (pixel.getAlpha() >= 64) // fainter edges lose colour precision
                    {
                        EXPECT_TRUE(rgbNear(pixel, juce::Colours::white, 4)) << pixel.toString();
                    }
                }
        // The mark's right edge sits one margin in from the right: 400 - 13.5 = 386.5.
        EXPECT_NEAR(rightmost, w - margin, 2.5);
        EXPECT_LE(strongest, 141);
        EXPECT_GE(strongest, 120);
    }
}

TEST(TitleCard, CoverCardSizeAndPlace)
{
    struct Case { int w, h; float x, y, s; };
    // The expected numbers fit these rules. In portrait, the side is 0.58 of the width, centred
    // across, with its top at 0.17 of the height (1080 gives 626.4, 226.8, 326.4). In landscape,
    // the side is 0.46 of the height, 0.08 of the width in from the left, centred vertically.
    const Case cases[] = {
        { 1080, 1920, 226.8f, 326.4f, 626.4f }, // portrait
        { 1920, 1080, 153.6f, 291.6f, 496.8f }, // landscape
        { 200, 200, 42.0f, 34.0f, 116.0f },     // square takes the portrait layout
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        expectCardAt(draw(c.w, c.h, cardSettings(1)), c.x, c.y, c.s);
    }
}

TEST(TitleCard, BottomStripBandIsTallerOnlyInLandscape)
{
    // A clearRow of -1 means the case has no row that must be transparent.
    struct Case { int w, h, clearRow, bandRow; };
    const Case cases[] = {
        { 300, 200, -1, 125 },  // 0.42 h band from row 116
        { 200, 200, 135, 145 }, // square: 0.3 h band from row 140
        { 200, 300, 205, 215 }, // portrait: 0.3 h band from row 210
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const auto image = draw(c.w, c.h, cardSettings(2));
        if (c.clearRow >= 0)
        {
            EXPECT_EQ(image.getPixelAt(c.w / 2, c.clearRow).getAlpha(), 0);
        }
        EXPECT_GT(image.getPixelAt(c.w / 2, c.bandRow).getAlpha(), 0);
        // The bottom row must be nearly opaque, the dark end of the band.
        EXPECT_GT(image.getPixelAt(c.w / 2, c.h - 1).getAlpha(), 190);
    }
}

TEST(TitleCard, TextStaysInItsRectangles)
{
    // Rectangles are in pixels for each template and size. An empty card means the template has no
    // card.
    struct Case { int templateIndex, w, h; juce::Rectangle<float> title, artist, card; };
    const Case cases[] = {
        { 1, 300, 400, { 24, 256, 252, 51 }, { 24, 307, 252, 18 }, { 63, 68, 174, 174 } },
        { 1, 400, 300, { 190, 97.56f, 178, 69 }, { 190, 172.08f, 178, 27.6f }, { 32, 81, 138, 138 } },
        { 2, 300, 400, { 79.5f, 333.88f, 199.5f, 28.8f }, { 79.5f, 362.68f, 199.5f, 14.4f }, { 21, 331, 48, 48 } },
        { 2, 400, 300, { 79.5f, 233.88f, 299.5f, 28.8f }, { 79.5f, 262.68f, 299.5f, 14.4f }, { 21, 231, 48, 48 } },
        { 3, 300, 400, { 24, 24, 252, 78 }, { 24, 105, 252, 18 }, {} },
        { 3, 400, 300, { 24, 24, 352, 78 }, { 24, 105, 352, 18 }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "template " << c.templateIndex << ", " << c.w << " x " << c.h);
        const auto image = draw(c.w, c.h, cardSettings(c.templateIndex, "Night Drive", "The Band"));
        // The card gets 3 pixels of slack, the texts 1, to cover their outlines and anti-aliasing.
        const auto title = enclosing(c.title, 1), artist = enclosing(c.artist, 1), card = enclosing(c.card, 3);
        EXPECT_GT(brightCount(image, title), 30);
        EXPECT_GT(brightCount(image, artist), 10);

        // Any bright pixel outside all three rectangles counts as stray and fails the case.
        int stray = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (! title.contains(x, y) && ! artist.contains(x, y) && ! card.contains(x, y))
                    stray += isBright(image.getPixelAt(x, y)) ? 1 : 0;
        EXPECT_EQ(stray, 0);
    }
}

// When the title is empty, the card shows the loaded file's name without its folder or extension.
TEST(TitleCard, EmptyTitleFallsBackToTheLoadedFileName)
{
    const int w = 400, h = 300;
    const juce::Rectangle<int> titleArea(23, 23, 354, 80);
    const auto named = draw(w, h, cardSettings(3, "Night Drive"));
    EXPECT_GT(brightCount(named, titleArea), 50);

    EXPECT_TRUE(imagesEqual(draw(w, h, cardSettings(3), "Night Drive.flac"), named));
    EXPECT_TRUE(imagesEqual(draw(w, h, cardSettings(3), "/music/Night Drive.flac"), named));
    // A title that keeps its extension must draw differently, so the extension really is stripped.
    EXPECT_FALSE(imagesEqual(draw(w, h, cardSettings(3, "Night Drive.flac")), named));
    // With neither a title nor a file name, the title area stays dark.
    EXPECT_EQ(brightCount(draw(w, h, cardSettings(3)), titleArea), 0);

    // A stored title wins over the file's name.
    EXPECT_TRUE(imagesEqual(draw(w, h, cardSettings(3, "Song"), "Night Drive.flac"), draw(w, h, cardSettings(3, "Song"))));
}

// Template 3 cuts the title after two lines. The landscape cover card cuts the artist after one.
TEST(TitleCard, LongTextIsCutNotWrappedFurther)
{
    const int w = 400, h = 300;
    const juce::String words = "One very long title that keeps going well past anything two lines could hold ";
    const juce::String longTitle = words + words + words;

    // Title: at most two lines; what lies beyond them is never drawn.
    const auto image = draw(w, h, cardSettings(3, longTitle + "ending A"));
    // The two titles differ only past the second line, so equal images show that part is never
    // drawn.
    EXPECT_TRUE(imagesEqual(image, draw(w, h, cardSettings(3, longTitle + "ending B"))));
    const float titleFont = 0.085f * 300.0f;
    // The title font is 25.5 px, so two lines end by row 24 + ceil(56.1) = 81; nothing bright may
    // appear from there down.
    EXPECT_EQ(brightCount(image, { 0, 24 + (int) std::ceil(2.2f * titleFont), w, h }), 0);

    // Artist in the landscape cover card: its rectangle could hold two lines, it takes one.
    const auto cover = draw(w, h, cardSettings(1, {}, longTitle));
    const juce::Rectangle<int> artist(189, 171, 180, 30);
    // The artist font is 0.04 * 300 = 12 px. Its first line ends at 172 + ceil(14.4) = 187, and
    // nothing may be drawn below that.
    const int firstLineBottom = 172 + (int) std::ceil(1.2f * 0.04f * 300.0f);
    EXPECT_GT(brightCount(cover, artist), 30);
    EXPECT_EQ(brightCount(cover, artist.withTop(firstLineBottom)), 0);
}

TEST(TitleCard, ArtworkOpacityIsClampedAndSparesOutlineAndShadow)
{
    const int w = 300, h = 400;
    const auto withAlpha = [&](float alpha) {
        auto settings = cardSettings(1);
        settings.artworkAlpha = alpha;
        return draw(w, h, settings);
    };
    // Opacity is clamped to the range 0.1 to 1. Zero and negative values draw as 0.1; values above
    // 1, and NaN, draw as 1.
    const auto faint = withAlpha(0.1f), full = withAlpha(1.0f);
    EXPECT_TRUE(imagesEqual(withAlpha(0.0f), faint));
    EXPECT_TRUE(imagesEqual(withAlpha(-3.0f), faint));
    EXPECT_TRUE(imagesEqual(withAlpha(1.7f), full));
    EXPECT_TRUE(imagesEqual(withAlpha(std::nanf("")), full));
    EXPECT_FALSE(imagesEqual(withAlpha(0.5f), full));
    EXPECT_FALSE(imagesEqual(withAlpha(0.5f), faint));

    // Card (63, 68, 174): the contents fade (to the veil and the shadow layers beneath
    // them), everything outside the card does not.
    EXPECT_GT(full.getPixelAt(150, 155).getAlpha(), 230);
    // At 0.1 the card's middle shows mostly the veil and shadow beneath it, so alpha falls below
    // 145.
    EXPECT_LT(faint.getPixelAt(150, 155).getAlpha(), 145);
    // One pixel wider and taller than the card's 174, so its right and bottom edges count as
    // inside.
    const juce::Rectangle<int> card(63, 68, 175, 175);
    int differentOutside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (! card.contains(x, y) && faint.getPixelAt(x, y) != full.getPixelAt(x, y))
                ++differentOutside;
    EXPECT_EQ(differentOutside, 0);
}

TEST(TitleCard, ArtworkCoversTheCard)
{
    // The artwork is loaded both directly and through a symbolic link; both must work.
    TempFolder temp;
    const auto file = temp.file("art.png");
    ASSERT_TRUE(file.replaceWithData(thirdsPng().getData(), thirdsPng().getSize()));
    const auto link = temp.file("link.png");
    ASSERT_EQ(::symlink(file.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    for (const auto& path : { file, link })
    {
        auto settings = cardSettings(1);
        settings.artworkPath = path.getFullPathName();
        // The 300 by 100 picture is scaled by 1.74 to 522 by 174 to cover the card. Its middle
        // third is then exactly the card's 174 pixels, so only green shows.
        const auto image = draw(300, 400, settings); // card (63, 68, 174)
        for (int x : { 70, 150, 230 })
        {
            const auto pixel = image.getPixelAt(x, 155);
            EXPECT_TRUE(rgbNear(pixel, juce::Colour(0, 255, 0), 12)) << x << ": " << pixel.toString();
            // Artwork is drawn fully opaque at alpha 1.
            EXPECT_EQ(pixel.getAlpha(), 255);
        }
    }
}

TEST(TitleCard, UnusableArtworkGivesThePlaceholder)
{
    TempFolder temp;
    const auto text = temp.file("notes.png");
    text.replaceWithText("not an image");
    // A FIFO nobody writes to must not hang the drawing; one whose writer already sent a
    // whole picture is still not a file.
    const auto lonelyFifo = temp.file("lonely.png");
    // A FIFO with no writer: opening it for reading alone would wait forever.
    ASSERT_EQ(::mkfifo(lonelyFifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto fifo = temp.file("pipe.png");
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // Opened read-write and non-blocking, so neither the open nor the write waits for a reader.
    const int writer = ::open(fifo.getFullPathName().toRawUTF8(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const auto png = thirdsPng();
    // The whole PNG must fit in the pipe in one write, so the FIFO really holds a complete
    // picture.
    ASSERT_EQ(::write(writer, png.getData(), png.getSize()), (ssize_t) png.getSize());

    // The placeholder is the card drawn with no artwork path at all.
    const auto placeholder = draw(200, 300, cardSettings(2));
    // The paths are a folder, a device, two FIFOs, a text file, a missing file and a relative
    // name. Each one must give exactly the placeholder.
    const juce::String paths[] = { temp.folder.getFullPathName(), "/dev/zero", lonelyFifo.getFullPathName(),
                                   fifo.getFullPathName(),
                                   text.getFullPathName(), temp.file("missing.png").getFullPathName(), "art.png" };
    for (const auto& path : paths)
    {
        auto settings = cardSettings(2);
        settings.artworkPath = path;
        EXPECT_TRUE(imagesEqual(draw(200, 300, settings), placeholder)) << path;
    }
    ::close(writer);
}

// The title-only card sets its texts in from the top-left corner by 0.08 of the film's
// shorter side: 86.4 pixels in a 1080-wide film, so the title's rectangle starts at pixel
// (86, 86) and the artist's at (86, 0.27 x 1080 + 86.4 = 378). The ink of each text lies
// exactly that far from where the same text, drawn with the same font from (0, 0), puts
// its ink.
TEST(TitleCard, TitleOnlyTextsSitAtTheirMarginExactly)
{
    struct Case { int w, h; };
    // Portrait, landscape and square films: each has a shorter side of 1080, so the margins are
    // the same in all three.
    for (const auto& c : { Case { 1080, 1920 }, Case { 1920, 1080 }, Case { 1080, 1080 } })
    {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const auto card = draw(c.w, c.h, cardSettings(3, "Night Drive", "The Band"));
        ASSERT_TRUE(card.isValid());

        struct Text { const char* words; float height; bool bold; int x, y; };
        for (const auto& text : { Text { "Night Drive", 0.085f * 1080, true, 86, 86 },
                                  Text { "The Band", 0.036f * 1080, false, 86, 378 } })
        {
            SCOPED_TRACE(text.words);
            // Each text is drawn alone at the origin with the same font, giving reference ink to
            // compare against.
            juce::Image alone(juce::Image::ARGB, c.w, c.h, true, juce::SoftwareImageType());
            {
                juce::Graphics g(alone);
                g.setColour(juce::Colours::white);
                g.setFont(juce::Font(text.height, text.bold ? juce::Font::bold : juce::Font::plain));
                g.drawFittedText(text.words, 0, 0, c.w, c.h / 2, juce::Justification::topLeft, 1, 0.8f);
            }
            // The reference ink is looked for only in the first line's band, a few pixels taller
            // than the font.
            const auto inkAlone = inkBounds(alone, { 0, 0, c.w, (int) text.height + 4 });
            ASSERT_FALSE(inkAlone.isEmpty());
            // The artist's line lies below the title's; search each from its own top.
            const auto inkOnCard = inkBounds(card, { 0, text.y - 2, c.w, (int) text.height + 6 });
            EXPECT_EQ(inkOnCard.getX() - inkAlone.getX(), text.x);
            EXPECT_EQ(inkOnCard.getY() - inkAlone.getY(), text.y);
            // Equal ink width shows the card draws each text at full size, not squeezed.
            EXPECT_EQ(inkOnCard.getWidth(), inkAlone.getWidth());
        }
    }
}
