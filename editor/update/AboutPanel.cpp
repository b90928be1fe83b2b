/*
 * Shows the about panel. The constructor wires both buttons and sizes the panel. paint draws the
 * product word and the body text from bodyLines with the status given at construction, and resized
 * sets the two buttons in one row below the text. The web button opens the product page through
 * openMakerPage, which opens only links on the maker's site. The check button runs the handed-in
 * callback and then closes the call-out box that holds the panel.
 */
#include "editor/update/AboutPanel.h"

#include "editor/EditorColours.h"
#include "editor/TrackedText.h"
#include "editor/update/ProductVersion.h"
#include "editor/update/UpdateBase.h"

namespace zivu
{
AboutPanel::AboutPanel(const juce::String& statusText, std::function<void()> onCheckNow)
    : status(statusText), checkNow(std::move(onCheckNow))
{
    // The button names the maker's site, which stays there with the update check off.
    webButton.setButtonText(makerSiteBase().host);
    webButton.onClick = [this] { openProductPage(); };
    checkButton.onClick = [this] { checkForUpdates(); };
    addAndMakeVisible(checkButton);
    addAndMakeVisible(webButton);
    // Sizing in the constructor gives the panel its 460 x 284 before any box shows it, and it
    // triggers resized, which places the buttons.
    setSize(width, height);
}

juce::StringArray AboutPanel::bodyLines(const juce::String& status)
{
    return { "Audio-reactive visuals and real metering for your master bus.",
             "42 visuals, 14 meters, 14 palettes, film export. Audio passes through untouched, sample for sample.",
             "",
             "Version " + juce::String(productVersion) + "   -   " + status + "   -   Quillfen",
             "",
             "",
             "Keys:  H hide chrome   -   ESC show   -   F film   -   double-click a tile to hide" };
}

void AboutPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff111118));
    g.setColour(editorColours::primaryText);
    g.setFont(juce::Font(13.0f, juce::Font::bold));
    drawTracked(g, "ZIVU", 22.0f, 34.0f, 4.0f, false);

    g.setColour(editorColours::secondaryText);
    g.setFont(juce::Font(11.0f));
    // The text box allows nine lines, two more than the seven that bodyLines gives (blank ones
    // included), so a status line that wraps still fits.
    g.drawFittedText(bodyLines(status).joinIntoString("\n"), juce::Rectangle<int>(22, 48, 416, 150),
                     juce::Justification::topLeft, 9);
}

void AboutPanel::resized()
{
    // The web button ends at x 438 (340 + 98), the same right edge as the body text (22 + 416).
    checkButton.setBounds(206, 242, 128, 26);
    webButton.setBounds(340, 242, 98, 26);
}

void AboutPanel::openProductPage()
{
    openMakerPage(productPageUrl(makerSiteBase()));
}

void AboutPanel::checkForUpdates()
{
    if (checkNow)
        checkNow();
    // The callback runs before the box is dismissed, while the panel is still in place; outside a
    // call-out box only the callback runs.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}
} // namespace zivu
