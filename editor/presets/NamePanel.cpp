#include "editor/presets/NamePanel.h"

#include "editor/PanelStyle.h"

namespace zivu
{
NamePanel::NamePanel()
{
    styleTextField(nameField, "preset name");
    styleTextButton(saveButton);
    addAndMakeVisible(nameField);
    addAndMakeVisible(saveButton);
    saveButton.onClick = [this] { save(); };
    nameField.onReturnKey = [this] { saveButton.triggerClick(); };
    setSize(260, 82);
}

void NamePanel::save()
{
    const auto name = nameField.getText().trim();
    if (name.isNotEmpty() && onSave)
        onSave(name);
    dismissEnclosingCallOutBox(*this);
}

void NamePanel::resized()
{
    auto inner = getLocalBounds().reduced(16, 14);
    nameField.setBounds(inner.removeFromTop(26));
    inner.removeFromTop(8);
    saveButton.setBounds(inner.removeFromTop(std::min(inner.getHeight(), 24)));
}

void NamePanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(panelBackgroundArgb));
}

void NamePanel::visibilityChanged()
{
    if (! isVisible())
        return;
    // The call-out box shows its content before it is itself on screen: the focus is
    // taken once the box has come up.
    juce::Component::SafePointer<juce::TextEditor> field(&nameField);
    juce::MessageManager::callAsync([field] {
        if (field != nullptr && field->isShowing())
            field->grabKeyboardFocus();
    });
}
} // namespace zivu
