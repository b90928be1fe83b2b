/*
 * Keeps the editor window between the minimum size and the largest display. refresh must run
 * before constrain or isKeepable mean anything: until it sets displayLimits, constrain does
 * nothing and no size is keepable. constrain clamps to the display holding the window and posts a
 * correction only when sizeCorrection allows one. isKeepable decides which sizes the editor saves.
 */
#include "editor/WindowSizeLimits.h"

#include <algorithm>

namespace zivu
{
void WindowSizeLimits::refresh()
{
    int width = 0, height = 0;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        width = std::max(width, display.userArea.getWidth());
        height = std::max(height, display.userArea.getHeight());
    }
    // When no display reaches the minimum, or none is reported, 3840 by 2160 is assumed.
    if (width < minimumWidth || height < minimumHeight)
    {
        width = 3840;
        height = 2160;
    }
    const juce::Rectangle<int> measured(0, 0, width, height);
    // Unchanged limits are not applied again, so repeated refreshes leave the window's resize
    // limits alone.
    if (measured == displayLimits)
        return;
    displayLimits = measured;
    window.setResizeLimits(minimumWidth, minimumHeight, std::max(width, minimumWidth),
                           std::max(height, minimumHeight));
}

void WindowSizeLimits::constrain(double now)
{
    if (displayLimits.getWidth() <= 0 || displayLimits.getHeight() <= 0)
        return;
    int maxW = displayLimits.getWidth(), maxH = displayLimits.getHeight();
    if (window.getPeer() != nullptr)
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(window.getScreenBounds()))
        {
            maxW = std::min(maxW, display->userArea.getWidth());
            maxH = std::min(maxH, display->userArea.getHeight());
        }
    const int width = window.getWidth(), height = window.getHeight();
    // A width under the minimum is raised to it. A larger width is cut to the display's width, but
    // never below the minimum.
    const int w = width < minimumWidth ? minimumWidth : std::min(width, std::max(maxW, minimumWidth));
    const int h = height < minimumHeight ? minimumHeight : std::min(height, std::max(maxH, minimumHeight));
    if (w == width && h == height)
        return;

    // A correction the limiter refuses is dropped; a later constrain call measures the window
    // again.
    if (! sizeCorrection.allow(now))
        return;

    juce::Component::SafePointer<juce::Component> safe(&window);
    // The lambda checks again because the window may have been resized or deleted before it runs.
    juce::MessageManager::callAsync([safe, w, h] {
        if (safe != nullptr && (safe->getWidth() != w || safe->getHeight() != h))
            safe->setBounds(safe->getX(), safe->getY(), w, h);
    });
}

bool WindowSizeLimits::isKeepable(int width, int height) const noexcept
{
    return width >= minimumWidth && height >= minimumHeight && width <= displayLimits.getWidth()
           && height <= displayLimits.getHeight();
}
} // namespace zivu
