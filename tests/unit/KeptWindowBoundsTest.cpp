/*
 * Table tests for which stored texts become window bounds or a window place, and which are refused
 * with nullopt. The bounds rows accept exactly four plain integers, split by spaces, commas,
 * semicolons or tabs. Positions and sizes must be no larger than 1048576 in magnitude, and sizes
 * must be above zero. A wrong count, trailing letters, decimals, a plus sign, a lone minus or
 * values past 32 bits give nullopt.
 */
#include "editor/KeptWindowBounds.h"

#include <gtest/gtest.h>

using namespace zivu;

TEST(KeptWindowBounds, OnlyBoundsADesktopCanHaveAreRead)
{
    using R = juce::Rectangle<int>;
    const struct
    {
        const char* text;
        std::optional<R> bounds;
    } cases[] = {
        { "130 110 1000 640", R(130, 110, 1000, 640) },
        { "-1920 -40 800 600", R(-1920, -40, 800, 600) },
        { "30000 20000 900 600", R(30000, 20000, 900, 600) },
        { " 1, 2;\t3 4 ", R(1, 2, 3, 4) },
        { "1048576 -1048576 1048576 1", R(1048576, -1048576, 1048576, 1) },
        { "1048577 0 10 10", std::nullopt },
        { "0 0 1048577 10", std::nullopt },
        { "2147483000 2147483000 1000 1000", std::nullopt },
        { "99999999999 99999999999 1000 1000", std::nullopt },
        { "99999999999 99999999999 99999999999 99999999999", std::nullopt },
        { "0 0 4294967296 1000", std::nullopt },
        { "-2147483648 0 10 10", std::nullopt },
        { "0 0 0 10", std::nullopt },
        { "0 0 10 -10", std::nullopt },
        { "1 2 3", std::nullopt },
        { "1 2 3 4 5", std::nullopt },
        { "", std::nullopt },
        { "1 2 3 4x", std::nullopt },
        { "1.5 2 3 4", std::nullopt },
        { "+1 2 3 4", std::nullopt },
        { "- 2 3 4", std::nullopt },
    };
    for (const auto& c : cases)
    {
        // Each failure names the input text of its row.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseKeptWindowBounds(c.text), c.bounds);
    }
}

TEST(KeptWindowBounds, OnlyAPlaceADesktopCanHaveIsRead)
{
    using P = juce::Point<int>;
    // Each coordinate is its own text, and one bad half refuses the whole place; -2147483000 fits
    // an int yet is refused.
    const struct
    {
        const char* x;
        const char* y;
        std::optional<P> place;
    } cases[] = {
        { "150", "120", P(150, 120) },
        { "-1920", "-40", P(-1920, -40) },
        { "-2147483000", "10", std::nullopt },
        { "10", "99999999999", std::nullopt },
        { "4294967396", "10", std::nullopt }, // wraps to 100 in a 32-bit reader
        { "", "10", std::nullopt },
        { "1x", "10", std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.x) + " " + c.y);
        EXPECT_EQ(parseKeptWindowPlace(c.x, c.y), c.place);
    }
}
