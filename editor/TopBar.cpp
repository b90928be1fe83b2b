/*
 * The bar owns its buttons and timeline, but addToWindow makes them children of the window.
 * showButtons and showUpdateAvailability choose which of them show. layout then places only the
 * visible right-hand buttons, and barMiddle measures the free room from the bounds layout left.
 * messagePlace uses that room to decide whether the transient message fits in the bar, so
 * visibility, then layout, then paint is the order that keeps them consistent. The message lives
 * until the tick passes its expiry to expireMessage.
 */
#include "editor/TopBar.h"

#include "editor/EditorColours.h"
#include "editor/EditorServices.h"
#include "editor/PlayTimeText.h"
#include "editor/TrackedText.h"
#include "engine/ZivuProcessor.h"
#include "visual/canvas/Canvas.h"
#include "visual/Palette.h"

#include <algorithm>

namespace zivu
{
// The timeline's played part takes the accent of the bar's buttons (the palette's).
TopBar::TopBar(EditorServices& owner) : timeline(owner.getProcessor(), presetButton), services(owner)
{
    // UPDATE keeps a fixed accent of its own and is always drawn active, unlike the buttons that
    // take the palette's.
    updateButton.accent = juce::Colour(0xffb8f2e6);
    updateButton.active = true;
}

void TopBar::addToWindow()
{
    auto& window = services.window();
    // These start visible; showButtons hides them later as the chrome and the window's width say.
    for (auto* b : { &prevButton, &nextButton, &presetButton, &layoutButton, &paletteButton, &autoButton, &filmButton,
                     &hideButton, &settingsButton, &helpButton })
        window.addAndMakeVisible(*b);
    // Shown later, as the file, the build and the update check say.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &pauseButton, &ejectButton, &timeline,
                                                                         &inputButton, &pinButton, &updateButton })
        window.addChildComponent(*c);
}

void TopBar::layout()
{
    const int width = services.window().getWidth();
    // Packs the right-hand buttons leftwards from 14 pixels in, each just left of the previous
    // visible one. A hidden button takes no room, so with UPDATE hidden SETTINGS sits right beside
    // ?.
    int x = width - 14;
    for (auto* b : { &helpButton, &updateButton, &settingsButton, &hideButton, &filmButton, &autoButton, &paletteButton,
                     &layoutButton })
    {
        if (! b->isVisible())
            continue;
        const int bw = b->preferredWidth();
        x -= bw;
        b->setBounds(x, 0, bw, barHeight);
    }

    // The preset group keeps fixed places even while hidden. barMiddle then still measures from
    // nextButton's right edge at 288.
    prevButton.setBounds(84, 0, 26, barHeight);
    presetButton.setBounds(106, 0, 156, barHeight);
    nextButton.setBounds(262, 0, 26, barHeight);

    // INPUT and PIN follow the preset group at 300, or take its place at 84 when it is hidden, 8
    // pixels apart.
    x = presetButton.isVisible() ? 300 : 84;
    for (auto* b : { &inputButton, &pinButton })
        if (b->isVisible())
        {
            b->setBounds(x, 0, b->preferredWidth(), barHeight);
            x = b->getRight() + 8;
        }

    // The file's controls and facts have a row of their own under the bar: beside the
    // bar's fourteen buttons they leave no room at ordinary widths.
    pauseButton.setBounds(5, barHeight, pauseButton.preferredWidth(), timelineHeight);
    ejectButton.setBounds(pauseButton.getRight() + 2, barHeight, ejectButton.preferredWidth(), timelineHeight);
    const juce::Font font(transportFontHeight);
    auto& processor = services.getProcessor();
    const double length = processor.playLengthSeconds();
    // The time field is sized by the full length on both sides of the slash, so its width does not
    // change as the position moves.
    transportRow = transportRowLayout(width, barHeight, timelineHeight, ejectButton.getRight(),
                                      font.getStringWidthFloat(processor.loadedFileNameOnMessageThread()),
                                      font.getStringWidthFloat(formatTime(length) + " / " + formatTime(length)));
    timeline.setBounds(transportRow.timeline);
}

void TopBar::showButtons(bool updateAvailable)
{
    const bool shown = ! services.isChromeHidden();
    // Under 880 pixels the eight wide buttons hide even with the chrome shown; SETTINGS and ?
    // stay.
    const bool wide = shown && services.window().getWidth() >= wideWidth;
    for (auto* b : { &prevButton, &nextButton, &presetButton, &layoutButton, &paletteButton, &autoButton, &filmButton,
                     &hideButton })
        b->setVisible(wide);
    settingsButton.setVisible(shown);
    helpButton.setVisible(shown);
    updateButton.setVisible(wide && updateAvailable);
    inputButton.setVisible(shown && services.isStandalone());
    pinButton.setVisible(shown && services.isStandalone());
}

void TopBar::showUpdateAvailability(bool updateAvailable)
{
    const bool shown = ! services.isChromeHidden();
    updateButton.setVisible(shown && updateAvailable);
    inputButton.setVisible(shown && services.isStandalone());
    pinButton.setVisible(shown && services.isStandalone());
    // A change in visibility shifts the right-hand buttons, so the bar is laid out again.
    layout();
    services.window().repaint();
}

juce::Rectangle<int> TopBar::barMiddle() const
{
    // The left edge is the rightmost visible left-hand button, and the right edge is LAYOUT, or
    // SETTINGS while the wide buttons are hidden. On a narrow window the two can cross, and the
    // max makes the width 0.
    const int left = (pinButton.isVisible()     ? pinButton.getRight()
                      : inputButton.isVisible() ? inputButton.getRight()
                                                : nextButton.getRight())
                     + 10;
    const int right = (layoutButton.isVisible() ? layoutButton.getX() : settingsButton.getX()) - 10;
    return { left, 0, std::max(right - left, 0), barHeight };
}

void TopBar::showMessage(const juce::String& text, double seconds)
{
    message = text;
    // A new message overwrites both the text and the expiry, so the earlier one is gone at once.
    messageExpiry = services.now() + seconds;
    services.window().repaint();
}

void TopBar::expireMessage(double now)
{
    // A message stays while now equals its expiry and clears only once past it. With no message
    // there is no repaint on each tick.
    if (message.isEmpty() || now <= messageExpiry)
        return;
    message.clear();
    services.window().repaint();
}

MessagePlace TopBar::messagePlace() const
{
    if (services.isChromeHidden())
        return {};
    // The place below the bar starts 6 pixels under the top of the tiles, so it clears the
    // transport row when a file is loaded.
    return placeMessage(message, juce::Font(messageFontHeight), barMiddle(), services.window().getWidth(),
                        tileTopOffset() + 6);
}

int TopBar::tileTopOffset() const
{
    if (services.isChromeHidden())
        return 0;
    // 34 + 30 = 64 with a file loaded, as the transport row adds its height.
    return services.getProcessor().fileLoaded() ? barHeight + timelineHeight : barHeight;
}

void TopBar::repaintPlayTime()
{
    // Only the time's rectangle is repainted, not the whole window.
    services.window().repaint(transportRow.time);
}

void TopBar::paint(juce::Graphics& g)
{
    if (services.isChromeHidden())
        return;

    const int width = services.window().getWidth();
    g.setColour(editorColours::barBackground);
    g.fillRect(0, 0, width, barHeight);

    g.setColour(editorColours::primaryText);
    g.setFont(juce::Font(12.5f, juce::Font::bold));
    drawTracked(g, "ZIVU", 18.0f, 21.5f, 4.0f, false);

    // With a negative palette index the swatch keeps the primary text colour set above.
    const int paletteIndex = services.getCanvas().settings.palette.load();
    if (paletteIndex >= 0)
    {
        const Rgb stop = paletteFor(paletteIndex).stopB;
        g.setColour(juce::Colour::fromFloatRGBA(stop.r, stop.g, stop.b, 1.0f));
    }
    g.fillRect(70, 15, 4, 4);

    auto& processor = services.getProcessor();
    if (processor.fileLoaded())
    {
        // The row under the bar, around PAUSE, EJECT and the timeline.
        g.setColour(editorColours::transportBackground);
        g.fillRect(0, barHeight, width, timelineHeight);
        g.setColour(juce::Colours::white.withAlpha((juce::uint8) 15));
        g.fillRect(0, barHeight, width, 1);

        g.setFont(juce::Font(transportFontHeight));
        g.setColour(editorColours::primaryText);
        g.drawText(processor.loadedFileNameOnMessageThread(), transportRow.name, juce::Justification::centredLeft, true);
        g.setColour(editorColours::secondaryText);
        g.drawText(formatTime(processor.playPositionSeconds()) + " / " + formatTime(processor.playLengthSeconds()),
                   transportRow.time, juce::Justification::centredRight, true);
    }

    // A message too long for the bar's middle is drawn under the bar by the tile overlay.
    const auto place = messagePlace();
    if (place.inBar)
    {
        g.setColour(editorColours::secondaryText);
        g.setFont(juce::Font(messageFontHeight));
        // In the bar the message takes one line only, its first.
        g.drawText(place.lines[0], place.area, juce::Justification::centred, false);
    }
}
} // namespace zivu
