// Reads grey pictures (each WIDTH x HEIGHT bytes, one after another on standard input, as
// "ffmpeg -vf format=gray -f rawvideo -" writes them) of the same place in frames of a film
// that differ in one digit of a light text on a dark ground, the digit in the i-th picture
// being DIGITS[i], and says whether each reads as itself (DigitShapes.h: a 5 not taken for
// a 3 or a 6, and so on) and whether each pair of them differs clearly, in at least
// leastDifferingPixels pixels by half the text's contrast.
//
// A pixel's ink is how far it stands above the darkest pixel up to three away along its row
// or its column (glow and the encoder's noise change too slowly to count). The digit is where
// the pictures differ by half the text's contrast: its columns, and the rows of the text line
// there. Prints each digit's reading; exits 0 when each reads right and the pairs differ
// clearly, 1 when not, 2 when the pictures are not what they should be.
#include "DigitShapes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int leastDifferingPixels = 3;

struct Picture
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> grey;
    std::vector<int> ink;

    int at(int x, int y) const { return grey[(size_t) y * (size_t) width + (size_t) x]; }
    int inkAt(int x, int y) const { return ink[(size_t) y * (size_t) width + (size_t) x]; }
};

void findInk(Picture& p)
{
    constexpr int reach = 3;
    p.ink.assign(p.grey.size(), 0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            int low = 255;
            for (int d = -reach; d <= reach; ++d)
                low = std::min({ low, p.at(std::clamp(x + d, 0, p.width - 1), y),
                                 p.at(x, std::clamp(y + d, 0, p.height - 1)) });
            p.ink[(size_t) y * (size_t) p.width + (size_t) x] = p.at(x, y) - low;
        }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT DIGITS < grey pictures\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    const std::string digits = argv[3];
    if (width < 8 || height < 8 || width > 4096 || height > 4096 || digits.size() < 2)
    {
        std::fprintf(stderr, "bad arguments\n");
        return 2;
    }
    std::vector<Picture> pictures(digits.size());
    int strongest = 0;
    for (Picture& p : pictures)
    {
        p.width = width;
        p.height = height;
        p.grey.resize((size_t) width * (size_t) height);
        if (std::fread(p.grey.data(), 1, p.grey.size(), stdin) != p.grey.size())
        {
            std::fprintf(stderr, "fewer than %zu whole pictures\n", digits.size());
            return 2;
        }
        findInk(p);
        strongest = std::max(strongest, *std::max_element(p.ink.begin(), p.ink.end()));
    }
    const int clear = strongest / 2;
    if (strongest < 64)
    {
        std::fprintf(stderr, "no text in the pictures\n");
        return 2;
    }

    // Where the digit changes.
    int left = width, right = 0, top = height, bottom = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (size_t a = 0; a < pictures.size(); ++a)
                for (size_t b = a + 1; b < pictures.size(); ++b)
                    if (std::abs(pictures[a].inkAt(x, y) - pictures[b].inkAt(x, y)) >= clear)
                    {
                        left = std::min(left, x), right = std::max(right, x + 1);
                        top = std::min(top, y), bottom = std::max(bottom, y + 1);
                    }
    if (left >= right || right - left > height / 4 || bottom - top > height / 4)
    {
        std::fprintf(stderr, "the pictures do not differ in one small place\n");
        return 2;
    }
    // The text line there: the rows above and below that hold ink in the digit's columns.
    const auto rowHasInk = [&](int y) {
        for (const Picture& p : pictures)
            for (int x = left; x < right; ++x)
                if (p.inkAt(x, y) >= clear)
                    return true;
        return false;
    };
    while (top > 0 && rowHasInk(top - 1))
        --top;
    while (bottom < height && rowHasInk(bottom))
        ++bottom;

    bool allRight = true;
    std::vector<zivu::digitshape::InkPicture> glyphs;
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        zivu::digitshape::InkPicture glyph { right - left, bottom - top, {} };
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                glyph.ink.push_back((float) pictures[i].inkAt(x, y) / (float) strongest);
        const std::string fault = zivu::digitshape::faultOf(digits[i], glyph);
        std::printf("'%c' (%d x %d pixels at %d, %d):", digits[i], right - left, bottom - top, left, top);
        for (int y = 0; y < glyph.height; ++y)
        {
            std::printf(" ");
            for (int x = 0; x < glyph.width; ++x)
            {
                const float v = glyph.at(x, y);
                std::printf("%c", v >= 0.5f ? '#' : v >= 0.25f ? '+' : '.');
            }
        }
        std::printf(": %s\n", fault.empty() ? "reads right" : fault.c_str());
        allRight = allRight && fault.empty();
        glyphs.push_back(std::move(glyph));
    }
    for (size_t a = 0; a < glyphs.size(); ++a)
        for (size_t b = a + 1; b < glyphs.size(); ++b)
        {
            int differing = 0;
            for (size_t k = 0; k < glyphs[a].ink.size(); ++k)
                differing += std::abs(glyphs[a].ink[k] - glyphs[b].ink[k]) >= 0.5f ? 1 : 0;
            if (differing < leastDifferingPixels)
            {
                std::printf("'%c' and '%c' differ in %d pixels\n", digits[a], digits[b], differing);
                allRight = false;
            }
        }
    return allRight ? 0 : 1;
}
