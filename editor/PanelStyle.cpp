/*
 * Gives the call-out panels' text fields and buttons their shared colours and font, and closes the
 * call-out box around a component. The functions keep no state.
 */
#include "editor/PanelStyle.h"

#include "editor/EditorColours.h"

namespace zivu
{
void styleTextField(juce::TextEditor& field, const juce::String& placeholder)
{
    field.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xff1c1c22));
    field.setColour(juce::TextEditor::textColourId, editorColours::primaryText);
    field.setColour(juce::TextEditor::outlineColourId, juce::Colour(0xff2c2c34));
    field.setFont(juce::Font(12.0f));
    // setFont only sets the font for text typed from now on. applyFontToAllText also restyles text
    // already in the field, so both calls are needed.
    field.applyFontToAllText(juce::Font(12.0f));
    field.setTextToShowWhenEmpty(placeholder, editorColours::secondaryText);
}

void styleTextButton(juce::TextButton& button)
{
    button.setColour(juce::TextButton::buttonColourId, juce::Colour(0xff1c1c22));
    button.setColour(juce::TextButton::textColourOffId, editorColours::primaryText);
}

void dismissEnclosingCallOutBox(juce::Component& component)
{
    if (auto* box = component.findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}
} // namespace zivu
