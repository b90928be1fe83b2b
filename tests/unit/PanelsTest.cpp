/*
 * Checks the three editor panels through their public children: their fixed sizes and child bounds
 * after resized(), the texts and ids of the combo box items, how stored canvas settings map to
 * selections, and how edits flow back. SettingsPanel is built from two callbacks, one that yields
 * the settings or null and one that reports a change. The rig below counts the change reports and
 * can make the settings vanish. NamePanel and LookPanel are driven by calling save() with onSave
 * set, and the tests check the text that reaches the callback.
 */
#include "editor/film/LookPanel.h"
#include "editor/presets/NamePanel.h"
#include "editor/SettingsPanel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zivu;

namespace
{
// Owns the settings that a panel edits. Setting gone makes the getter return null, and changes
// counts calls of the change callback.
struct SettingsRig
{
    CanvasSettings settings;
    bool gone = false;
    int changes = 0;

    std::unique_ptr<SettingsPanel> makePanel()
    {
        // Both lambdas capture this, so the rig must outlive the panel. Each test declares the rig
        // before the panel, so the panel is destroyed first.
        auto panel = std::make_unique<SettingsPanel>([this]() -> CanvasSettings* { return gone ? nullptr : &settings; },
                                                     [this] { ++changes; });
        // resized() is called here so that child bounds exist at the panel's constructed size
        // before any test reads them.
        panel->resized();
        return panel;
    }
};
} // namespace

TEST(SettingsPanel, LaysOutItsBands)
{
    SettingsRig rig;
    auto panel = rig.makePanel();
    EXPECT_EQ(panel->getWidth(), 300);
    EXPECT_EQ(panel->getHeight(), 396);
    const juce::Label* labels[] = { &panel->glowLabel, &panel->speedLabel, &panel->sensitivityLabel,
                                    &panel->lineWeightLabel, &panel->starfieldLabel };
    const juce::Slider* sliders[] = { &panel->glowSlider, &panel->speedSlider, &panel->sensitivitySlider,
                                      &panel->lineWeightSlider, &panel->starfieldSlider };
    // There are five bands 44 pixels apart: a label 16 high at 14+44i and a slider 24 high just
    // below it. All are inset 18 from each side of the 300-wide panel (18+264+18). Band 4's slider
    // ends at 208+24=232, so the auto label starts at 234.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(labels[i]->getBounds(), juce::Rectangle<int>(18, 14 + 44 * i, 264, 16)) << i;
        EXPECT_EQ(sliders[i]->getBounds(), juce::Rectangle<int>(18, 32 + 44 * i, 264, 24)) << i;
    }
    EXPECT_EQ(panel->autoLabel.getBounds(), juce::Rectangle<int>(18, 234, 264, 16));
    EXPECT_EQ(panel->autoBox.getBounds(), juce::Rectangle<int>(18, 256, 264, 26));
    EXPECT_EQ(panel->targetLabel.getBounds(), juce::Rectangle<int>(18, 296, 264, 16));
    EXPECT_EQ(panel->targetBox.getBounds(), juce::Rectangle<int>(18, 318, 264, 26));
    // The button ends at 382, which leaves 14 pixels below it to the full height of 396.
    EXPECT_EQ(panel->resetButton.getBounds(), juce::Rectangle<int>(18, 368, 264, 14));

    // A box too small for its bands clips them and never gives a negative size.
    panel->setSize(100, 60);
    for (auto* child : panel->getChildren())
        EXPECT_GE(child->getHeight(), 0);
}

TEST(SettingsPanel, ItemTexts)
{
    SettingsRig rig;
    auto panel = rig.makePanel();
    const char* targets[] = { "Spotify  -14 LUFS", "Apple Music  -16 LUFS", "YouTube  -14 LUFS",
                              "Amazon Music  -14 LUFS", "Tidal  -14 LUFS", "Deezer  -15 LUFS", "Club  -7 LUFS",
                              "Broadcast R128  -23 LUFS", "No target" };
    ASSERT_EQ(panel->targetBox.getNumItems(), 9);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(panel->targetBox.getItemText(i), targets[i]);
        // Item ids are the index plus one, so a stored target index i selects id i+1. Id 0 is the
        // combo box's "nothing selected".
        EXPECT_EQ(panel->targetBox.getItemId(i), i + 1);
    }
    const char* autos[] = { "off", "every 2 bars", "every 4 bars", "every 8 bars", "every 16 bars" };
    ASSERT_EQ(panel->autoBox.getNumItems(), 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(panel->autoBox.getItemText(k), autos[k]);
    EXPECT_EQ(panel->glowLabel.getText(), "GLOW");
    EXPECT_EQ(panel->lineWeightLabel.getText(), "LINE WEIGHT");
    EXPECT_EQ(panel->autoLabel.getText(), "AUTO CYCLE VISUALS");
    EXPECT_EQ(panel->targetLabel.getText(), "LOUDNESS TARGET");
    EXPECT_EQ(panel->resetButton.getButtonText(), "RESET METERS");
}

TEST(SettingsPanel, ShowsTheSettingsItIsBuiltWith)
{
    // The bar counts 0, 2, 4, 8 and 16 map to auto ids 1 to 5, and any other count, such as 3 or
    // -1, falls back to id 1. A target index t in 0..8 selects id t+1, while 9 or -1 selects
    // nothing, so the box text is empty.
    const struct
    {
        int bars, autoId, target, targetId;
    } cases[] = {
        { 0, 1, 0, 1 }, { 2, 2, 7, 8 }, { 4, 3, 8, 9 }, { 8, 4, 3, 4 }, { 16, 5, 0, 1 },
        // Values a restored state can hold: "off", and no target item at all.
        { 3, 1, 9, 0 }, { -1, 1, -1, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bars);
        SettingsRig rig;
        rig.settings.autoCycleBars = c.bars;
        rig.settings.loudnessTarget = c.target;
        rig.settings.glow = 5.0f;
        auto panel = rig.makePanel();
        EXPECT_EQ(panel->autoBox.getSelectedId(), c.autoId);
        EXPECT_EQ(panel->targetBox.getSelectedId(), c.targetId);
        if (c.targetId == 0)
        {
            EXPECT_TRUE(panel->targetBox.getText().isEmpty());
        }
        // A glow of 5.0 lies above the slider's range, so the slider shows its maximum of 2.0
        // while the stored 5.0 is left untouched.
        EXPECT_DOUBLE_EQ(panel->glowSlider.getValue(), 2.0);
        // Building changes nothing.
        EXPECT_EQ(rig.settings.autoCycleBars.load(), c.bars);
        EXPECT_EQ(rig.settings.glow.load(), 5.0f);
        EXPECT_EQ(rig.changes, 0);
    }
}

TEST(SettingsPanel, ChangesReachTheCanvasSettings)
{
    SettingsRig rig;
    auto panel = rig.makePanel();

    panel->speedSlider.setValue(2.345, juce::sendNotificationSync);
    // The slider snaps to its 0.01 interval before notifying, so 2.345 lands at 2.35 and that
    // value is stored. Below, 9.0 is clamped to the maximum of 3.0.
    EXPECT_NEAR(rig.settings.speed.load(), 2.35f, 1e-6);
    EXPECT_EQ(rig.changes, 1);
    panel->speedSlider.setValue(9.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(rig.settings.speed.load(), 3.0f);

    panel->autoBox.setSelectedId(4, juce::sendNotificationSync);
    EXPECT_EQ(rig.settings.autoCycleBars.load(), 8);
    // Id 8 stores index 7, the inverse of the id = index + 1 mapping.
    panel->targetBox.setSelectedId(8, juce::sendNotificationSync);
    EXPECT_EQ(rig.settings.loudnessTarget.load(), 7);
    // Each notifying change calls the change callback once: two speed moves, one auto change and
    // one target change make 4.
    EXPECT_EQ(rig.changes, 4);

    // RESET METERS asks the canvas for a reset and saves nothing.
    panel->resetButton.onClick();
    EXPECT_TRUE(rig.settings.meterResetRequest.load());
    EXPECT_EQ(rig.changes, 4);
}

TEST(SettingsPanel, DoesNothingOnceTheSettingsHaveGone)
{
    SettingsRig rig;
    auto panel = rig.makePanel();
    rig.gone = true;
    // With the getter returning null, the handlers must return before writing. Glow keeps its
    // default of 1.05, autoCycleBars keeps 0, and no change is reported.
    panel->glowSlider.setValue(0.3, juce::sendNotificationSync);
    panel->autoBox.setSelectedId(5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(rig.settings.glow.load(), 1.05f);
    EXPECT_EQ(rig.settings.autoCycleBars.load(), 0);
    EXPECT_EQ(rig.changes, 0);
    // Destroying the panel after the settings are gone must not report a change either.
    panel.reset();
    EXPECT_EQ(rig.changes, 0);
}

TEST(SettingsPanel, SlidersMoveInHundredths)
{
    SettingsRig rig;
    auto panel = rig.makePanel();
    const struct
    {
        juce::Slider* slider;
        double low, high;
    } rows[] = { { &panel->glowSlider, 0.0, 2.0 },        { &panel->speedSlider, 0.2, 3.0 },
                 { &panel->sensitivitySlider, 0.5, 1.8 }, { &panel->lineWeightSlider, 0.5, 2.5 },
                 { &panel->starfieldSlider, 0.0, 1.0 } };
    for (const auto& row : rows)
    {
        EXPECT_DOUBLE_EQ(row.slider->getMinimum(), row.low);
        EXPECT_DOUBLE_EQ(row.slider->getMaximum(), row.high);
        // An offset of 0.123456 from the minimum is off the 0.01 grid, so the snapped value should
        // be the minimum plus 0.12. That is a whole number of hundredths only if each minimum
        // itself lies on the grid.
        row.slider->setValue(row.low + 0.123456, juce::dontSendNotification);
        const double hundredths = row.slider->getValue() * 100.0;
        EXPECT_NEAR(hundredths, std::round(hundredths), 1e-6);
    }
}

TEST(NamePanel, HandsOverTheTrimmedNameOnly)
{
    NamePanel panel;
    EXPECT_EQ(panel.getWidth(), 260);
    EXPECT_EQ(panel.getHeight(), 82);
    // The 260 by 82 size is set at construction. resized() then places the field and the button
    // inset 16 from each side (16+228+16).
    panel.resized();
    EXPECT_EQ(panel.nameField.getBounds(), juce::Rectangle<int>(16, 14, 228, 26));
    EXPECT_EQ(panel.saveButton.getBounds(), juce::Rectangle<int>(16, 48, 228, 20));
    EXPECT_EQ(panel.nameField.getTextToShowWhenEmpty(), "preset name");

    juce::StringArray saved;
    panel.onSave = [&](const juce::String& name) { saved.add(name); };
    // Whitespace-only text trims to empty, and save() then skips onSave.
    panel.nameField.setText("   ");
    panel.save();
    EXPECT_TRUE(saved.isEmpty());
    // Only the ends are trimmed, tabs included, and the double space inside stays.
    panel.nameField.setText("  my  look \t");
    panel.save();
    EXPECT_EQ(saved, juce::StringArray { "my  look" });

    panel.onSave = nullptr;
    panel.save(); // no owner: nothing happens
}

TEST(LookPanel, HandsOverBothTextsTrimmed)
{
    // The first argument fills the title field. The empty second argument leaves the artist field
    // empty, so its hint shows.
    LookPanel panel("Night Drive", "");
    EXPECT_EQ(panel.getWidth(), 300);
    EXPECT_EQ(panel.getHeight(), 118);
    panel.resized();
    EXPECT_EQ(panel.titleField.getBounds(), juce::Rectangle<int>(16, 14, 268, 26));
    EXPECT_EQ(panel.artistField.getBounds(), juce::Rectangle<int>(16, 48, 268, 26));
    EXPECT_EQ(panel.saveButton.getBounds(), juce::Rectangle<int>(16, 82, 268, 22));
    EXPECT_EQ(panel.titleField.getText(), "Night Drive");
    EXPECT_EQ(panel.artistField.getTextToShowWhenEmpty(), "artist");

    std::vector<std::pair<juce::String, juce::String>> saved;
    panel.onSave = [&](const juce::String& title, const juce::String& artist) { saved.emplace_back(title, artist); };
    panel.artistField.setText("  The  Band ");
    // Unlike NamePanel, empty texts are still handed over: the second save passes two empty
    // strings.
    panel.save();
    panel.titleField.clear();
    panel.artistField.clear();
    panel.save();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].first, "Night Drive");
    EXPECT_EQ(saved[0].second, "The  Band");
    EXPECT_TRUE(saved[1].first.isEmpty());
    EXPECT_TRUE(saved[1].second.isEmpty());
}
