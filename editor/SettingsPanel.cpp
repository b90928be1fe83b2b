/*
 * Builds the settings panel from a table of five slider rows, two combo boxes and a reset button,
 * seeding each control from one snapshot of the canvas settings. Every handler writes through
 * changeSettings, which asks settingsAccess for the settings again on each change and does nothing
 * once that returns null. resized stacks the controls from the top, each taking a capped band of
 * the height still left, so a short panel squeezes the last controls first. The destructor clears
 * every handler before the controls themselves are destroyed.
 */
#include "editor/SettingsPanel.h"

#include "editor/EditorColours.h"
#include "editor/PanelStyle.h"
#include "visual/LoudnessTarget.h"

namespace zivu
{
// Built on each call because the rows hold references to this panel's own labels and sliders. Each
// row pairs a slider with its range and the CanvasSettings member it reaches through a
// pointer-to-member.
std::array<SettingsPanel::SliderRow, 5> SettingsPanel::sliderRows()
{
    return { {
        { glowLabel, glowSlider, "GLOW", 0.0, 2.0, &CanvasSettings::glow },
        { speedLabel, speedSlider, "SPEED", 0.2, 3.0, &CanvasSettings::speed },
        { sensitivityLabel, sensitivitySlider, "SENSITIVITY", 0.5, 1.8, &CanvasSettings::sensitivity },
        { lineWeightLabel, lineWeightSlider, "LINE WEIGHT", 0.5, 2.5, &CanvasSettings::lineWeight },
        { starfieldLabel, starfieldSlider, "STARFIELD", 0.0, 1.0, &CanvasSettings::starfield },
    } };
}

SettingsPanel::SettingsPanel(SettingsAccess access, std::function<void()> changed)
    : settingsAccess(std::move(access)), onChange(std::move(changed))
{
    // A default-constructed CanvasSettings supplies the initial values when there is no access
    // function or it returns null.
    const CanvasSettings fallback;
    const auto* current = settingsAccess ? settingsAccess() : nullptr;
    const auto& settings = current != nullptr ? *current : fallback;

    for (const auto& row : sliderRows())
        addSlider(row, settings);
    // Handlers are attached in a second pass, after addSlider has set each value without
    // notification, so building the panel writes nothing back.
    for (const auto& row : sliderRows())
    {
        // The member pointer and slider address are captured by value because row belongs to a
        // temporary array that is gone by the time the handler runs.
        auto member = row.setting;
        auto* slider = &row.slider;
        slider->onValueChange = [this, member, slider] {
            const auto value = (float) slider->getValue();
            changeSettings([member, value](CanvasSettings& s) { (s.*member).exchange(value); }, true);
        };
    }

    styleLabel(autoLabel, "AUTO CYCLE VISUALS");
    // Item ids start at 1 because a ComboBox does not take 0 as an id, so choice k gets id k + 1.
    // Entry 0 reads "off"; entry 8, for example, reads "every 8 bars".
    for (int k = 0; k < (int) autoChoices.size(); ++k)
        autoBox.addItem(autoChoices[(size_t) k] == 0 ? juce::String("off")
                                                     : "every " + juce::String(autoChoices[(size_t) k]) + " bars",
                        k + 1);
    autoBox.setSelectedId(autoItemFor(settings.autoCycleBars.load()), juce::dontSendNotification);
    autoBox.onChange = [this] {
        const int bars = autoBarsFor(autoBox.getSelectedId());
        changeSettings([bars](CanvasSettings& s) { s.autoCycleBars.exchange(bars); }, true);
    };
    addAndMakeVisible(autoLabel);
    addAndMakeVisible(autoBox);

    styleLabel(targetLabel, "LOUDNESS TARGET");
    for (int i = 0; i < loudnessTargetCount; ++i)
        targetBox.addItem(targetItemText(i), i + 1);
    // A target outside the table selects no item, and the box shows no text.
    targetBox.setSelectedId(settings.loudnessTarget.load() + 1, juce::dontSendNotification);
    targetBox.onChange = [this] {
        // Item ids 1..count map back to table rows 0..count-1.
        const int row = targetBox.getSelectedId() - 1;
        changeSettings([row](CanvasSettings& s) { s.loudnessTarget.exchange(row); }, true);
    };
    targetBox.setColour(juce::ComboBox::backgroundColourId, juce::Colour(0xff1c1c22));
    targetBox.setColour(juce::ComboBox::outlineColourId, juce::Colour(0xff2c2c34));
    targetBox.setColour(juce::ComboBox::textColourId, editorColours::primaryText);
    addAndMakeVisible(targetLabel);
    addAndMakeVisible(targetBox);

    styleTextButton(resetButton);
    resetButton.onClick = [this] {
        changeSettings([](CanvasSettings& s) { s.meterResetRequest.exchange(true); }, false);
    };
    addAndMakeVisible(resetButton);

    setSize(300, 396);
}

SettingsPanel::~SettingsPanel()
{
    // Destroying the controls sends no change; make sure no late handler reaches anything.
    for (const auto& row : sliderRows())
        row.slider.onValueChange = nullptr;
    autoBox.onChange = nullptr;
    targetBox.onChange = nullptr;
    resetButton.onClick = nullptr;
}

void SettingsPanel::addSlider(const SliderRow& row, const CanvasSettings& settings)
{
    styleLabel(row.label, row.name);
    row.slider.setSliderStyle(juce::Slider::LinearHorizontal);
    row.slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // Values snap to steps of 0.01 within the row's range, for example SPEED from 0.2 to 3.0.
    row.slider.setRange(row.minimum, row.maximum, 0.01);
    row.slider.setValue((double) (settings.*row.setting).load(), juce::dontSendNotification);
    row.slider.setColour(juce::Slider::trackColourId, juce::Colour(0xff3a3a44));
    row.slider.setColour(juce::Slider::backgroundColourId, juce::Colour(0xff1c1c22));
    row.slider.setColour(juce::Slider::thumbColourId, editorColours::primaryText);
    addAndMakeVisible(row.label);
    addAndMakeVisible(row.slider);
}

void SettingsPanel::styleLabel(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setFont(juce::Font(10.5f));
    label.setColour(juce::Label::textColourId, editorColours::secondaryText);
}

void SettingsPanel::changeSettings(const std::function<void(CanvasSettings&)>& change, bool notify)
{
    auto* settings = settingsAccess ? settingsAccess() : nullptr;
    if (settings == nullptr)
        return;
    change(*settings);
    if (notify && onChange)
        onChange();
}

int SettingsPanel::autoItemFor(int bars)
{
    // The search starts at entry 1, so only the non-zero counts can match. A count of 0, or any
    // count not in the table, falls through to item 1. Example: 8 bars is found at k = 3 and gives
    // item 4.
    for (int k = 1; k < (int) autoChoices.size(); ++k)
        if (autoChoices[(size_t) k] == bars)
            return k + 1;
    return 1;
}

int SettingsPanel::autoBarsFor(int itemId)
{
    // Item 0 or below clamps to entry 0 and item 6 or above to entry 4. Example: item 3 gives
    // autoChoices[2] = 4 bars.
    return autoChoices[(size_t) juce::jlimit(0, (int) autoChoices.size() - 1, itemId - 1)];
}

juce::String SettingsPanel::targetItemText(int row)
{
    // The row is clamped into the table, so any int gives a valid entry.
    const auto& target = loudnessTargets[(size_t) juce::jlimit(0, loudnessTargetCount - 1, row)];
    auto text = juce::String::fromUTF8(target.name);
    // A target of exactly 0.0 marks an entry that shows its name alone.
    if (target.target != 0.0f)
        text << "  " << juce::String(target.target) << " LUFS";
    return text;
}

void SettingsPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(panelBackgroundArgb));
}

void SettingsPanel::resized()
{
    // The layout keeps an 18-pixel margin at each side and 14 at the top and bottom. remaining
    // tracks the unused height, so no control runs past the bottom and no size goes negative.
    const int x = 18;
    const int w = std::max(getWidth() - 36, 0);
    int y = 14;
    int remaining = std::max(getHeight() - 28, 0);

    for (const auto& row : sliderRows())
    {
        // Each slider row takes up to 44 pixels: a label up to 16 high, a 2-pixel gap, the slider,
        // and 2 spare pixels. At the full 396 height, 368 is usable, and the five rows use 220 of
        // it, leaving 148.
        const int r = std::min(remaining, 44);
        const int h = std::min(r, 16);
        row.label.setBounds(x, y, w, h);
        row.slider.setBounds(x, y + h + 2, w, std::max(r - h - 4, 0));
        y += r;
        remaining -= r;
    }

    // The auto and target blocks take up to 62 pixels each: a label up to 16 high, a gap up to 6,
    // and a box up to 26. At full size they use 124 of the 148 left.
    for (auto [label, box] : { std::pair<juce::Label*, juce::ComboBox*> { &autoLabel, &autoBox },
                               std::pair<juce::Label*, juce::ComboBox*> { &targetLabel, &targetBox } })
    {
        const int b = std::min(remaining, 62);
        const int h = std::min(b, 16);
        label->setBounds(x, y, w, h);
        const int gap = std::min(b - h, 6);
        box->setBounds(x, y + h + gap, w, std::min(b - h - gap, 26));
        y += b;
        remaining -= b;
    }

    // At full size 24 pixels remain: a 10-pixel gap, then a 14-pixel reset button ending 14 pixels
    // above the bottom.
    const int gap = std::min(remaining, 10);
    resetButton.setBounds(x, y + gap, w, std::min(remaining - gap, 28));
}
} // namespace zivu
