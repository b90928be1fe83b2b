// Where the window shows the film while it records: the whole film picture, its proportions
// kept, as large as the window below the bar allows, centred in the other direction.
#include "visual/canvas/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zivu
{
namespace
{
struct AreaCase
{
    int filmWidth, filmHeight, frameWidth, frameHeight, top;
    bool pillars; // narrower than the window: bars left and right, else above and below
};

TEST(FilmPictureArea, KeepsTheFilmsProportionsAndCentresIt)
{
    const AreaCase cases[] = {
        { 1080, 1920, 1280, 800, 40, true },   // a portrait film in a landscape window
        { 1080, 1080, 1600, 900, 36, true },   // a square film in a wide window
        { 1920, 1080, 800, 1000, 30, false },  // a landscape film in a tall window
        { 1920, 1080, 1280, 1200, 0, false },  // the same without a bar
        { 2560, 1440, 2000, 600, 64, true },   // double the frame's size in a wide window
    };
    for (const AreaCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.filmWidth) + "x" + std::to_string(c.filmHeight) + " in "
                     + std::to_string(c.frameWidth) + "x" + std::to_string(c.frameHeight));
        const auto area = Canvas::filmPictureArea(c.filmWidth, c.filmHeight, c.frameWidth, c.frameHeight, c.top);
        const int available = c.frameHeight - c.top;
        EXPECT_NEAR((double) area.getWidth() / area.getHeight(), (double) c.filmWidth / c.filmHeight, 0.01);
        if (c.pillars)
        {
            EXPECT_EQ(area.getY(), c.top);
            EXPECT_EQ(area.getHeight(), available);
            EXPECT_LT(area.getWidth(), c.frameWidth);
            const int left = area.getX(), right = c.frameWidth - area.getRight();
            EXPECT_LE(std::abs(left - right), 1) << "left " << left << ", right " << right;
        }
        else
        {
            EXPECT_EQ(area.getX(), 0);
            EXPECT_EQ(area.getWidth(), c.frameWidth);
            EXPECT_LT(area.getHeight(), available);
            const int above = area.getY() - c.top, below = c.frameHeight - area.getBottom();
            EXPECT_LE(std::abs(above - below), 1) << "above " << above << ", below " << below;
        }
    }
}
} // namespace
} // namespace zivu
