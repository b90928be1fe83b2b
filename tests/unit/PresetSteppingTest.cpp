/*
 * Tests preset stepping over one list that holds the built-in rows first and then the user's
 * presets. presetListIndex turns a preset identity (a built-in row, a user file or a bare name)
 * into its place in that list, or -1. stepPresetTarget wraps a place plus a step back into range.
 * stepThroughPresets offers places one at a time to a callback until one is applied and returns
 * that place, or -1. The cases rely on 46 built-in rows, so user presets start at place 46.
 */
#include "editor/presets/BuiltInPresets.h"
#include "editor/presets/PresetStepping.h"

#include <gtest/gtest.h>

#include <set>

using namespace zivu;

namespace
{
// User presets as listed, each in a file of its own: "name" or "name|file name".
std::vector<UserPresetEntry> userPresets(std::initializer_list<const char*> presets)
{
    std::vector<UserPresetEntry> listed;
    for (const char* preset : presets)
    {
        const auto text = juce::String::fromUTF8(preset);
        const auto name = text.upToFirstOccurrenceOf("|", false, false);
        // Without "|" the file is the name plus ".json", so "Alpha" lives in Alpha.json; with it,
        // the text after the bar is the file, so "same|same (2).json" keeps the name "same" in the
        // file "same (2).json".
        const auto file = text.contains("|") ? text.fromFirstOccurrenceOf("|", false, false) : name + ".json";
        // Every entry sits in the folder that file() below uses, so a file identity built there
        // matches its entry.
        listed.push_back({ name, juce::File("/presets").getChildFile(file) });
    }
    return listed;
}

PresetIdentity row(const char* name)
{
    // Finds a row by its name in the built-in table and returns its place as a built-in identity;
    // an unknown name fails the test and returns an empty identity, which presetListIndex maps to
    // -1.
    for (int i = 0; i < builtInPresetCount; ++i)
        if (juce::String(builtInPresets[(size_t) i].name) == name)
            return PresetIdentity::builtIn(i);
    ADD_FAILURE() << "no built-in row " << name;
    return {};
}

PresetIdentity file(const char* fileName)
{
    // Built in the same folder userPresets lists from, so the identity matches the entry of that
    // file name.
    return PresetIdentity::userFile(juce::File("/presets").getChildFile(fileName));
}
} // namespace

TEST(PresetStepping, StepsThroughBuiltInAndUserPresets)
{
    const auto none = userPresets({});
    const auto two = userPresets({ "Alpha", "beta" }); // as listed: sorted without regard to case
    const auto shadow = userPresets({ "desk" });        // named like a built-in row
    // Each case gives the current preset, the user list present, the step, the place expected to
    // be applied and the list length, 46 plus the user count.
    const struct
    {
        const char* what;
        PresetIdentity current;
        const std::vector<UserPresetEntry>* listed;
        int delta;
        int applied;
        int count;
    } cases[] = {
        { "wraps to \"control room\": 1 / 46", row("mastering"), &none, +1, 0, 46 },
        { "wraps to \"mastering\": 46 / 46", row("control room"), &none, -1, 45, 46 },
        { "the user's follow: \"Alpha\", 47 / 48", row("mastering"), &two, +1, 46, 48 },
        { "Alpha to beta", file("Alpha.json"), &two, +1, 47, 48 },
        { "beta wraps", file("beta.json"), &two, +1, 0, 48 },
        { "back to the last user preset", row("control room"), &two, -1, 47, 48 },
        { "no preset, forward", {}, &two, +1, 0, 48 },
        { "no preset, back", {}, &two, -1, 47, 48 },
        { "no preset, back without user presets", {}, &none, -1, 45, 46 },
        { "session to desk", row("session"), &none, +1, 3, 46 },
        // A user preset named like a built-in row: each is stepped on from its own place.
        { "the built-in desk", row("desk"), &shadow, +1, 4, 47 },
        { "the user's desk", file("desk.json"), &shadow, +1, 0, 47 },
        { "back from the user's desk", file("desk.json"), &shadow, -1, 45, 47 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The built-in rows plus the user entries: 46 + 2 = 48 with "Alpha" and "beta".
        const int count = builtInPresetCount + (int) c.listed->size();
        ASSERT_EQ(count, c.count);
        std::vector<int> tried;
        // The callback records each place offered and accepts it, so exactly one place is tried
        // and it is the one returned; "mastering" is place 45, so +1 over 48 entries gives 46,
        // "Alpha".
        const int applied = stepThroughPresets(count, presetListIndex(c.current, *c.listed), c.delta, [&](int i) {
            tried.push_back(i);
            return true;
        });
        EXPECT_EQ(applied, c.applied);
        EXPECT_EQ(tried, std::vector<int> { c.applied });
    }
}

TEST(PresetStepping, APresetIsFoundByItsPlaceWhateverItsName)
{
    // "same" twice (two files that store the same name) and a "desk" of the user's.
    const auto listed = userPresets({ "desk", "same|same.json", "same|same (2).json", "zebra" });
    const struct
    {
        const char* what;
        PresetIdentity preset;
        int index;
    } cases[] = {
        { "a built-in row is its place", PresetIdentity::builtIn(3), 3 },
        { "the user's desk is its file's place", file("desk.json"), 46 },
        { "the first same", file("same.json"), 47 },
        { "the second same", file("same (2).json"), 48 },
        { "a file no longer listed", file("gone.json"), -1 },
        { "a row out of range", PresetIdentity::builtIn(46), -1 },
        { "no preset", {}, -1 },
        // Known by its name alone: the first entry of that name, built-in rows first.
        { "the name of a row", PresetIdentity::byName("desk"), 3 },
        { "a name two presets share", PresetIdentity::byName("same"), 47 },
        { "a name of the user's", PresetIdentity::byName("zebra"), 49 },
        { "names are case-sensitive", PresetIdentity::byName("Desk"), -1 },
        { "custom", PresetIdentity::byName("custom"), -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A row equal to the built-in count, a file no longer listed and an empty identity all
        // give -1, as does a name matched only when case is ignored.
        EXPECT_EQ(presetListIndex(c.preset, listed), c.index);
    }
}

// With 46 rows and 4 user entries there are 50 places; 50 steps each way from "same (2).json"
// (place 48) must each be the plain wrapped step and must visit all 50 places.
TEST(PresetStepping, EveryPlaceIsReachedBothWays)
{
    const auto listed = userPresets({ "desk", "same|same.json", "same|same (2).json", "zebra" });
    const int count = builtInPresetCount + (int) listed.size();
    for (const int delta : { +1, -1 })
    {
        SCOPED_TRACE(delta);
        std::set<int> seen;
        int place = presetListIndex(file("same (2).json"), listed);
        for (int press = 0; press < count; ++press)
        {
            const int next = stepPresetTarget(count, place, delta);
            // Adding count before % keeps the expected place non-negative: from place 0 with -1,
            // (0 - 1 + 50) % 50 = 49.
            EXPECT_EQ(next, (place + delta + count) % count);
            seen.insert(next);
            place = next;
        }
        EXPECT_EQ((int) seen.size(), count);
    }
}

// No current place (-1, or a place at or past count) behaves as if just outside the list: forward
// gives 0, back and a zero step give the last place; a step of -47 over 46 gives 3 - 47 = -44,
// which wraps to 2.
TEST(PresetStepping, TargetsWrapForAnyStep)
{
    const struct
    {
        const char* what;
        int count, current, delta, expected;
    } cases[] = {
        { "next after the last wraps", 46, 45, 1, 0 },
        { "previous before the first wraps", 46, 0, -1, 45 },
        { "plain step forward", 46, 3, 1, 4 },
        { "plain step back", 46, 3, -1, 2 },
        { "from no place, forward", 48, -1, 1, 0 },
        { "from no place, back", 48, -1, -1, 47 },
        { "from no place, no step", 46, -1, 0, 45 },
        { "a place beyond the list is none", 46, 46, 1, 0 },
        { "a step longer than the list still wraps", 46, 3, -47, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(stepPresetTarget(c.count, c.current, c.delta), c.expected);
    }
    // An empty list has no target at all.
    EXPECT_EQ(stepPresetTarget(0, 3, 1), -1);
}

TEST(PresetStepping, AStuckUserPresetIsSkipped)
{
    // "Alpha" (place 46) cannot be loaded (a damaged file): stepping past it goes on in the
    // same direction, and a second step from the same place does not get stuck either.
    const int count = builtInPresetCount + 2;
    // Makes an apply callback that refuses the listed places, as a damaged file would.
    const auto applyAllBut = [](std::set<int> broken) {
        return [broken](int i) { return broken.count(i) == 0; };
    };
    // From 45 forward, 46 is refused so 47 is applied; from 47 back, 45 follows the refused 46;
    // from 0 back the wrap reaches 47, which is refused, then 46.
    EXPECT_EQ(stepThroughPresets(count, 45, +1, applyAllBut({ 46 })), 47);
    EXPECT_EQ(stepThroughPresets(count, 47, -1, applyAllBut({ 46 })), 45);
    EXPECT_EQ(stepThroughPresets(count, 0, -1, applyAllBut({ 47 })), 46);
    // Both user presets broken: forwards from the last built-in row wraps to row 0.
    EXPECT_EQ(stepThroughPresets(count, 45, +1, applyAllBut({ 46, 47 })), 0);
}

TEST(PresetStepping, TriesEachEntryAtMostOnce)
{
    int calls = 0;
    // Every attempt fails, so each of the 3 places is tried once and none twice before -1 comes
    // back; the comma expression counts the call and then returns false.
    EXPECT_EQ(stepThroughPresets(3, 1, +1, [&](int) { return ++calls, false; }), -1);
    EXPECT_EQ(calls, 3);
    // With no entries nothing is tried and the result is -1.
    EXPECT_EQ(stepThroughPresets(0, 1, +1, [](int) { return true; }), -1);
}
