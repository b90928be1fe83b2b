/*
 * Tests how user presets are saved, read back, named and listed. A look is written as a JSON file
 * and read back or parsed from text, with defaults and limits applied. Typed names are mapped to
 * file names in a folder, and the folder's presets are listed in a set order. The editor's save
 * path is list, pick a slot with userPresetSlotFor, then write with the name stored; saveInto
 * repeats it so that name collisions, case and length can be checked. Each test works in its own
 * TempFolder. The last test runs listing and reading under a time limit against files built to
 * block, nest deeply or run too large.
 */
#include "HostileFiles.h"
#include "TestAudioFiles.h"

#include "editor/presets/UserPresets.h"
#include "visual/TileGrid.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zivu;
using namespace zivu::test;

namespace
{
// Sets every field away from the defaults that the reading table expects (grid 0, palette 0, glow
// 0.8, stars 0.6, speed, sens and lineW 1.0), so a round trip that drops or swaps a field fails.
PresetLook unusualLook()
{
    PresetLook look;
    look.grid = 12; // "3 x 2"
    look.palette = 13;
    look.tiles = { 4, 109, 30, 104, 107, 108 };
    look.glow = 1.37f;
    look.speed = 0.2f;
    look.sensitivity = 1.8f;
    look.lineWeight = 2.3f;
    look.starfield = 0.05f;
    return look;
}
} // namespace

TEST(UserPresetFile, WritesTheKeysInOrderWithCrLfAndNoByteOrderMark)
{
    TempFolder temp;
    // The file for a plain name is the name plus ".json" inside the given folder.
    const auto file = userPresetFileFor(temp.folder, "my look");
    EXPECT_EQ(file, temp.file("my look.json"));
    ASSERT_TRUE(writeUserPresetFile(file, unusualLook()));

    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    const std::string text(static_cast<const char*>(bytes.getData()), bytes.getSize());
    ASSERT_FALSE(text.empty());
    // The first byte must be the opening brace, so no UTF-8 byte-order mark may be written.
    EXPECT_EQ(text[0], '{') << "a byte-order mark or other bytes come first";
    EXPECT_NE(text.find("\r\n"), std::string::npos) << "not multi-line";
    // Every LF must come right after a CR; the i > 0 check keeps a LF at byte 0 from reading
    // before the text.
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\n')
        {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "a line break without CR at byte " << i;
        }
    }

    // Each key must be found after the previous one; starting at 0 works because byte 0 holds '{',
    // so no key can be found there.
    size_t last = 0;
    // The short keys "sens", "lineW" and "stars" are the ones the reader maps to sensitivity,
    // lineWeight and starfield, as the reading table below shows for "stars".
    for (const char* key : { "\"layout\"", "\"palette\"", "\"tiles\"", "\"glow\"", "\"speed\"", "\"sens\"",
                             "\"lineW\"", "\"stars\"" })
    {
        const auto at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key << " out of order";
        last = at;
    }
    // No stray temporary file is left beside it.
    EXPECT_EQ(temp.folder.getNumberOfChildFiles(juce::File::findFiles), 1);
}

TEST(UserPresetFile, ReadsBackWhatItWrote)
{
    TempFolder temp;
    const auto file = temp.file("x.json");
    const auto look = unusualLook();
    ASSERT_TRUE(writeUserPresetFile(file, look));
    const auto back = readUserPresetFile(file);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->grid, look.grid);
    EXPECT_EQ(back->palette, look.palette);
    EXPECT_EQ(back->tiles, look.tiles);
    // Floats go through text, so they are compared within a tolerance rather than exactly.
    EXPECT_NEAR(back->glow, look.glow, 1e-6);
    EXPECT_NEAR(back->speed, look.speed, 1e-6);
    EXPECT_NEAR(back->sensitivity, look.sensitivity, 1e-6);
    EXPECT_NEAR(back->lineWeight, look.lineWeight, 1e-6);
    EXPECT_NEAR(back->starfield, look.starfield, 1e-6);
}

// The table traces the parsing limits. Layout 25 and 1e300 both read as 19, and -3 reads as 0.
// Palette 40 is kept as written. Tiles are padded with 1 or cut to the grid's count: four for
// grids 9 and 19, one for grid 0. Glow 5 is kept, while stars 1e300 reads as 0.6.
TEST(UserPresetFile, ReadingTable)
{
    const struct
    {
        const char* text;
        int grid, palette;
        std::vector<int> tiles;
        float glow, starfield;
    } cases[] = {
        // Missing keys read as 0, 0, no tiles (padded with 1 to "single"), 0.8 and 0.6.
        { "{}", 0, 0, { 1 }, 0.8f, 0.6f },
        { R"({"layout": 25})", 19, 0, { 1, 1, 1, 1 }, 0.8f, 0.6f },
        { R"({"layout": -3, "palette": 40})", 0, 40, { 1 }, 0.8f, 0.6f },
        { R"({"layout": 9, "tiles": [3]})", 9, 0, { 3, 1, 1, 1 }, 0.8f, 0.6f },
        { R"({"layout": 9, "tiles": [1,2,3,4,5,6,7,8,9,10]})", 9, 0, { 1, 2, 3, 4 }, 0.8f, 0.6f },
        // JSON's integer conversion: fractions cut, numeric text parsed.
        { R"({"layout": "9", "tiles": [2.9, "104"], "glow": 5})", 9, 0, { 2, 104, 1, 1 }, 5.0f, 0.6f },
        { R"({"layout": 1e300, "stars": 1e300})", 19, 0, { 1, 1, 1, 1 }, 0.8f, 0.6f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto look = parseUserPresetText(c.text);
        ASSERT_TRUE(look.has_value());
        EXPECT_EQ(look->grid, c.grid);
        EXPECT_EQ(look->palette, c.palette);
        EXPECT_EQ(look->tiles, c.tiles);
        EXPECT_FLOAT_EQ(look->glow, c.glow);
        EXPECT_FLOAT_EQ(look->starfield, c.starfield);
        // No case sets speed, sens or lineW, so all three must read their default of 1.0.
        EXPECT_FLOAT_EQ(look->speed, 1.0f);
        EXPECT_FLOAT_EQ(look->sensitivity, 1.0f);
        EXPECT_FLOAT_EQ(look->lineWeight, 1.0f);
    }
}

TEST(UserPresetFile, WhatIsNotAJsonObjectIsRefused)
{
    // Empty text, non-JSON, arrays, bare numbers, bare strings and cut-off objects must all give
    // no look.
    for (const char* text : { "", "not json", "[1, 2]", "42", "\"text\"", "{\"layout\": " })
        EXPECT_FALSE(parseUserPresetText(text).has_value()) << text;

    TempFolder temp;
    EXPECT_FALSE(readUserPresetFile(temp.file("missing.json")).has_value());
    // A byte-order mark, as some editors write, is no reason to refuse a preset.
    const auto marked = temp.file("marked.json");
    // The three bytes before the brace are the UTF-8 byte-order mark; sizeof minus 1 leaves out
    // the string's closing NUL.
    const char markedBytes[] = "\xef\xbb\xbf{\"layout\": 9}";
    ASSERT_TRUE(marked.replaceWithData(markedBytes, sizeof markedBytes - 1));
    ASSERT_TRUE(readUserPresetFile(marked).has_value());
    EXPECT_EQ(readUserPresetFile(marked)->grid, 9);
    const auto binary = temp.file("binary.json");
    // A NUL byte comes before the brace here, and the file must be refused rather than read from
    // the brace.
    const char bytes[] = { '\0', '\x01', '\xff', '{' };
    ASSERT_TRUE(binary.replaceWithData(bytes, sizeof bytes));
    EXPECT_FALSE(readUserPresetFile(binary).has_value());
}

TEST(UserPresetFile, NamesThatNoFileNameCanHoldAreRefused)
{
    TempFolder temp;
    // Names made only of characters that a file name cannot hold map to an empty juce::File, and
    // writing to that file must fail.
    for (const char* name : { "??", "//", "\"#@,;:<>*^|?\\/" })
        EXPECT_EQ(userPresetFileFor(temp.folder, name), juce::File()) << name;
    EXPECT_FALSE(writeUserPresetFile(juce::File(), PresetLook()));
    // Characters that cannot be used, the slash and the comma among them, are dropped rather than
    // replaced.
    EXPECT_EQ(userPresetFileFor(temp.folder, "a/b"), temp.file("ab.json"));
    EXPECT_EQ(userPresetFileFor(temp.folder, "x,y"), temp.file("xy.json"));
}

TEST(UserPresetFile, WritingWhereNoFileCanBeMadeFails)
{
    TempFolder temp;
    // A plain file stands where the folder should be (permissions do not stop root).
    ASSERT_TRUE(temp.file("plain").replaceWithText("not a folder"));
    // The parent path is a regular file, so no child can be created and the write must return
    // false.
    EXPECT_FALSE(writeUserPresetFile(temp.file("plain").getChildFile("p.json"), PresetLook()));
}

TEST(UserPresetList, ListsTheFilesThemselvesSortedWithoutRegardToCase)
{
    TempFolder temp;
    // Only regular files ending in ".json" should be listed: notes.txt and the directory
    // folder.json are left out.
    for (const char* name : { "beta.json", "Alpha.json", ".json", "x.y.json", "x,y.json", "notes.txt" })
        ASSERT_TRUE(temp.file(name).replaceWithText("{}"));
    ASSERT_TRUE(temp.file("folder.json").createDirectory());

    const auto listed = listUserPresetFiles(temp.folder);
    std::vector<std::string> names;
    for (const auto& entry : listed)
    {
        names.push_back(entry.name.toStdString());
        EXPECT_TRUE(entry.file.existsAsFile()) << entry.name;
        EXPECT_EQ(entry.file.getParentDirectory(), temp.folder);
    }
    // Sorting ignores case, so "Alpha" comes before "beta". "x,y" comes before "x.y" because ','
    // sorts before '.', which puts "x,y" at index 3.
    EXPECT_EQ(names, (std::vector<std::string> { ".json", "Alpha", "beta", "x,y", "x.y" }));
    // "x,y" is found through its own file, not through a name rebuilt from it.
    EXPECT_EQ(listed[3].file, temp.file("x,y.json"));
    // A folder that does not exist gives an empty list, not a failure.
    EXPECT_TRUE(listUserPresetFiles(temp.file("missing")).empty());
}

TEST(UserPresetList, NumbersGoByTheirValueAndEqualNamesByTheirFiles)
{
    TempFolder temp;
    // The expected order compares numbers by value ("preset 2" before "preset 10") and ignores
    // case ("Preset 1" before "preset 1b").
    for (const char* name : { "preset 10.json", "preset 2.json", "Preset 1.json", "preset 1b.json", "mix 9.json" })
        ASSERT_TRUE(temp.file(name).replaceWithText("{}"));
    // Two files that store the same name, and one whose file name gives it.
    ASSERT_TRUE(writeUserPresetFile(temp.file("same z.json"), PresetLook(), "same"));
    ASSERT_TRUE(writeUserPresetFile(temp.file("same a.json"), PresetLook(), "same"));
    ASSERT_TRUE(writeUserPresetFile(temp.file("same.json"), PresetLook(), "same"));

    std::vector<std::string> listed;
    for (const auto& entry : listUserPresetFiles(temp.folder))
        listed.push_back((entry.name + " | " + entry.file.getFileName()).toStdString());
    // Entries with equal names are ordered by file name: "same a.json", "same z.json", then
    // "same.json", because a space sorts before '.'.
    EXPECT_EQ(listed, (std::vector<std::string> { "mix 9 | mix 9.json", "Preset 1 | Preset 1.json",
                                                  "preset 1b | preset 1b.json", "preset 2 | preset 2.json",
                                                  "preset 10 | preset 10.json", "same | same a.json",
                                                  "same | same z.json", "same | same.json" }));
}

namespace
{
// A look told apart from others by its grid and palette.
PresetLook lookOf(int grid, int palette)
{
    PresetLook look;
    look.grid = grid;
    look.palette = palette;
    // The tile count comes from the grid's entry in tileGrids, so grid must be a valid index
    // there.
    look.tiles.assign((size_t) tileGrids[(size_t) grid].count, 1);
    return look;
}

// Saves as the editor does: into the slot that the listed presets leave for the name.
UserPresetSlot saveInto(const juce::File& folder, const juce::String& name, const PresetLook& look)
{
    // The slot depends on the current listing, so it must be taken right before each write for
    // collisions to be seen.
    const auto slot = userPresetSlotFor(folder, name, listUserPresetFiles(folder));
    EXPECT_TRUE(writeUserPresetFile(slot.file, look, name)) << name;
    return slot;
}

// The palette of the listed preset of that name, or -1.
int listedPalette(const juce::File& folder, const juce::String& name)
{
    // The name match is exact and case-sensitive, and the first listed entry with that name wins.
    for (const auto& entry : listUserPresetFiles(folder))
        if (entry.name == name)
            if (const auto look = readUserPresetFile(entry.file))
                return look->palette;
    return -1;
}
} // namespace

TEST(UserPresetNames, NamesThatShareAFileNameEachKeepAFileOfTheirOwn)
{
    struct Case
    {
        const char* first;
        const char* second;
    };
    // Each pair strips to the same file name, and each pair is run in both orders where the order
    // matters.
    const Case cases[] = {
        { "ab", "a/b" }, { "a/b", "ab" }, { "Mix loud", "Mix: loud" }, { "Mix: loud", "Mix loud" },
        { "x?y", "x*y" }, { "ab", "a\\b" }, { "best, take", "best take" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        TempFolder temp;
        const auto first = saveInto(temp.folder, c.first, lookOf(9, 3));
        const auto second = saveInto(temp.folder, c.second, lookOf(14, 7));
        // Neither save is a replacement, since the second name has not been saved before.
        EXPECT_FALSE(first.replaces);
        EXPECT_FALSE(second.replaces);
        EXPECT_NE(first.file, second.file);

        std::vector<std::string> names;
        for (const auto& entry : listUserPresetFiles(temp.folder))
            names.push_back(entry.name.toStdString());
        std::vector<std::string> expected { c.first, c.second };
        // The expected names are sorted ignoring case, to match the listing order.
        std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
            return juce::String(a).compareIgnoreCase(b) < 0;
        });
        EXPECT_EQ(names, expected);
        EXPECT_EQ(listedPalette(temp.folder, c.first), 3);
        EXPECT_EQ(listedPalette(temp.folder, c.second), 7);

        // Saving under a name of one's own again replaces that preset, and only that one.
        const auto again = saveInto(temp.folder, c.first, lookOf(0, 11));
        // The slot is found through the stored name, so the first name gets its own file back and
        // not the other name's file.
        EXPECT_TRUE(again.replaces);
        EXPECT_EQ(again.file, first.file);
        EXPECT_EQ(listedPalette(temp.folder, c.first), 11);
        EXPECT_EQ(listedPalette(temp.folder, c.second), 7);
        // Two files remain, so replacing leaves no extra file behind.
        EXPECT_EQ(temp.folder.getNumberOfChildFiles(juce::File::findFiles), 2);
    }
}

TEST(UserPresetNames, NamesThatDifferOnlyInCaseAreTwoPresets)
{
    // File names tell case apart: "ambient" is a preset of its own beside "Ambient", and
    // saving one leaves the other's look alone.
    struct Case
    {
        const char* first;
        const char* second;
    };
    // The third pair is given as UTF-8 bytes, which is why each name goes through fromUTF8 first.
    const Case cases[] = { { "Ambient", "ambient" }, { "ambient", "AMBIENT" }, { "\xc3\x89t\xc3\xa9", "\xc3\xa9t\xc3\xa9" } };
    for (const auto& c : cases)
    {
        const auto first = juce::String::fromUTF8(c.first), second = juce::String::fromUTF8(c.second);
        SCOPED_TRACE((first + " then " + second).toStdString());
        TempFolder temp;
        const auto firstSlot = saveInto(temp.folder, first, lookOf(9, 3));
        const auto secondSlot = saveInto(temp.folder, second, lookOf(14, 7));
        EXPECT_FALSE(secondSlot.replaces);
        // The second name gets its own plain file, not a numbered one, because the two file names
        // differ in case.
        EXPECT_EQ(secondSlot.file, temp.file(second + ".json"));
        EXPECT_NE(secondSlot.file, firstSlot.file);
        EXPECT_EQ(temp.folder.getNumberOfChildFiles(juce::File::findFiles), 2);
        EXPECT_EQ(listedPalette(temp.folder, first), 3);
        EXPECT_EQ(listedPalette(temp.folder, second), 7);

        // Saving the second again replaces the second only.
        const auto again = saveInto(temp.folder, second, lookOf(0, 11));
        EXPECT_TRUE(again.replaces);
        EXPECT_EQ(again.file, secondSlot.file);
        EXPECT_EQ(listedPalette(temp.folder, first), 3);
        EXPECT_EQ(listedPalette(temp.folder, second), 11);
    }
}

TEST(UserPresetNames, FilesOfOrdinaryNamesStayAsTheyWere)
{
    TempFolder temp;
    const auto slot = saveInto(temp.folder, "my look", lookOf(9, 3));
    // An ordinary name gets its plain file name, with nothing added.
    EXPECT_EQ(slot.file, temp.file("my look.json"));
    // No name is stored where the file's name gives it back: the file is what it always was.
    EXPECT_FALSE(slot.file.loadFileAsString().contains("\"name\""));

    // A file written before names were stored is listed under its file name.
    ASSERT_TRUE(temp.file("old one.json").replaceWithText("{\"layout\": 9, \"palette\": 4}"));
    const auto listed = listUserPresetFiles(temp.folder);
    ASSERT_EQ(listed.size(), 2u);
    // "my look" sorts before "old one", so the old file is at index 1.
    EXPECT_EQ(listed[1].name, "old one");

    // A stored name keeps a character beyond 16 bits, which JSON writes as two halves.
    const auto emoji = juce::String::fromUTF8("a/🎛 b");
    const auto stored = saveInto(temp.folder, emoji, lookOf(9, 5));
    // The slash is dropped from the file name while the emoji is kept in it.
    EXPECT_EQ(stored.file, temp.file(juce::String::fromUTF8("a🎛 b.json")));
    EXPECT_EQ(listedPalette(temp.folder, emoji), 5);
    // The file is deleted so that it does not affect the numbering check below.
    ASSERT_TRUE(stored.file.deleteFile());

    // A name that needs numbering stores itself, after the eight keys.
    ASSERT_TRUE(temp.file("ab.json").replaceWithText("{}"));
    const auto numbered = saveInto(temp.folder, "a/b", lookOf(9, 3));
    // "ab.json" is already taken, so "a/b" is numbered as "ab (2)".
    EXPECT_EQ(numbered.file, temp.file("ab (2).json"));
    const auto text = numbered.file.loadFileAsString();
    // The stored name must come after the last of the eight keys, "stars".
    EXPECT_GT(text.indexOf("\"name\": \"a/b\""), text.indexOf("\"stars\"")) << text;
}

TEST(UserPresetNames, LongNamesKeep128CharactersAndFitAFileName)
{
    const auto repeated = [](const char* text, int times) {
        return juce::String::repeatedString(juce::String::fromUTF8(text), times);
    };
    const struct
    {
        const char* what;
        juce::String typed;
    } cases[] = {
        { "300 letters", repeated("a", 300) },
        { "300 of two bytes", repeated("é", 300) },
        { "200 of three bytes", repeated("日", 200) },
        { "100 of four bytes", repeated("🎛", 100) },
        { "one byte, then three", "x" + repeated("日", 150) },
        { "two bytes, then one", repeated("é", 120) + repeated("b", 50) },
        { "a short one", "my look" },
    };
    // 127 letters, a space and "b" are cut to 128 characters, which ends in the space; the result
    // holds only the 127 letters, so a trailing space is not kept.
    EXPECT_EQ(userPresetNameFor(juce::String::repeatedString("a", 127) + " b"), juce::String::repeatedString("a", 127));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        const auto name = userPresetNameFor(c.typed);
        // Every case here has no space at the 128-character cut, so the name is exactly the first
        // 128 characters.
        EXPECT_EQ(name, c.typed.substring(0, 128));

        // The file holds as much of the name as fits, whole characters only: 255 bytes
        // hold it with the number that another name of the same file would get (" (9999)")
        // and its temporary file ("." and "_temp" with eight hex digits).
        const auto file = userPresetFileFor(temp.folder, name);
        const auto stem = file.getFileNameWithoutExtension();
        // 7 bytes for " (9999)", plus 14 for "." and "_temp" with eight hex digits. For 300 "é",
        // the 128-character name needs 256 bytes, but 2k + 5 + 21 ≤ 255 allows only k = 114
        // characters, or 228 bytes.
        const size_t extra = 7 + 14;
        EXPECT_TRUE(name.startsWith(stem));
        EXPECT_LE(file.getFileName().getNumBytesAsUTF8() + extra, 255u);
        if (stem != name)
        {
            // One more whole character would go over 255 bytes, so the stem is as long as it can
            // be.
            const auto next = juce::String::charToString(name[stem.length()]);
            EXPECT_GT(file.getFileName().getNumBytesAsUTF8() + next.getNumBytesAsUTF8() + extra, 255u);
        }

        const auto first = saveInto(temp.folder, name, lookOf(9, 3));
        EXPECT_EQ(first.file, file);
        EXPECT_TRUE(first.file.existsAsFile());
        ASSERT_EQ(listUserPresetFiles(temp.folder).size(), 1u);
        EXPECT_EQ(listUserPresetFiles(temp.folder)[0].name, name);

        // Another name whose file would be the same is numbered, and fits too.
        if (stem != name)
        {
            // Changing only the last character, which lies beyond the cut, gives a name with the
            // same stem, so its file must be numbered.
            const auto other = name.dropLastCharacters(1) + "z";
            const auto second = saveInto(temp.folder, other, lookOf(14, 7));
            EXPECT_TRUE(second.file.existsAsFile());
            EXPECT_NE(second.file, first.file);
            EXPECT_EQ(listedPalette(temp.folder, name), 3);
            EXPECT_EQ(listedPalette(temp.folder, other), 7);
        }
    }
}

TEST(UserPresetFile, FilesThatCouldHangOrCrashTheReaderAreRefused)
{
    TempFolder temp;
    // The FIFO can block an open or read, and the zero link is another hostile entry. The deep
    // file nests 100000 brackets, and the big file pads past maxUserPresetFileBytes with spaces.
    ASSERT_TRUE(makeFifo(temp.file("fifo.json")));
    ASSERT_TRUE(makeZeroLink(temp.file("zero.json")));
    ASSERT_TRUE(temp.file("deep.json").replaceWithText("{\"layout\":3,\"tiles\":" + nested("[", "", "]", 100000) + "}"));
    ASSERT_TRUE(temp.file("big.json").replaceWithText(
        "{\"layout\": 3" + juce::String::repeatedString(" ", (int) maxUserPresetFileBytes) + "}"));
    ASSERT_TRUE(temp.file("good.json").replaceWithText("{\"layout\": 3, \"palette\": 2}"));

    const auto folder = temp.folder;
    // The result lives in a shared_ptr that the lambda copies, so its storage stays alive as long
    // as the lambda does.
    auto listed = std::make_shared<std::vector<UserPresetEntry>>();
    // The second lambda releases the FIFO so that a blocked call can return once the time limit is
    // reached.
    ASSERT_TRUE(finishesWithin(hangLimit, [=] { *listed = listUserPresetFiles(folder); },
                               [=] { releaseFifo(folder.getChildFile("fifo.json")); }))
        << "listing hung";
    // All five ".json" files are listed, hostile ones included; only reading them has to refuse
    // them.
    ASSERT_EQ(listed->size(), 5u);
    for (const auto& entry : *listed)
    {
        SCOPED_TRACE(entry.name);
        auto look = std::make_shared<std::optional<PresetLook>>();
        const auto file = entry.file;
        ASSERT_TRUE(finishesWithin(hangLimit, [=] { *look = readUserPresetFile(file); },
                                   [=] { releaseFifo(file); }))
            << "reading hung";
        // Only the entry named "good" may give a look.
        EXPECT_EQ(look->has_value(), entry.name == "good");
    }
    // The parser refuses deep nesting on its own, not only through the file reader.
    EXPECT_FALSE(parseUserPresetText("{\"layout\":3,\"tiles\":" + nested("[", "", "]", 100000) + "}").has_value());
}
