#include "visual/kit/RisingEdge.h"

#include <gtest/gtest.h>

#include <vector>

namespace zivu
{
namespace
{
TEST(KitRisingEdge, TriggersOnceEachTimeThePulseCrossesUpwards)
{
    // A kick that jumps over 0.9, is held, decays, comes back, and touches 0.9 exactly.
    const std::vector<float> kick { 0.0f, 0.5f, 0.95f, 1.0f, 0.95f, 0.8f, 0.92f, 0.9f, 0.91f, 0.3f, 0.9f, 0.95f };
    const std::vector<bool> edge { false, false, true, false, false, false, true, false, false, false, false, false };
    float previous = 0.0f;
    for (size_t i = 0; i < kick.size(); ++i)
    {
        EXPECT_EQ(risingEdge(previous, kick[i], 0.9f), edge[i]) << "frame " << i;
        EXPECT_EQ(previous, kick[i]) << "the previous value follows every frame";
    }
}
} // namespace
} // namespace zivu
