/*
 * Checks the guards that screen JSON and XML text before the framework's parsers read it.
 * jsonNestingDepth measures bracket depth and ignores brackets inside strings of either quote.
 * jsonNumbersWithinRange refuses numbers the JSON parser would overflow on. parseJsonWithinLimits
 * applies both checks and returns a void var for refused or unparseable text.
 * isPlainXmlWithinDepth must accept a properties file the framework writes itself, and must refuse
 * deep nesting, document types, unknown entities and text cut off part way.
 */
#include "HostileFiles.h"

#include "platform/NestingLimits.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

using namespace zivu;
using zivu::test::nested;

// Depth is the most brackets of either kind open at once, with strings skipped. In `["\\", [[]]]`
// the escaped backslash ends no string, so the string closes at its second quote and the depth is
// 3: the outer array plus two inside.
TEST(JsonNesting, DepthTable)
{
    struct Case
    {
        juce::String text;
        int depth;
    };
    // The last row shows why quotes must be matched by kind. The double quote sits inside a
    // single-quoted string, so it opens nothing. If it did, the 100000 brackets behind it would be
    // read as text and the depth would come out as 1 instead of 100001.
    const Case cases[] = {
        { "", 0 },
        { "42", 0 },
        { "{}", 1 },
        { R"({"layout": 3, "tiles": [1, 2]})", 2 },
        { R"({"notes": "[[[[{{{{"})", 1 },
        { R"({"a": "\"[[[["})", 1 },
        { R"(["\\", [[]]])", 3 },
        // The framework's parser takes single-quoted strings too: brackets in them are text,
        // and a double quote in them opens no string.
        { R"(['[[[[', [[]]])", 3 },
        { R"(['"', [[[]]]])", 4 },
        { R"(["'", [[[]]]])", 4 },
        { nested("[", "", "]", 100000), 100000 },
        { "['\"'," + nested("[", "", "]", 100000) + "]", 100001 },
    };
    // Only the first 40 characters go into the message, since some texts run to 100000 levels.
    for (const auto& c : cases)
        EXPECT_EQ(jsonNestingDepth(c.text), c.depth) << c.text.substring(0, 40);
}

// Every deep text must come back void without being parsed. The inputs cover bare arrays, arrays
// inside an object, objects nested by key, and deep brackets placed after quotes of either kind,
// so a scan that misjudged where a string starts would let one through.
TEST(JsonNesting, TextNestedTooDeepIsRefusedBeforeTheParserSeesIt)
{
    // Each would take one stack frame of the framework's parser per level.
    for (const auto& deep : { nested("[", "", "]", 100000),
                              "{\"layout\":3,\"tiles\":" + nested("[", "", "]", 100000) + "}",
                              nested("{\"a\":", "1", "}", 100000),
                              "['\"'," + nested("[", "", "]", 100000) + "]",
                              "[\"'\"," + nested("['", "'", "]", 100000) + "]" })
        EXPECT_TRUE(parseJsonWithinLimits(deep).isVoid()) << deep.substring(0, 40);

    // The limit is inclusive: exactly maxNestingDepth levels parse into an array, and one level
    // more gives void.
    const auto deepest = nested("[", "7", "]", maxNestingDepth);
    EXPECT_TRUE(parseJsonWithinLimits(deepest).isArray());
    EXPECT_TRUE(parseJsonWithinLimits(nested("[", "7", "]", maxNestingDepth + 1)).isVoid());
    EXPECT_TRUE(parseJsonWithinLimits(R"({"layout": 3})").isObject());
    // Text that is merely cut short also gives void, the same result as a refusal.
    EXPECT_TRUE(parseJsonWithinLimits("{\"layout\": ").isVoid());
}

// Each text here must fail the number check on its own and also give void from the full parse. The
// range is the same on both sides: 9223372036854775807 is accepted, but 9223372036854775808 is
// refused, and so is its negative. The exponent 99999999999 has too many digits for 32 bits. The
// integer part of 12345678901234567890.5 is too long even with a fraction behind it.
TEST(JsonNumbers, NumbersTheParserCannotHoldAreRefusedBeforeItSeesThem)
{
    // The framework's parser gathers an integer's digits in 64 bits (an exponent's in 32),
    // so these would overflow inside it.
    const char* const outside[] = {
        R"({"build": 12345678901234567890})",
        R"({"build": 9223372036854775808})",
        R"({"build": -9223372036854775808})",
        R"({"build": - 99999999999999999999})",
        R"({"tiles": [1, 2, 99999999999999999999999999]})",
        R"([12345678901234567890.5])",
        R"([1e99999999999])",
        R"([1.5E-12345678901])",
        R"([1e+9999999999])",
        // A minus sign that no digit follows: the parser would take the next character
        // itself as the first digit.
        R"([-x99999999999999999])",
        R"([-])",
    };
    for (const char* text : outside)
    {
        SCOPED_TRACE(text);
        EXPECT_FALSE(jsonNumbersWithinRange(text));
        EXPECT_TRUE(parseJsonWithinLimits(text).isVoid());
    }

    // Numbers the parser holds, and digits that are no numbers of its.
    const struct
    {
        const char* text;
        juce::var value;
    } inside[] = {
        { R"([9223372036854775807])", (juce::int64) 9223372036854775807LL },
        { R"([-9223372036854775807])", (juce::int64) -9223372036854775807LL },
        { R"([00000000000000000000000000042])", 42 },
        { R"([0.12345678901234567890123456789])", 0.12345678901234567890123456789 },
        { R"([1e308])", 1e308 },
        { R"([2.5E-999999999])", 0.0 },
        { R"([- 7])", -7 },
        { R"(["12345678901234567890"])", "12345678901234567890" },
        { R"(['-x 99999999999999999999'])", "-x 99999999999999999999" },
        { R"(["a\"99999999999999999999"])", "a\"99999999999999999999" },
    };
    // Accepted texts also check the parsed value. Leading zeros do not count toward an integer's
    // length, so 29 digits still give 42. A long fraction is allowed. The exponent -999999999 fits
    // in 32 bits and gives 0.0. A space after the minus still makes -7. Digits inside strings of
    // either quote, even after an escaped quote, are text and are not checked.
    for (const auto& c : inside)
    {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(jsonNumbersWithinRange(c.text));
        const auto parsed = parseJsonWithinLimits(c.text);
        ASSERT_TRUE(parsed.isArray());
        EXPECT_EQ(parsed[0], c.value);
    }
}

namespace
{
// The text of a properties file as the framework writes it.
juce::String writtenByTheFramework(const std::function<void(juce::PropertiesFile&)>& fill)
{
    juce::TemporaryFile temporary(".xml");
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    {
        // The PropertiesFile lives only inside this block, and saveIfNeeded writes it out before
        // the text is read back below.
        juce::PropertiesFile file(temporary.getFile(), options);
        fill(file);
        file.saveIfNeeded();
    }
    return temporary.getFile().loadFileAsString();
}
} // namespace

// The framework's own output must pass the plain-XML check, or the check would refuse files the
// framework saved. The values carry every character from 1 to 127, the markup characters it must
// escape, JSON text and a nested element with attributes and a child.
TEST(XmlNesting, WhatTheFrameworkWritesIsPlain)
{
    juce::String everyCharacter;
    // Character 0 is left out because the check, like the framework's reader, stops at a zero
    // byte.
    for (juce::juce_wchar c = 1; c < 128; ++c)
        everyCharacter += juce::String::charToString(c);
    everyCharacter += juce::String::fromUTF8("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5");

    const auto text = writtenByTheFramework([&](juce::PropertiesFile& file) {
        file.setValue("pinned", true);
        file.setValue("filmDir", "/home/me/films <new> & 'old' \"best\"");
        file.setValue("everything", everyCharacter);
        file.setValue("updateJson", "{\"ok\": true, \"notes\": \"a\\nb <c>\"}");
        juce::XmlElement setup("DEVICESETUP");
        setup.setAttribute("deviceType", "ALSA");
        setup.setAttribute("audioOutputDeviceName", "default & more");
        setup.createNewChildElement("MIDIINPUT")->setAttribute("name", "x<y");
        file.setValue("audioSetup", &setup);
        file.setValue("filterState", "13.ZIVU.VNAEFTMCdAC...");
    });
    // This first makes sure the nested element was written at all before the check is judged.
    ASSERT_TRUE(text.contains("DEVICESETUP")) << text;
    EXPECT_TRUE(isPlainXmlWithinDepth(text)) << text;
}

// Only the first element is read, so unbalanced tags after it pass. Depth counts open elements
// along one path, so 5000 sibling pairs inside `<p>` stay at depth 2. Any document type is
// refused, as is an unknown entity, a numeric reference with too many digits, or text that ends
// inside a tag, quote, entity or element.
TEST(XmlNesting, PlainAndRefusedTable)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool plain;
    };
    const Case cases[] = {
        { "one element", "<a/>", true },
        { "declaration, comment, processing instruction",
          juce::String::fromUTF8("\xef\xbb\xbf") + "<?xml version=\"1.0\"?>\n<!-- c --><?pi x?>\n<a x='1' y=\"&lt;b&gt;\">t&amp;&#10;&#x41;<![CDATA[<z>]]><!-- <q> --></a>", true },
        { "text after the element is not read", "<a></a><b><b><b>", true },
        { "nested to the limit", nested("<a>", "", "</a>", maxNestingDepth), true },
        { "one level too deep", nested("<a>", "", "</a>", maxNestingDepth + 1), false },
        { "100,000 levels", nested("<a>", "", "</a>", 100000), false },
        { "100,000 levels in a value", "<PROPERTIES>" + nested("<VALUE name=\"x\">", "", "</VALUE>", 100000) + "</PROPERTIES>", false },
        { "siblings are not depth", "<p>" + juce::String::repeatedString("<v n=\"1\"/><w></w>", 5000) + "</p>", true },
        { "a document type", "<!DOCTYPE a [<!ENTITY e \"&e;\">]><a>&e;</a>", false },
        { "a document type naming a file", "<!DOCTYPE a SYSTEM \"/dev/zero\"><a>&e;</a>", false },
        { "an unknown entity", "<a>&e;</a>", false },
        { "a number too long", "<a>&#x123456789;</a>", false },
        { "an entity without its end", "<a>&amp</a>", false },
        { "an element never closed", "<a><b></b>", false },
        { "a tag never ended", "<a x=\"1\"", false },
        { "a quote never closed", "<a x=\"1></a>", false },
        // The framework's reader would take the quote as an error and go on into the tags
        // behind it; a stray quote is refused, not read as the start of a long string.
        { "a stray quote before tags", "<r><a \">" + nested("<b>", "", "</b>", 1000) + "</a></r>", false },
        { "a tag inside a quoted value", "<a x=\"<b>\"/>", false },
        { "space before the tag name", "< a/>", false },
        { "no element", "just text", false },
        { "nothing", "", false },
        { "binary", juce::String("PROP") + "\x01", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPlainXmlWithinDepth(c.text), c.plain) << c.what;

    // The framework's reader stops at a zero byte, and so does the check.
    const char withZero[] = "<a></a>\0<b>";
    // `sizeof withZero - 1` leaves out the array's own terminator, so the given length runs past
    // the embedded zero. The check still stops at the zero and never sees `<b>`. In cutByZero the
    // zero falls inside `<a>`, which is then never closed, so the text is refused.
    EXPECT_TRUE(isPlainXmlWithinDepth(withZero, sizeof withZero - 1));
    const char cutByZero[] = "<a>\0</a>";
    EXPECT_FALSE(isPlainXmlWithinDepth(cutByZero, sizeof cutByZero - 1));
}
