#pragma once

#include "visual/canvas/CanvasSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace zivu
{
// The SETTINGS panel, 300 x 396 pixels in a call-out box: sliders for glow, speed,
// sensitivity, line weight and starfield, the automatic change of visuals, the loudness
// target and RESET METERS. It reads the canvas settings once, when it is built, and then
// writes every change into them (one atomic exchange each) and calls onChange (not for
// the reset). Message thread.
//
// The panel reaches the settings only through settingsAccess, which returns null once
// their owner has gone: the call-out box, and the panel with it, is deleted
// asynchronously and can outlive the editor. Nothing of the panel touches the settings
// after that, its destructor included.
class SettingsPanel : public juce::Component
{
public:
    using SettingsAccess = std::function<CanvasSettings*()>;

    // settingsAccess must give the settings while the panel is built.
    SettingsPanel(SettingsAccess settingsAccess, std::function<void()> onChange);
    ~SettingsPanel() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // The bar counts behind the auto box's items 1..5.
    static constexpr std::array<int, 5> autoChoices { 0, 2, 4, 8, 16 };

    // The auto box's item for a bar count: 2 -> 2, 4 -> 3, 8 -> 4, 16 -> 5, anything else
    // 1 ("off").
    static int autoItemFor(int bars);
    // The bar count of an auto box item (clamped to the five items).
    static int autoBarsFor(int itemId);
    // A loudness target's item: its name, then two blanks, its LUFS and " LUFS" unless it
    // has no target.
    static juce::String targetItemText(int row);

    juce::Slider glowSlider, speedSlider, sensitivitySlider, lineWeightSlider, starfieldSlider;
    juce::Label glowLabel, speedLabel, sensitivityLabel, lineWeightLabel, starfieldLabel;
    juce::Label targetLabel;
    juce::ComboBox targetBox;
    juce::ComboBox autoBox;
    juce::Label autoLabel;
    juce::TextButton resetButton { "RESET METERS" };

private:
    struct SliderRow
    {
        juce::Label& label;
        juce::Slider& slider;
        const char* name;
        double minimum, maximum;
        std::atomic<float> CanvasSettings::*setting;
    };

    std::array<SliderRow, 5> sliderRows();
    void addSlider(const SliderRow& row, const CanvasSettings& settings);
    void styleLabel(juce::Label& label, const juce::String& text);
    // Runs change on the settings and then onChange; nothing when the settings have gone.
    void changeSettings(const std::function<void(CanvasSettings&)>& change, bool notify);

    SettingsAccess settingsAccess;
    std::function<void()> onChange;
};
} // namespace zivu
