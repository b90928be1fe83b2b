/*
 * Draws one bar button's label upper-cased, spaced out and centred, and sizes the button from the
 * same per-character widths plus tracking.
 */
#include "editor/BarButton.h"

#include "editor/EditorColours.h"
#include "editor/TrackedText.h"

#include <cmath>

namespace zivu
{
namespace
{
constexpr float labelHeight = 11.0f;
constexpr float labelTracking = 1.2f;
} // namespace

BarButton::BarButton(const juce::String& labelText) : text(labelText)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

int BarButton::preferredWidth() const
{
    const juce::Font font(labelHeight);
    const auto label = text.toUpperCase();
    float sum = 0.0f;

    // Each character adds its width and the tracking, the last character included.
    for (auto p = label.getCharPointer(); ! p.isEmpty();)
        sum += trackedCharacterWidth(font, p.getAndAdvance()) + labelTracking;

    // Rounded up, then padded: a sum of 40.3 gives 41 + 26 = 67 pixels.
    return (int) std::ceil(sum) + 26;
}

void BarButton::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void BarButton::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void BarButton::mouseDown(const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void BarButton::paint(juce::Graphics& g)
{
    g.setFont(juce::Font(labelHeight));

    auto colour = active ? accent : (hover ? editorColours::primaryText : editorColours::secondaryText);
    // Alert overrides every other colour, active and hover included.
    if (alert)
        colour = editorColours::alertRed;

    const auto label = text.toUpperCase();
    // This call, made at the origin before any colour is set, gives the width w that centres the
    // label.
    const float w = drawTracked(g, label, 0.0f, 0.0f, labelTracking, true);
    const float left = ((float) getWidth() - w) * 0.5f;

    g.setColour(colour);
    // The baseline sits 4 pixels below the vertical middle.
    drawTracked(g, label, left, (float) getHeight() * 0.5f + 4.0f, labelTracking, false);

    // An empty label measures negative: it has nothing to underline.
    if (active && w > 0.0f)
    {
        // 0xe6 is 230 of 255, about 90% opacity.
        g.setColour(colour.withAlpha((juce::uint8) 0xe6));
        // A one-pixel line as wide as the label, 8 pixels above the bottom edge.
        g.fillRect(juce::Rectangle<float>(left, (float) getHeight() - 8.0f, w, 1.0f));
    }
}
} // namespace zivu
