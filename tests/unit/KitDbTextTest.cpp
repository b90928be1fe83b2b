#include "visual/kit/DbText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace zivu
{
namespace
{
TEST(KitDbText, DashesAtMinus99AndBelowOtherwiseTheFormatWithItsSign)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* pattern;
        double value;
        const char* dashes;
        const char* expected;
    };
    const Case cases[] = {
        { "%.1f", -120.0, "--.-", "--.-" },      // silence
        { "%.1f", -99.0, "--.-", "--.-" },       // the edge has no value
        { "%.1f", -98.96, "--.-", "-99.0" },     // just above it shows, rounded
        { "%.1f", -23.04, "--.-", "-23.0" },
        { "%.1f", 0.0, "--.-", "0.0" },
        { "%.2f", -120.0, "--.--", "--.--" },
        { "%.2f", -0.04, "--.--", "-0.04" },
        { "%.2f dBFS", -100.0, "--", "--" },
        { "%.2f dBFS", -6.02, "--", "-6.02 dBFS" },
        { "%.2f dBTP", 0.5, "--", "0.50 dBTP" },
        { "%+.1f LU", -3.04, "--.-", "-3.0 LU" },
        { "%+.1f LU", 2.0, "--.-", "+2.0 LU" },
        { "%.1f", nan, "--.-", "--.-" },         // not a number: no value either
    };
    char text[64];
    for (const Case& c : cases)
        EXPECT_STREQ(formatDb(text, c.pattern, c.value, c.dashes), c.expected) << c.pattern << " " << c.value;
}

TEST(KitDbText, HasValueAboveMinus99Only)
{
    EXPECT_FALSE(hasDbValue(-120.0));
    EXPECT_FALSE(hasDbValue(-99.0));
    EXPECT_TRUE(hasDbValue(-98.99));
    EXPECT_TRUE(hasDbValue(3.0));
    EXPECT_FALSE(hasDbValue(std::numeric_limits<double>::quiet_NaN()));
}

TEST(KitDbText, NeverWritesPastTheBuffer)
{
    // A small buffer inside a larger block: the bytes after it stay untouched.
    struct Guarded
    {
        char text[8];
        char guard[24];
    } block;
    std::memset(&block, '#', sizeof block);

    EXPECT_STREQ(formatDbInto(block.text, sizeof block.text, "%.2f dBTP", -6.0206, "--.--"), "-6.02 d");
    EXPECT_EQ(std::string(block.guard, sizeof block.guard), std::string(sizeof block.guard, '#'));

    EXPECT_STREQ(formatInto(block.text, sizeof block.text, "%s", "a label far too long"), "a label");
    EXPECT_EQ(std::string(block.guard, sizeof block.guard), std::string(sizeof block.guard, '#'));

    // A zero-sized buffer is left alone.
    EXPECT_EQ(formatInto(block.guard, 0, "%d", 7), block.guard);
    EXPECT_EQ(block.guard[0], '#');
}

TEST(KitDbText, SixtyFourBitCountsPrintInFull)
{
    char text[64];
    const int64_t left = std::numeric_limits<int64_t>::max(), right = -3;
    EXPECT_STREQ(formatInto(text, sizeof text, "%lld / %lld", (long long) left, (long long) right),
                 "9223372036854775807 / -3");

    // The longest such text still fits a 64-char buffer and stops at its end.
    const long long lowest = std::numeric_limits<long long>::min();
    formatInto(text, sizeof text, "%lld / %lld / %lld / %lld", lowest, lowest, lowest, lowest);
    EXPECT_EQ(std::strlen(text), 63u);
    EXPECT_EQ(std::string(text).substr(0, 23), "-9223372036854775808 / ");
}

TEST(KitDbText, ValuesThatRoundToZeroReadAsZeroWithoutAMinus)
{
    struct Case
    {
        const char* pattern;
        double value;
        const char* expected;
    };
    const Case cases[] = {
        { "%.1f", -0.04, "0.0" },
        { "%.1f", -0.0, "0.0" },
        { "%.1f", 0.0, "0.0" },
        { "%.1f", 0.04, "0.0" },
        { "%.1f", -0.05000001, "-0.1" }, // the first value that shows a digit keeps its sign
        { "%+.1f", -0.04, "+0.0" },
        { "%+.1f", -0.0, "+0.0" },
        { "%+.1f", 0.04, "+0.0" },
        { "%+.1f", -0.06, "-0.1" },
        { "%.2f", -0.004, "0.00" },
        { "%.2f", -0.006, "-0.01" },
        { "%+.2f", -0.004, "+0.00" },
        { "%.0f", -0.4, "0" },
        { "%.0f", -0.6, "-1" },
        { "%+.0f%%", -0.3, "+0%" },
        { "%6.1f|", -0.02, "   0.0|" }, // padding as for zero
        { "% .1f", -0.02, " 0.0" },
        { "%.3f%%", -0.0004, "0.000%" },
        { "%.1f", -12.34, "-12.3" },
        { "%+.1f", 3.0, "+3.0" },
    };
    char text[64];
    for (const Case& c : cases)
        EXPECT_STREQ(formatInto(text, sizeof text, c.pattern, c.value), c.expected) << c.pattern << " " << c.value;

    // The same through the decibel texts, and in a text of several numbers.
    EXPECT_STREQ(formatDb(text, "%.1f", -0.04, "--.-"), "0.0");
    EXPECT_STREQ(formatDb(text, "%+.1f LU", -0.01, "--.-"), "+0.0 LU");
    EXPECT_STREQ(formatDb(text, "%.2f dBTP", -0.001, "--"), "0.00 dBTP");
    EXPECT_STREQ(formatInto(text, sizeof text, "MONO %+.1f dB", -0.03), "MONO +0.0 dB");
    EXPECT_STREQ(formatInto(text, sizeof text, "%.3f%% / %.3f%%", -0.0001, -0.0101), "0.000% / -0.010%");
    EXPECT_STREQ(formatInto(text, sizeof text, "%s  %.0f LUFS", "SPOTIFY", -14.0), "SPOTIFY  -14 LUFS");
}

TEST(KitDbText, EveryKindOfConversionTakesItsOwnArgument)
{
    char text[96];
    EXPECT_STREQ(formatInto(text, sizeof text, "%d|%5d|%-3d|%u|%x|%lld|%ld|%zu|%c|%s|%.2s|%%|%e|%g", -7, 42, 5, 7u,
                            255u, -9000000000ll, -3l, (size_t) 12, 'Z', "text", "abc", 1.5e-3, 0.25),
                 "-7|   42|5  |7|ff|-9000000000|-3|12|Z|text|ab|%|1.500000e-03|0.25");
    EXPECT_STREQ(formatInto(text, sizeof text, "%*.*f|%-*d|", 7, 2, -0.001, 4, 3), "   0.00|3   |");
    EXPECT_STREQ(formatInto(text, sizeof text, "%02lld:%02lld", 3ll, 7ll), "03:07");
    EXPECT_STREQ(formatInto(text, sizeof text, "no conversions"), "no conversions");
    EXPECT_STREQ(formatInto(text, sizeof text, "%.1f", std::numeric_limits<double>::infinity()), "inf");
}
} // namespace
} // namespace zivu
