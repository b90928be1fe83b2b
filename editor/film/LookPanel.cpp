/*
 * Builds the title-and-artist panel: the constructor fills both fields without change
 * notifications, wires SAVE and the two return keys, and sizes the panel. save hands the trimmed
 * texts to onSave and closes the call-out box; resized stacks the controls top to bottom.
 */
#include "editor/film/LookPanel.h"

#include "editor/PanelStyle.h"

namespace zivu
{
LookPanel::LookPanel(const juce::String& title, const juce::String& artist)
{
    styleTextField(titleField, "track title");
    styleTextField(artistField, "artist");
    styleTextButton(saveButton);
    titleField.setText(title, juce::dontSendNotification);
    artistField.setText(artist, juce::dontSendNotification);
    addAndMakeVisible(titleField);
    addAndMakeVisible(artistField);
    addAndMakeVisible(saveButton);
    saveButton.onClick = [this] { save(); };
    titleField.onReturnKey = [this] { artistField.grabKeyboardFocus(); };
    artistField.onReturnKey = [this] { saveButton.triggerClick(); };
    setSize(300, 118);
}

void LookPanel::save()
{
    if (onSave)
        onSave(titleField.getText().trim(), artistField.getText().trim());
    dismissEnclosingCallOutBox(*this);
}

void LookPanel::resized()
{
    auto inner = getLocalBounds().reduced(16, 14);
    titleField.setBounds(inner.removeFromTop(26));
    inner.removeFromTop(8);
    artistField.setBounds(inner.removeFromTop(26));
    inner.removeFromTop(8);
    // The button gets only 22 pixels, not 24: 118 less two 14-pixel margins leaves 90, and two
    // 26-pixel fields with two 8-pixel gaps take 68.
    saveButton.setBounds(inner.removeFromTop(std::min(inner.getHeight(), 24)));
}

void LookPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(panelBackgroundArgb));
}
} // namespace zivu
