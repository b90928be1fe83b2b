#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zivu
{
// The look shared by the small panels that open in call-out boxes (settings, preset name,
// film texts). Message thread.

// The panels' background, filled by their paint.
inline constexpr juce::uint32 panelBackgroundArgb = 0xff111118;

// A text field: dark face, light text, the framework's sans-serif at 12 for all text, the
// placeholder in the secondary text colour.
void styleTextField(juce::TextEditor& field, const juce::String& placeholder);

// A text button: dark face, light text.
void styleTextButton(juce::TextButton& button);

// Closes the first call-out box among the component's parents (asynchronously, as the
// framework does); nothing when it is not in one.
void dismissEnclosingCallOutBox(juce::Component& component);
} // namespace zivu
