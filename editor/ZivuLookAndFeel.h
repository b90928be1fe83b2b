#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zivu
{
// The editor's dark look, one shared by all editors of the process, installed on each and as
// the process default while any editor lives, so that pop-up menus, call-out boxes and panel
// widgets match the top bar. Everything not overridden here is LookAndFeel_V4's dark scheme.
// Message thread only.
class ZivuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ZivuLookAndFeel();

    // Menu background colour with a faint 1-pixel white outline.
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    // The name as given (headers name their sections in capitals; a folder path beside them
    // keeps its case), spaced out in the secondary text colour, 8 pixels above the bottom.
    void drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                    const juce::String& sectionName) override;
    // Default sans-serif, 12.5 pixels.
    juce::Font getPopupMenuFont() override;
    // Items at least 22 pixels high and 14 pixels wider than V4's; separators are V4's.
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZivuLookAndFeel)
};
} // namespace zivu
