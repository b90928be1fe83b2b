// The digit shape reader that the legibility checks lean on (DigitShapes.h): the digits of
// each face the tiles draw digits in, drawn large by the framework, read as themselves (a
// bold face's terminals reach far down its sides: the reader is not made for them); digits
// of three by five pixels read as themselves and as none of the digits they can be taken for
// (but an 8 as a 0: a dotted zero has ink across its middle too, and the pair check tells
// those two apart); the 5 that 540 x 960 films showed, its middle bar merged into its top
// bar, reads as no 5.
#include "DigitShapes.h"
#include "MessageThread.h"
#include "TextCoverage.h"
// After the others: the measured scenes bring a zivu::testing that would hide gtest's.
#include "DrawnTexts.h"

#include "visual/gfx/GfxFontAtlas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace zivu::gltest
{
namespace
{
constexpr float largeSize = 240.0f;

digitshape::InkPicture pixelDigit(const std::string& rows)
{
    digitshape::InkPicture p { 3, 5, {} };
    for (const char c : rows)
        p.ink.push_back(c == '#' ? 1.0f : c == '+' ? 0.5f : 0.0f);
    return p;
}

TEST(GfxGlDigitShapes, LargeDigitsOfTheTilesFacesReadAsThemselves)
{
    std::vector<std::string> faults;
    guitest::onMessageThread([&] {
        const auto fonts = atlasFonts();
        for (int font = 0; font < fontCount; ++font)
        {
            if (charactersOf(font).count('0') == 0)
                continue;
            const juce::Font face = fonts[(size_t) font].withHeight(largeSize);
            for (char c = '0'; c <= '9'; ++c)
            {
                const Coverage picture = frameworkGlyph(face, largeSize, c, 40.0f, 40 + (int) std::ceil(face.getAscent()),
                                                        (int) largeSize * 2, (int) largeSize + 80);
                const std::string fault = digitshape::faultOf(c, { picture.width, picture.height, picture.values });
                if (! fault.empty())
                    faults.push_back("face " + std::to_string(font) + " '" + c + "': " + fault);
            }
        }
    });
    EXPECT_EQ(faults, std::vector<std::string> {});
}

TEST(GfxGlDigitShapes, PixelDigitsReadAsThemselvesAndAsNoOther)
{
    const std::map<char, std::string> pixelDigits {
        { '0', "###" "#.#" "#.#" "#.#" "###" }, { '3', "###" "..#" ".##" "..#" "###" },
        { '5', "###" "#.." "###" "..#" "###" }, { '6', "###" "#.." "###" "#.#" "###" },
        { '8', "###" "#.#" "###" "#.#" "###" }, { '9', "###" "#.#" "###" "..#" "###" },
    };
    for (const auto& [drawn, rows] : pixelDigits)
        for (const auto& [readAs, other] : pixelDigits)
        {
            const bool reads = digitshape::faultOf(readAs, pixelDigit(rows)).empty();
            EXPECT_EQ(reads, drawn == readAs || (drawn == '8' && readAs == '0'))
                << "the pixel " << drawn << (reads ? " reads" : " does not read") << " as " << readAs;
        }
    EXPECT_FALSE(digitshape::faultOf('5', pixelDigit("##+" "##+" "..#" "..#" "##+")).empty()) << "the merged 5";
}
} // namespace
} // namespace zivu::gltest
