// Free places among the texts the tiles drew, where the tile overlay puts its labels.
#include "editor/ClearSpot.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace zivu;

// Searches a 200 x 100 area at (10, 10) for an 80 x 20 spot: rows are tried from the top, or from
// the bottom when fromBottom is set, and the anchors in their given order within a row.
TEST(ClearSpot, TheFirstFreePlaceInRowOrderAndNothingWhenNoneIs)
{
    const juce::Rectangle<float> area(10, 10, 200, 100);
    using A = SpotAnchor;
    struct Case
    {
        const char* name;
        std::vector<juce::Rectangle<float>> obstacles;
        bool fromBottom;
        std::vector<A> anchors;
        std::optional<juce::Rectangle<float>> expected;
    };
    // title covers the top-left corner, corner the top-right one, and row the whole top 20 pixels;
    // a right-anchored spot starts at 10 + 200 - 80 = 130 and a centred one at 10 + (200 - 80) / 2
    // = 70.
    const juce::Rectangle<float> title(10, 10, 60, 10), corner(180, 10, 30, 10), row(10, 10, 200, 20);
    const Case cases[] = {
        { "nothing in the way", {}, false, { A::left }, juce::Rectangle<float>(10, 10, 80, 20) },
        { "a title at the top-left: the right", { title }, false, { A::left, A::right },
          juce::Rectangle<float>(130, 10, 80, 20) },
        { "both corners taken: below them", { title, corner }, false, { A::left, A::right },
          juce::Rectangle<float>(10, 20, 80, 20) },
        { "a full row: under it", { row }, false, { A::left }, juce::Rectangle<float>(10, 30, 80, 20) },
        { "from the bottom, centred", {}, true, { A::centre }, juce::Rectangle<float>(70, 90, 80, 20) },
        { "from the bottom over a footer", { { 10, 100, 200, 10 } }, true, { A::centre },
          juce::Rectangle<float>(70, 80, 80, 20) },
        { "everything taken", { area }, false, { A::left, A::centre, A::right }, std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::optional<juce::Rectangle<float>> spot;
        // clearSpot takes its anchors as a braced list, so the switch spells out one, two or three
        // anchors from the vector.
        switch (c.anchors.size())
        {
            case 1: spot = clearSpot(area, 80, 20, c.obstacles, c.fromBottom, { c.anchors[0] }); break;
            case 2: spot = clearSpot(area, 80, 20, c.obstacles, c.fromBottom, { c.anchors[0], c.anchors[1] }); break;
            default:
                spot = clearSpot(area, 80, 20, c.obstacles, c.fromBottom, { c.anchors[0], c.anchors[1], c.anchors[2] });
        }
        ASSERT_EQ(spot.has_value(), c.expected.has_value());
        if (spot.has_value())
        {
            EXPECT_EQ(*spot, *c.expected);
            // Beyond matching the expected rectangle, each found spot must overlap no obstacle and
            // lie inside the area.
            EXPECT_TRUE(isClear(*spot, c.obstacles));
            EXPECT_TRUE(area.contains(*spot));
        }
    }
    // 201 is one pixel wider than the area, so no anchor can place the spot.
    EXPECT_FALSE(clearSpot(area, 201, 20, {}, false, { A::left }).has_value()) << "wider than the area";
    // The last row lies flush with the far edge whatever the step.
    EXPECT_EQ(clearSpot(area, 80, 20, { { 10, 10, 200, 79 } }, false, { A::left }, 7.0f),
              juce::Rectangle<float>(10, 90, 80, 20));
}
