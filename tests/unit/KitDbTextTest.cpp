/*
 * Tests the text helpers that meters print with. formatDb shows dashes for -99 dB and below or for
 * NaN, and otherwise fills in the pattern. formatInto writes a printf-style text into a fixed
 * buffer and cuts it at the end. roundedForText rounds a value to a number of decimals before
 * printing. Rounding first must give the same text as printing the value itself, except that a
 * text of only zeros loses its minus; two tests check this against std::snprintf, one by a table
 * and one by a sweep around every half step.
 */
#include "visual/kit/DbText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iomanip>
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
    // -98.96 is above -99, so it shows even though it prints as -99.0; the decision is made on the
    // value, not the text.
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
    // Strictly above -99, so -99 itself has no value, and NaN has none either.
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
    // Filling the whole block with '#' lets any byte written past text show up in guard.
    std::memset(&block, '#', sizeof block);

    // Eight bytes hold seven characters and the terminator, so -6.02 dBTP is cut to -6.02 d.
    EXPECT_STREQ(formatDbInto(block.text, sizeof block.text, "%.2f dBTP", -6.0206, "--.--"), "-6.02 d");
    EXPECT_EQ(std::string(block.guard, sizeof block.guard), std::string(sizeof block.guard, '#'));

    EXPECT_STREQ(formatInto(block.text, sizeof block.text, "%s", "a label far too long"), "a label");
    EXPECT_EQ(std::string(block.guard, sizeof block.guard), std::string(sizeof block.guard, '#'));

    // A zero-sized buffer is left alone.
    EXPECT_EQ(formatInto(block.guard, 0, "%d", 7), block.guard);
    // With size 0 the call returns the buffer's own pointer, and not even a terminator lands in
    // it.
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
    // Four lowest values make 4 × 20 characters plus three separators of 3, 89 in all, cut to 63
    // and a terminator.
    formatInto(text, sizeof text, "%lld / %lld / %lld / %lld", lowest, lowest, lowest, lowest);
    EXPECT_EQ(std::strlen(text), 63u);
    // The first 23 characters are one whole value and its separator, so the cut falls only at the
    // end.
    EXPECT_EQ(std::string(text).substr(0, 23), "-9223372036854775808 / ");
}

TEST(KitDbText, ValuesThatRoundToZeroReadAsZeroWithoutAMinus)
{
    struct Case
    {
        const char* pattern;
        int decimals;
        double value;
        const char* expected;
    };
    // Only texts that would read as zero lose their minus, and the width and the space flag then
    // pad as for a plain zero; -0.05000001 is past the half at one decimal and keeps its minus as
    // -0.1.
    const Case cases[] = {
        { "%.1f", 1, -0.04, "0.0" },
        { "%.1f", 1, -0.0, "0.0" },
        { "%.1f", 1, 0.0, "0.0" },
        { "%.1f", 1, 0.04, "0.0" },
        { "%.1f", 1, -0.05000001, "-0.1" }, // the first value that shows a digit keeps its sign
        { "%+.1f", 1, -0.04, "+0.0" },
        { "%+.1f", 1, -0.0, "+0.0" },
        { "%+.1f", 1, 0.04, "+0.0" },
        { "%+.1f", 1, -0.06, "-0.1" },
        { "%.2f", 2, -0.004, "0.00" },
        { "%.2f", 2, -0.006, "-0.01" },
        { "%+.2f", 2, -0.004, "+0.00" },
        { "%.0f", 0, -0.4, "0" },
        { "%.0f", 0, -0.6, "-1" },
        { "%+.0f%%", 0, -0.3, "+0%" },
        { "%6.1f|", 1, -0.02, "   0.0|" }, // padding as for zero
        { "% .1f", 1, -0.02, " 0.0" },
        { "%.3f%%", 3, -0.0004, "0.000%" },
        { "%.1f", 1, -12.34, "-12.3" },
        { "%+.1f", 1, 3.0, "+3.0" },
    };
    char text[64];
    for (const Case& c : cases)
        EXPECT_STREQ(formatInto(text, sizeof text, c.pattern, roundedForText(c.value, c.decimals)), c.expected)
            << c.pattern << " " << c.value;

    // The same through the decibel texts, and in a text of several numbers.
    EXPECT_STREQ(formatDb(text, "%.1f", -0.04, "--.-"), "0.0");
    // -0.01 under %+ rounds to zero at one decimal and reads +0.0 LU, since formatDb rounds at its
    // pattern's own precision.
    EXPECT_STREQ(formatDb(text, "%+.1f LU", -0.01, "--.-"), "+0.0 LU");
    EXPECT_STREQ(formatDb(text, "%.2f dBTP", -0.001, "--"), "0.00 dBTP");
    EXPECT_STREQ(formatInto(text, sizeof text, "MONO %+.1f dB", roundedForText(-0.03, 1)), "MONO +0.0 dB");
    // Each number is rounded apart: -0.0001 at three decimals drops its minus, while -0.0101 keeps
    // it as -0.010.
    EXPECT_STREQ(formatInto(text, sizeof text, "%.3f%% / %.3f%%", roundedForText(-0.0001, 3), roundedForText(-0.0101, 3)),
                 "0.000% / -0.010%");
    // A string and a whole value need no rounding.
    EXPECT_STREQ(formatInto(text, sizeof text, "%s  %.0f LUFS", "SPOTIFY", -14.0), "SPOTIFY  -14 LUFS");
}

TEST(KitDbText, EveryKindOfConversionTakesItsOwnArgument)
{
    char text[96];
    // Every conversion here takes an argument of a different size or kind; one read at the wrong
    // size would shift every argument after it.
    EXPECT_STREQ(formatInto(text, sizeof text, "%d|%5d|%-3d|%u|%x|%lld|%ld|%zu|%c|%s|%.2s|%%|%e|%g", -7, 42, 5, 7u,
                            255u, -9000000000ll, -3l, (size_t) 12, 'Z', "text", "abc", 1.5e-3, 0.25),
                 "-7|   42|5  |7|ff|-9000000000|-3|12|Z|text|ab|%|1.500000e-03|0.25");
    // The stars take the width 7 and the precision 2, then the width 4, from the arguments before
    // each value.
    EXPECT_STREQ(formatInto(text, sizeof text, "%*.*f|%-*d|", 7, 2, roundedForText(-0.001, 2), 4, 3), "   0.00|3   |");
    EXPECT_STREQ(formatInto(text, sizeof text, "%02lld:%02lld", 3ll, 7ll), "03:07");
    EXPECT_STREQ(formatInto(text, sizeof text, "no conversions"), "no conversions");
    // Infinity passes through as the library's inf.
    EXPECT_STREQ(formatInto(text, sizeof text, "%.1f", std::numeric_limits<double>::infinity()), "inf");
}

// The texts that formatting each value as it came gave, the minus of a value that showed as
// zero taken away: rounding first must give every one of them again.
TEST(KitDbText, RoundingFirstGivesTheTextsOfTheValuesThemselves)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Pattern
    {
        const char* text;
        int decimals;
    };
    // Each pattern's decimals are the count roundedForText is given for it, so the rounding and
    // the printing agree.
    const Pattern patterns[] = { { "%.0f", 0 }, { "%.1f", 1 }, { "%.2f", 2 }, { "%.3f", 3 },
                                 { "%+.0f", 0 }, { "%+.1f", 1 }, { "%+.2f", 2 } };
    struct Row
    {
        double value;
        const char* texts[std::size(patterns)];
    };
    // Exact binary ties such as 0.125, 2.5 and -0.5 go to the even digit. Decimals such as 0.05,
    // 0.45 and 1.005 are not exact in binary and fall just above or below their half, and the
    // texts follow that. 4503599627370495.5 is 2^52 − 0.5, where doubles lie 0.5 apart, and 1e20
    // is past 2^64; the rows expect their texts unchanged.
    const Row rows[] = {
        { -0.04, { "0", "0.0", "-0.04", "-0.040", "+0", "+0.0", "-0.04" } },
        { -0.05, { "0", "-0.1", "-0.05", "-0.050", "+0", "-0.1", "-0.05" } },
        { -0.049999, { "0", "0.0", "-0.05", "-0.050", "+0", "+0.0", "-0.05" } },
        { 0.05, { "0", "0.1", "0.05", "0.050", "+0", "+0.1", "+0.05" } },
        { -1e-9, { "0", "0.0", "0.00", "0.000", "+0", "+0.0", "+0.00" } },
        { -0.0, { "0", "0.0", "0.00", "0.000", "+0", "+0.0", "+0.00" } },
        { 0.0, { "0", "0.0", "0.00", "0.000", "+0", "+0.0", "+0.00" } },
        { 1e-9, { "0", "0.0", "0.00", "0.000", "+0", "+0.0", "+0.00" } },
        { -0.45, { "0", "-0.5", "-0.45", "-0.450", "+0", "-0.5", "-0.45" } },
        { -0.5, { "0", "-0.5", "-0.50", "-0.500", "+0", "-0.5", "-0.50" } },
        { 0.5, { "0", "0.5", "0.50", "0.500", "+0", "+0.5", "+0.50" } },
        { -0.55, { "-1", "-0.6", "-0.55", "-0.550", "-1", "-0.6", "-0.55" } },
        { -1.5, { "-2", "-1.5", "-1.50", "-1.500", "-2", "-1.5", "-1.50" } },
        { 2.5, { "2", "2.5", "2.50", "2.500", "+2", "+2.5", "+2.50" } },
        { -2.5, { "-2", "-2.5", "-2.50", "-2.500", "-2", "-2.5", "-2.50" } },
        { -0.95, { "-1", "-0.9", "-0.95", "-0.950", "-1", "-0.9", "-0.95" } },
        { -0.949999, { "-1", "-0.9", "-0.95", "-0.950", "-1", "-0.9", "-0.95" } },
        { -0.004, { "0", "0.0", "0.00", "-0.004", "+0", "+0.0", "+0.00" } },
        { -0.005, { "0", "0.0", "-0.01", "-0.005", "+0", "+0.0", "-0.01" } },
        { -0.0049999, { "0", "0.0", "0.00", "-0.005", "+0", "+0.0", "+0.00" } },
        { 0.005, { "0", "0.0", "0.01", "0.005", "+0", "+0.0", "+0.01" } },
        { -0.015, { "0", "0.0", "-0.01", "-0.015", "+0", "+0.0", "-0.01" } },
        { 0.015, { "0", "0.0", "0.01", "0.015", "+0", "+0.0", "+0.01" } },
        { -0.125, { "0", "-0.1", "-0.12", "-0.125", "+0", "-0.1", "-0.12" } },
        { 0.125, { "0", "0.1", "0.12", "0.125", "+0", "+0.1", "+0.12" } },
        { -0.375, { "0", "-0.4", "-0.38", "-0.375", "+0", "-0.4", "-0.38" } },
        { -0.0004, { "0", "0.0", "0.00", "0.000", "+0", "+0.0", "+0.00" } },
        { -0.0005, { "0", "0.0", "0.00", "-0.001", "+0", "+0.0", "+0.00" } },
        { -0.00049999, { "0", "0.0", "0.00", "0.000", "+0", "+0.0", "+0.00" } },
        { -0.0005000001, { "0", "0.0", "0.00", "-0.001", "+0", "+0.0", "+0.00" } },
        { -0.0015, { "0", "0.0", "0.00", "-0.002", "+0", "+0.0", "+0.00" } },
        { 1.005, { "1", "1.0", "1.00", "1.005", "+1", "+1.0", "+1.00" } },
        { -1.005, { "-1", "-1.0", "-1.00", "-1.005", "-1", "-1.0", "-1.00" } },
        { 9.995, { "10", "10.0", "9.99", "9.995", "+10", "+10.0", "+9.99" } },
        { -9.995, { "-10", "-10.0", "-9.99", "-9.995", "-10", "-10.0", "-9.99" } },
        { -6.02059991327962, { "-6", "-6.0", "-6.02", "-6.021", "-6", "-6.0", "-6.02" } },
        { -23.04, { "-23", "-23.0", "-23.04", "-23.040", "-23", "-23.0", "-23.04" } },
        { -98.96, { "-99", "-99.0", "-98.96", "-98.960", "-99", "-99.0", "-98.96" } },
        { -99.95, { "-100", "-100.0", "-99.95", "-99.950", "-100", "-100.0", "-99.95" } },
        { 12345.678, { "12346", "12345.7", "12345.68", "12345.678", "+12346", "+12345.7", "+12345.68" } },
        { -0.06, { "0", "-0.1", "-0.06", "-0.060", "+0", "-0.1", "-0.06" } },
        { 4503599627370495.5, { "4503599627370496", "4503599627370495.5", "4503599627370495.50", "4503599627370495.500", "+4503599627370496", "+4503599627370495.5", "+4503599627370495.50" } },
        { -4503599627370495.5, { "-4503599627370496", "-4503599627370495.5", "-4503599627370495.50", "-4503599627370495.500", "-4503599627370496", "-4503599627370495.5", "-4503599627370495.50" } },
        { 1e15, { "1000000000000000", "1000000000000000.0", "1000000000000000.00", "1000000000000000.000", "+1000000000000000", "+1000000000000000.0", "+1000000000000000.00" } },
        { -1e15, { "-1000000000000000", "-1000000000000000.0", "-1000000000000000.00", "-1000000000000000.000", "-1000000000000000", "-1000000000000000.0", "-1000000000000000.00" } },
        { 1e20, { "100000000000000000000", "100000000000000000000.0", "100000000000000000000.00", "100000000000000000000.000", "+100000000000000000000", "+100000000000000000000.0", "+100000000000000000000.00" } },
        { -1e20, { "-100000000000000000000", "-100000000000000000000.0", "-100000000000000000000.00", "-100000000000000000000.000", "-100000000000000000000", "-100000000000000000000.0", "-100000000000000000000.00" } },
        { 5e-324, { "0", "0.0", "0.00", "0.000", "+0", "+0.0", "+0.00" } },
        { -5e-324, { "0", "0.0", "0.00", "0.000", "+0", "+0.0", "+0.00" } },
        { inf, { "inf", "inf", "inf", "inf", "+inf", "+inf", "+inf" } },
        { -inf, { "-inf", "-inf", "-inf", "-inf", "-inf", "-inf", "-inf" } },
        { nan, { "nan", "nan", "nan", "nan", "+nan", "+nan", "+nan" } },
        { -nan, { "-nan", "-nan", "-nan", "-nan", "-nan", "-nan", "-nan" } },
    };
    char text[64];
    // The smallest subnormals and -0.0 come out as plain zeros, while -nan keeps its minus because
    // its text is not a zero.
    for (const Row& row : rows)
        for (size_t i = 0; i < std::size(patterns); ++i)
            EXPECT_STREQ(formatInto(text, sizeof text, patterns[i].text, roundedForText(row.value, patterns[i].decimals)),
                         row.texts[i])
                << patterns[i].text << " " << row.value;

    // The decibel texts round at their pattern's precision, after the dashes' test on the value.
    EXPECT_STREQ(formatDb(text, "%.1f", -98.96, "--.-"), "-99.0");
    // The dash test sees -98.96 before rounding, so the line above shows -99.0. -0.005 lies just
    // past the half in binary and gives -0.01, while -0.0049999 rounds to zero and shows the plus
    // sign.
    EXPECT_STREQ(formatDb(text, "%+.2f dBTP", -0.005, "--.--"), "-0.01 dBTP");
    EXPECT_STREQ(formatDb(text, "%+.2f dBTP", -0.0049999, "--.--"), "+0.00 dBTP");
    // -0.5 is an exact tie, so it goes to the even 0, with no minus.
    EXPECT_STREQ(formatDb(text, "%.0f%%", -0.5, "--"), "0%");
    EXPECT_STREQ(formatDb(text, "%.1f", std::numeric_limits<double>::infinity(), "--.-"), "inf");
}

// Near every half of the last shown digit, on both sides and on it: the rounded value's
// text is the value's own text, its minus gone where that text is all zeros.
TEST(KitDbText, RoundedValuesAgreeWithTheTextsOfTheValuesNearEveryHalf)
{
    // For 0 to 3 decimals and k from -3000 to 3000, six values are tried around each k: the half
    // (k + 0.5) × step, its two nearest doubles, points 1e-12 to either side, and k × step itself.
    // That makes 4 × 6001 × 6 = 144024 checks.
    for (int decimals = 0; decimals <= 3; ++decimals)
    {
        char pattern[8], plain[64], rounded[64];
        // %% gives a literal percent, so decimals 2 builds the pattern %.2f.
        std::snprintf(pattern, sizeof pattern, "%%.%df", decimals);
        const double step = std::pow(10.0, -decimals);
        for (int k = -3000; k <= 3000; ++k)
        {
            const double half = (k + 0.5) * step;
            for (const double value : { half, std::nextafter(half, -1e9), std::nextafter(half, 1e9), half - 1e-12,
                                        half + 1e-12, k * step })
            {
                std::snprintf(plain, sizeof plain, pattern, value);
                std::string expected = plain;
                // A text of only minus, zeros and the point, such as -0.00, is the one case where
                // the expected text drops its minus.
                if (expected[0] == '-' && expected.find_first_not_of("-0.") == std::string::npos)
                    expected.erase(0, 1);
                const double r = roundedForText(value, decimals);
                // ASSERT stops at the first mismatch, so a broken rounding reports one value
                // rather than thousands.
                ASSERT_EQ(std::string(formatInto(rounded, sizeof rounded, pattern, r)), expected)
                    << pattern << " " << std::setprecision(17) << value;
                // The rounded value may move at most half a step from the value, with a relative
                // slack of 1e-9, so it stays a rounding of the value and not some other number
                // that prints alike.
                ASSERT_LE(std::fabs(r - value), 0.5 * step * (1.0 + 1e-9)) << value;
            }
        }
    }
}
} // namespace
} // namespace zivu
