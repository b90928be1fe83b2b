#include "editor/presets/NaturalOrder.h"

#include <gtest/gtest.h>

using namespace zivu;

TEST(NaturalOrder, NumbersByTheirValueLettersWithoutRegardToCase)
{
    const struct
    {
        const char* before;
        const char* after;
    } ordered[] = {
        { "preset 2", "preset 10" },
        { "preset 9", "preset 10" },
        { "2", "10" },
        { "a2b", "a10a" },
        { "a2b3", "a2b20" },
        { "Alpha", "beta" },
        { "alpha", "Beta" },
        { "preset", "preset 1" },
        { "preset 1", "preset 1b" },
        { "preset 1b", "preset 2" },
        { "99999999999999999999", "100000000000000000000" }, // beyond any integer type
        { "x 7", "x 007" },     // equal values: fewer leading zeros first
        { "x 007", "x 08" },    // the value counts before the zeros
        { "x 07a", "x 7b" },    // the rest of the name counts before the zeros
        { "0", "00" },
        { "a", "b" },
        { "", "a" },
        { "é", "ü" },
    };
    for (const auto& c : ordered)
    {
        SCOPED_TRACE(std::string(c.before) + " | " + c.after);
        const auto a = juce::String::fromUTF8(c.before), b = juce::String::fromUTF8(c.after);
        EXPECT_LT(compareNaturally(a, b), 0);
        EXPECT_GT(compareNaturally(b, a), 0);
        EXPECT_EQ(compareNaturally(a, a), 0);
    }
    EXPECT_EQ(compareNaturally("Preset 10", "preset 10"), 0);
}
