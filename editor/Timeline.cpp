/*
 * The strip draws one bar per pixel column from the processor's file overview, with the columns up
 * to the playhead in the accent colour and the rest in faint white. A 50 ms timer repaints it
 * while visible, so the playhead follows playback without being told. Both a press and a drag go
 * through seekTo, so scrubbing is simply repeated seeks. mouseMove and mouseExit keep hoverX,
 * which paint turns into a hover line and a time label.
 */
#include "editor/Timeline.h"

#include "editor/BarButton.h"
#include "editor/EditorColours.h"
#include "editor/PlayTimeText.h"
#include "engine/ZivuProcessor.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
Timeline::Timeline(ZivuProcessor& p, const BarButton& accent) : processor(p), accentSource(accent)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    startTimer(50);
}

double Timeline::lengthSeconds() const
{
    return processor.playLengthSeconds();
}

double Timeline::positionSeconds() const
{
    return processor.playPositionSeconds();
}

void Timeline::seekTo(int x)
{
    if (! processor.fileLoaded())
        return;
    const double length = lengthSeconds();
    if (length <= 0.0)
        return;
    // Below 2 pixels of width the divisor falls back to 1, so the division is never by zero. x =
    // 150 on a 600-wide strip seeks to a quarter of the length, and a drag past either edge clamps
    // to the start or the end.
    const double fraction = std::clamp((double) x / (double) (getWidth() < 2 ? 1 : getWidth()), 0.0, 1.0);
    processor.seekSeconds(length * fraction);
    repaint();
}

void Timeline::mouseMove(const juce::MouseEvent& e)
{
    hoverX = e.x;
    repaint();
}

void Timeline::mouseExit(const juce::MouseEvent&)
{
    hoverX = -1;
    repaint();
}

void Timeline::mouseDown(const juce::MouseEvent& e)
{
    seekTo(e.x);
}

void Timeline::mouseDrag(const juce::MouseEvent& e)
{
    seekTo(e.x);
}

void Timeline::timerCallback()
{
    if (isVisible())
        repaint();
}

void Timeline::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll(editorColours::transportBackground);
    g.setColour(juce::Colours::white.withAlpha((juce::uint8) 15));
    g.fillRect(0, 0, w, 1);

    const bool loaded = processor.fileLoaded();
    const double length = loaded ? lengthSeconds() : 0.0;
    const double position = loaded ? positionSeconds() : 0.0;
    const double fraction = length > 0.0 ? position / length : 0.0;
    // Rounded over w - 1 columns so the end of the file lands on the last column: w = 601 at half
    // way gives playX 300.
    const int playX = (int) std::round((w - 1) * fraction);

    const auto& overview = processor.fileOverview();
    const int n = (int) overview.size();
    const float half = (float) (h - 10) * 0.5f, mid = (float) h * 0.5f;
    const auto played = accentSource.accent.withAlpha((juce::uint8) 242);
    const auto ahead = juce::Colours::white.withAlpha((juce::uint8) 51);
    for (int i = 0; i < w; ++i)
    {
        // Without an overview every column gets a flat bar at 0.35 of the half height, never under
        // 1 pixel.
        float b = std::max(half * 0.35f, 1.0f);
        if (n > 0)
        {
            // Spreads the n overview entries over the w columns: with w = 400 and n = 100, column
            // 250 reads entry 62. The clamp keeps j inside the vector.
            const int j = std::clamp((int) ((double) i / w * n), 0, n - 1);
            b = std::max(half * overview[(size_t) j], 1.0f);
        }
        g.setColour(i <= playX ? played : ahead);
        g.fillRect((float) i, mid - b, 1.0f, 2.0f * b);
    }

    g.setColour(juce::Colours::white);
    g.fillRect(playX, 3, 2, h - 6);

    if (hoverX >= 0)
    {
        g.setColour(juce::Colours::white.withAlpha((juce::uint8) 89));
        g.fillRect(hoverX, 3, 1, h - 6);
        // The time under the mouse uses the same proportion as seekTo. Without a file the length
        // is 0, so the label shows formatTime(0).
        const auto label = formatTime(hoverX * length / std::max(w, 1));
        const juce::Font font(10.0f, juce::Font::bold);
        const int lw = (int) font.getStringWidthFloat(label) + 12;
        // Centred on the hover line but kept inside the strip. A label wider than the strip starts
        // at 0.
        const int lx = std::clamp(hoverX - lw / 2, 0, std::max(w - lw, 0));
        const juce::Rectangle<int> box(lx, 4, lw, h - 8);
        g.setColour(juce::Colour(0xeb0d0d12));
        g.fillRoundedRectangle(box.toFloat(), 4.0f);
        g.setColour(juce::Colours::white);
        g.setFont(font);
        g.drawText(label, box, juce::Justification::centred, true);
    }
}
} // namespace zivu
