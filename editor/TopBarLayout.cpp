/*
 * Lays out the top bar in pixels. transportRowLayout splits the strip right of the buttons into
 * the file name, the timeline and the play time. placeMessage decides whether a transient message
 * fits in the bar's free middle or needs a box of its own under the bar, wrapped by wrapAtWords.
 * Both work only from the sizes and fonts they are given.
 */
#include "editor/TopBarLayout.h"

#include "editor/WordWrap.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
namespace
{
constexpr int gap = 12;        // between the name, the timeline and the time
constexpr int rightMargin = 14; // after the time, as after the bar's last button
} // namespace

TransportRow transportRowLayout(int width, int top, int height, int buttonsRight, float nameWidth, float timeWidth)
{
    const int timeW = (int) std::ceil(timeWidth);
    // The time sits right-aligned before the margin but never starts left of buttonsRight. On a
    // very narrow row it overruns the row instead of covering the buttons, and its width is
    // clipped to the row further down.
    const int timeX = std::max(buttonsRight, width - rightMargin - timeW);
    const int nameX = buttonsRight + gap;
    const int room = std::max(timeX - gap - nameX - gap, 0);
    // Example: width 600, buttonsRight 200, time 60 gives timeX 526 and nameX 212. The room is
    // 526-12-212-12 = 290, so the name gets at most 116, the timeline starts at 340 and is 174
    // wide.
    const int nameW = std::min((int) std::ceil(nameWidth), room * 2 / 5);
    // With a zero-width name the timeline starts at nameX, so no second gap is spent.
    const int timelineX = nameW > 0 ? nameX + nameW + gap : nameX;

    TransportRow row;
    row.name = { nameX, top, nameW, height };
    row.timeline = { timelineX, top, std::max(timeX - gap - timelineX, 0), height };
    row.time = { timeX, top, std::min(timeW, width - timeX), height };
    return row;
}

MessagePlace placeMessage(const juce::String& text, const juce::Font& font, juce::Rectangle<int> barMiddle,
                          int editorWidth, int lineTop)
{
    MessagePlace place;
    if (text.isEmpty())
        return place;

    const float width = font.getStringWidthFloat(text);
    if (width <= (float) barMiddle.getWidth())
    {
        place.area = barMiddle;
        place.inBar = true;
        place.lines.add(text);
        return place;
    }

    // The 40-pixel floor keeps the wrap width positive in a tiny editor.
    const float widest = (float) std::max(editorWidth - 2 * rightMargin - 2 * messageBoxPadding, 40);
    place.lines = wrapAtWords(text, font, widest, 2);
    float linesWidth = 0.0f;
    for (const auto& line : place.lines)
        linesWidth = std::max(linesWidth, font.getStringWidthFloat(line));
    const int boxW = (int) std::ceil(linesWidth) + 2 * messageBoxPadding;
    // The first line takes 24 pixels and each further line adds messageLineHeight.
    const int boxH = 24 + messageLineHeight * (place.lines.size() - 1);
    place.area = { (editorWidth - boxW) / 2, lineTop, boxW, boxH };
    return place;
}
} // namespace zivu
