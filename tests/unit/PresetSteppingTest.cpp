#include "editor/BuiltInPresets.h"
#include "editor/PresetStepping.h"

#include <gtest/gtest.h>

#include <set>

using namespace zivu;

namespace
{
juce::StringArray presetNames(std::initializer_list<const char*> userNames)
{
    juce::StringArray names;
    for (const auto& row : builtInPresets)
        names.add(row.name);
    for (const char* name : userNames)
        names.add(name);
    return names;
}
} // namespace

TEST(PresetStepping, StepsThroughBuiltInAndUserPresets)
{
    const struct
    {
        const char* current;
        int delta;
        std::initializer_list<const char*> user; // as listed: sorted without regard to case
        int applied;
        int count;
    } cases[] = {
        { "mastering", +1, {}, 0, 46 },          // wraps to "control room": "1 / 46"
        { "control room", -1, {}, 45, 46 },      // wraps to "mastering": "46 / 46"
        { "mastering", +1, { "Alpha", "beta" }, 46, 48 }, // "Alpha": "47 / 48"
        { "Alpha", +1, { "Alpha", "beta" }, 47, 48 },
        { "beta", +1, { "Alpha", "beta" }, 0, 48 },
        { "control room", -1, { "Alpha", "beta" }, 47, 48 },
        { "custom", +1, { "Alpha", "beta" }, 0, 48 },
        { "custom", -1, { "Alpha", "beta" }, 47, 48 },
        { "debug", -1, {}, 45, 46 },
        { "session", +1, {}, 3, 46 },
        // A user preset named like a built-in row is found as the row.
        { "desk", +1, { "desk" }, 4, 47 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.current) + " " + std::to_string(c.delta));
        const auto names = presetNames(c.user);
        ASSERT_EQ(names.size(), c.count);
        std::vector<int> tried;
        const int applied = stepThroughPresets(names, c.current, c.delta, [&](int i) {
            tried.push_back(i);
            return true;
        });
        EXPECT_EQ(applied, c.applied);
        EXPECT_EQ(tried, std::vector<int> { c.applied });
    }
}

TEST(PresetStepping, AStuckUserPresetIsSkipped)
{
    // "Alpha" cannot be loaded (a damaged file): stepping past it goes on in the same
    // direction, and a second step from the same place does not get stuck either.
    const auto names = presetNames({ "Alpha", "beta" });
    const auto applyAllBut = [](std::set<int> broken) {
        return [broken](int i) { return broken.count(i) == 0; };
    };
    EXPECT_EQ(stepThroughPresets(names, "mastering", +1, applyAllBut({ 46 })), 47);
    EXPECT_EQ(stepThroughPresets(names, "beta", -1, applyAllBut({ 46 })), 45);
    EXPECT_EQ(stepThroughPresets(names, "control room", -1, applyAllBut({ 47 })), 46);
    // Both user presets broken: forwards from the last built-in row wraps to row 0.
    EXPECT_EQ(stepThroughPresets(names, "mastering", +1, applyAllBut({ 46, 47 })), 0);
}

TEST(PresetStepping, TriesEachEntryAtMostOnce)
{
    const juce::StringArray names { "a", "b", "c" };
    int calls = 0;
    EXPECT_EQ(stepThroughPresets(names, "b", +1, [&](int) { return ++calls, false; }), -1);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(stepThroughPresets({}, "b", +1, [](int) { return true; }), -1);
}
