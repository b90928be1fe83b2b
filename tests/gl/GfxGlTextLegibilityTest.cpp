#include "DigitShapes.h"
#include "FilmPathFrame.h"
#include "GfxGlFixture.h"
#include "GlyphStrokes.h"
#include "MessageThread.h"
#include "TextCoverage.h"
// After the fixture: the measured scenes bring a zivu::testing that would hide gtest's.
#include "DrawnTexts.h"

#include "visual/gfx/GfxFontAtlas.h"
#include "visual/gfx/GfxLookDefaults.h"
#include "visual/kit/TextRoom.h"

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace zivu::gltest
{
namespace
{
// Text reads right at every size it is drawn: each character a tile draws, drawn alone
// through the renderer at each size the tiles draw its face at (as the canvas records the
// tiles' texts, over every content, grid and frame size), white on black:
//   - each pair of digits that can be taken one for the other, and the plus, minus and
//     point, differ clearly: in at least a few pixels by at least half the full contrast
//     (three pixels: an 8's crossing, a 9's open corner; a dotted zero, or a raster that
//     blurs the crossing of an 8, differs from an 8 in none or one);
//   - each digit reads as itself: it has ink where it differs from the digits it is taken
//     for, and none where they have theirs (DigitShapes.h: a 5 whose middle bar merges
//     into its top bar reads as a 3, however many pixels tell them apart);
//   - each stem and bar keeps most of the contrast of the glyph's strongest stroke (a stem
//     a pixel wide drawn between two columns of pixels is two faint columns).
// The same holds at every size from the smallest that texts are drawn at (TextRoom) up, and
// in a film's pictures: drawn as the film's frames are (recorded, played by a frame player
// on a context of its own, finished on the CPU, converted for the encoder) with the glow a
// film has by default, read from the luma the encoder is given.
constexpr Palette blackPalette { "black", {}, {}, {}, { 0.0f, 0.0f, 0.0f }, false };
constexpr const char* confusable[] = { "08", "17", "35", "38", "56", "68", "89", "+-", "-.", "+." };
constexpr int leastDifferingPixels = 3;
constexpr float clearDifference = 0.5f;
constexpr float leastStrokeShare = 0.7f;
constexpr const char* fontNames[fontCount] = { "mono", "sans", "sans bold" };
constexpr std::string_view digitsAndSigns = "0123456789+-.";

// One character drawn alone in its cell of a frame.
struct Cell
{
    int font = 0;
    float size = 0.0f;
    char c = ' ';
    int left = 0, top = 0, width = 0, height = 0; // the cell, frame pixels
    float penX = 0.0f, lineTop = 0.0f;           // where drawText was asked to draw it
    Coverage drawn;
};

struct Phase
{
    float x, y;
};

// How the cells' frames are made: by the renderer into a framebuffer, as the window's are;
// or as a film's pictures are.
enum class FramePath
{
    window,
    film,
};

class GfxGlTextLegibility : public GfxGl
{
protected:
    static constexpr int frameSize = 2048;
    static constexpr float referenceSize = 240.0f;

    // Lays the cells out in frames, draws them and reads each one's coverage back (from a
    // film's luma: its contrast over the darkest pixel of the cell, whatever glow lies under it).
    static void drawCells(std::vector<Cell>& cells, Phase phase, FramePath path)
    {
        size_t first = 0;
        while (first < cells.size())
        {
            int x = 0, y = 0, rowHeight = 0;
            size_t end = first;
            for (; end < cells.size(); ++end)
            {
                Cell& cell = cells[end];
                cell.width = (int) std::ceil(cell.size) + 10;
                cell.height = (int) std::ceil(cell.size * 1.25f) + 10;
                if (x + cell.width > frameSize)
                    x = 0, y += rowHeight, rowHeight = 0;
                if (y + cell.height > frameSize)
                    break;
                cell.left = x;
                cell.top = y;
                cell.penX = (float) x + 5.0f + phase.x;
                cell.lineTop = (float) y + 4.0f + phase.y;
                x += cell.width;
                rowHeight = std::max(rowHeight, cell.height);
            }
            const auto draw = [&](Gfx& g) {
                for (size_t i = first; i < end; ++i)
                    g.drawText(std::string_view(&cells[i].c, 1), cells[i].penX, cells[i].lineTop, cells[i].size,
                               white, 1.0f, 0, cells[i].font, 0.0f);
            };
            Look look;
            look.palette = &blackPalette;
            std::function<float(int, int)> inkAt;
            Pixels pixels;
            std::vector<std::uint8_t> luma;
            if (path == FramePath::window)
            {
                pixels = renderFrame(frameSize, frameSize, draw, look);
                if (! pixels.rgba.empty())
                    inkAt = [&](int px, int py) { return pixels.at(px, py, 0); };
            }
            else
            {
                look.glow = defaultGlow;
                EXPECT_TRUE(GlHarness::current().run([&] { luma = filmLuma(*gfx, frameSize, frameSize, draw, look); },
                                                     600000));
                EXPECT_FALSE(luma.empty()) << "no film picture";
                if (! luma.empty())
                    inkAt = [&](int px, int py) { return (float) luma[(size_t) py * frameSize + (size_t) px]; };
            }
            for (size_t i = first; i < end; ++i)
            {
                Cell& cell = cells[i];
                cell.drawn = { cell.width, cell.height, std::vector<float>((size_t) cell.width * (size_t) cell.height) };
                if (! inkAt)
                    continue;
                for (int row = 0; row < cell.height; ++row)
                    for (int column = 0; column < cell.width; ++column)
                        cell.drawn.values[(size_t) (row * cell.width + column)]
                            = inkAt(cell.left + column, cell.top + row);
                if (path == FramePath::film)
                {
                    constexpr float lumaWhite = 235.0f;
                    const float background = *std::min_element(cell.drawn.values.begin(), cell.drawn.values.end());
                    for (float& v : cell.drawn.values)
                        v = std::clamp((v - background) / std::max(lumaWhite - background, 1.0f), 0.0f, 1.0f);
                }
            }
            first = end;
        }
    }

    // The strokes of each character of each face, found in the framework's large pictures.
    static const std::map<std::pair<int, char>, std::vector<GlyphStroke>>& references()
    {
        static const std::map<std::pair<int, char>, std::vector<GlyphStroke>> found = [] {
            std::map<std::pair<int, char>, std::vector<GlyphStroke>> refs;
            guitest::onMessageThread([&] {
                const auto fonts = atlasFonts();
                for (int font = 0; font < fontCount; ++font)
                {
                    const juce::Font face = fonts[(size_t) font].withHeight(referenceSize);
                    const float penX = 40.0f;
                    const int baseline = 40 + (int) std::ceil(face.getAscent());
                    const int width = (int) referenceSize * 2, height = (int) referenceSize + 80;
                    for (int c = firstGlyphChar + 1; c <= lastGlyphChar; ++c)
                    {
                        const Coverage picture = frameworkGlyph(face, referenceSize, (char) c, penX, baseline, width,
                                                                height);
                        refs[{ font, (char) c }] = strokesOf(picture, referenceSize, penX, (float) baseline);
                    }
                }
            });
            return refs;
        }();
        return found;
    }

    // Where the renderer puts a cell's baseline: a row of margin, then the face's ascent.
    static float baselineOf(const Cell& cell, const FontFace& face)
    {
        return cell.lineTop + cell.size / face.rasterHeight * (std::round(face.ascent) + 1.0f) - (float) cell.top;
    }

    // Draws the characters of each face at each size and returns what is not legible.
    static std::vector<std::string> faultsOf(const std::map<std::pair<int, int>, std::set<char>>& table,
                                             FramePath path = FramePath::window)
    {
        std::vector<std::string> faults;
        for (const Phase phase : { Phase { 0.0f, 0.0f }, Phase { 0.5f, 0.37f } })
        {
            std::vector<Cell> cells;
            for (const auto& [key, characters] : table)
            {
                std::set<char> drawn = characters;
                // Where any digit or sign is drawn, any other may be: a reading changes.
                if (std::any_of(drawn.begin(), drawn.end(),
                                [](char c) { return digitsAndSigns.find(c) != std::string_view::npos; }))
                    drawn.insert(digitsAndSigns.begin(), digitsAndSigns.end());
                for (const char c : drawn)
                    cells.push_back({ key.first, sizeOf(key.second), c, 0, 0, 0, 0, 0.0f, 0.0f, {} });
            }
            drawCells(cells, phase, path);

            std::map<std::pair<int, int>, std::map<char, const Cell*>> byKey;
            for (const Cell& cell : cells)
                byKey[{ cell.font, sizeKey(cell.size) }][cell.c] = &cell;
            for (const auto& [key, glyphs] : byKey)
            {
                const FontFace& face = gfx->fonts[(size_t) key.first];
                std::ostringstream where;
                where << (path == FramePath::film ? "in a film's picture, " : "") << fontNames[key.first] << " "
                      << sizeOf(key.second) << " px (moved " << phase.x << ", "
                      << phase.y << ")";
                for (const char* pair : confusable)
                {
                    const auto a = glyphs.find(pair[0]), b = glyphs.find(pair[1]);
                    if (a == glyphs.end() || b == glyphs.end())
                        continue;
                    int differing = 0;
                    for (size_t i = 0; i < a->second->drawn.values.size(); ++i)
                        differing += std::abs(a->second->drawn.values[i] - b->second->drawn.values[i]) >= clearDifference;
                    if (differing < leastDifferingPixels)
                        faults.push_back(where.str() + ": '" + pair[0] + "' and '" + pair[1] + "' differ in "
                                         + std::to_string(differing) + " pixels");
                }
                for (const auto& [c, cell] : glyphs)
                {
                    const std::string misread = digitshape::faultOf(
                        c, { cell->drawn.width, cell->drawn.height, cell->drawn.values });
                    if (! misread.empty())
                        faults.push_back(where.str() + ": '" + c + "' does not read as one: " + misread);
                }
                for (const auto& [c, cell] : glyphs)
                {
                    const auto& strokes = references().at({ key.first, c });
                    const float baseline = baselineOf(*cell, face), penX = cell->penX - (float) cell->left;
                    std::vector<float> contrasts;
                    for (const GlyphStroke& stroke : strokes)
                        contrasts.push_back(strokeContrast(cell->drawn, stroke, cell->size, penX, baseline));
                    if (contrasts.empty())
                        continue;
                    const float strongest = *std::max_element(contrasts.begin(), contrasts.end());
                    for (size_t i = 0; i < strokes.size(); ++i)
                        if (contrasts[i] < leastStrokeShare * strongest)
                        {
                            char figure[160];
                            std::snprintf(figure, sizeof figure, ": '%c' %s at %.2f keeps %.2f of %.2f", c,
                                          strokes[i].stem ? "stem" : "bar", strokes[i].middle, contrasts[i], strongest);
                            faults.push_back(where.str() + figure);
                        }
                }
            }
        }
        return faults;
    }

    static void report(const std::vector<std::string>& faults, const char* what)
    {
        for (size_t i = 0; i < std::min(faults.size(), (size_t) 40); ++i)
            ADD_FAILURE() << faults[i];
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults " << what;
    }
};

TEST_F(GfxGlTextLegibility, EveryCharacterReadsRightAtEverySizeTheTilesDrawIt)
{
    const auto& table = drawnTexts();
    ASSERT_FALSE(table.empty());
    std::map<int, std::pair<float, float>> range;
    for (const auto& [key, characters] : table)
    {
        auto [it, added] = range.try_emplace(key.first, sizeOf(key.second), sizeOf(key.second));
        it->second = { std::min(it->second.first, sizeOf(key.second)), std::max(it->second.second, sizeOf(key.second)) };
    }
    for (const auto& [font, sizes] : range)
        std::printf("the tiles draw %s text from %g to %g px\n", fontNames[font], sizes.first, sizes.second);
    report(faultsOf(table), "at the sizes the tiles draw");
}

TEST_F(GfxGlTextLegibility, EveryCharacterReadsRightFromTheSmallestSizeTextIsDrawnAt)
{
    // The sizes a glyph is made at, from the smallest up to where strokes are several
    // pixels thick; and below it, to show where text stops being legible.
    std::map<std::pair<int, int>, std::set<char>> from, below;
    for (int font = 0; font < fontCount; ++font)
    {
        const std::set<char> characters = charactersOf(font);
        if (characters.empty())
            continue;
        for (int key = sizeKey(5.0f); key <= sizeKey(24.0f); ++key)
            (sizeOf(key) >= TextRoom::smallestSize ? from : below)[{ font, key }] = characters;
    }
    const std::vector<std::string> faultsBelow = faultsOf(below);
    std::map<std::string, std::set<float>> failing;
    for (const std::string& fault : faultsBelow)
        failing[fault.substr(0, fault.find(' '))].insert(std::stof(fault.substr(fault.find(' ') + 1)));
    for (const auto& [name, sizes] : failing)
    {
        std::printf("below %g px, %s text is not legible at", TextRoom::smallestSize, name.c_str());
        for (const float size : sizes)
            std::printf(" %g", size);
        std::printf(" px\n");
    }
    report(faultsOf(from), "from the smallest size up");
    report(faultsOf(from, FramePath::film), "from the smallest size up, in films' pictures");
}

TEST_F(GfxGlTextLegibility, EveryCharacterReadsRightInAFilmsPictureAtEverySizeFilmsDrawIt)
{
    const auto& table = filmDrawnTexts();
    ASSERT_FALSE(table.empty());
    report(faultsOf(table, FramePath::film), "in films' pictures");
}
} // namespace
} // namespace zivu::gltest
