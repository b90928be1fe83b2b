/*
 * Lays out and paints the bar at the top of the window and the transport row beneath it, and
 * stores a usable window size in the processor state. resized decides which buttons show from the
 * window's width and the chrome. layoutTopBar places only visible buttons on the right and the
 * INPUT and PIN pair, but places the preset stepper at fixed positions whether it shows or not.
 * barMiddle is the gap left between the two sides, and messagePlace uses it to decide whether
 * paint draws the message in the bar.
 */
#include "editor/EditorColours.h"
#include "editor/PlayTimeText.h"
#include "editor/TopBarLayout.h"
#include "editor/TrackedText.h"
#include "editor/ZivuEditor.h"
#include "engine/ZivuProcessor.h"
#include "visual/Palette.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
// The list runs from right to left: each visible button is placed directly left of the one before,
// with no gap, starting 14 px from the right edge. In a window 1000 wide, a help button 50 wide
// sits at 936..986.
void ZivuEditor::layoutTopBar()
{
    int x = getWidth() - 14;
    for (auto* b : { &helpButton, &updateButton, &settingsButton, &hideButton, &filmButton, &autoButton, &paletteButton,
                     &layoutButton })
    {
        if (! b->isVisible())
            continue;
        const int bw = b->preferredWidth();
        x -= bw;
        b->setBounds(x, 0, bw, barHeight);
    }

    // The stepper gets fixed bounds even when hidden; only its visibility changes with the width.
    prevButton.setBounds(84, 0, 26, barHeight);
    presetButton.setBounds(106, 0, 156, barHeight);
    nextButton.setBounds(262, 0, 26, barHeight);

    // INPUT and PIN follow the stepper at 300, or take the stepper's place at 84 when it is
    // hidden, 8 px apart. An INPUT 60 wide at 300 puts PIN at 368.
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
    // EJECT sits 2 px right of PAUSE, and the row layout starts after EJECT's right edge.
    ejectButton.setBounds(pauseButton.getRight() + 2, barHeight, ejectButton.preferredWidth(), timelineHeight);
    const juce::Font font(transportFontHeight);
    const double length = processor.playLengthSeconds();
    // The time text is measured as "length / length", the width it has when the position reaches
    // the file's end.
    transportRow = transportRowLayout(getWidth(), barHeight, timelineHeight, ejectButton.getRight(),
                                      font.getStringWidthFloat(processor.loadedFileNameOnMessageThread()),
                                      font.getStringWidthFloat(formatTime(length) + " / " + formatTime(length)));
    timeline.setBounds(transportRow.timeline);
}

// The left edge is 10 px past the rightmost visible item on the left; the right edge is 10 px
// before LAYOUT, or SETTINGS when LAYOUT is hidden. On a narrow bar the width is held at 0 rather
// than going negative.
juce::Rectangle<int> ZivuEditor::barMiddle() const
{
    const int left = (pinButton.isVisible()     ? pinButton.getRight()
                      : inputButton.isVisible() ? inputButton.getRight()
                                                : nextButton.getRight())
                     + 10;
    const int right = (layoutButton.isVisible() ? layoutButton.getX() : settingsButton.getX()) - 10;
    return { left, 0, std::max(right - left, 0), barHeight };
}

MessagePlace ZivuEditor::messagePlace() const
{
    // With the chrome hidden a default MessagePlace is returned, and paint returns before reading
    // it anyway.
    if (chromeHidden)
        return {};
    return placeMessage(toastText, juce::Font(messageFontHeight), barMiddle(), getWidth(), tileTopOffset() + 6);
}

void ZivuEditor::resized()
{
    tileOverlay.setBounds(getLocalBounds());
    layoutTopBar();

    const bool shown = ! chromeHidden;
    // Below 880 px the stepper and the bar's menu buttons are hidden while SETTINGS and HELP stay,
    // so a window 879 wide shows only those two on the right.
    const bool wide = shown && getWidth() >= 880;
    for (auto* b : { &prevButton, &nextButton, &presetButton, &layoutButton, &paletteButton, &autoButton, &filmButton,
                     &hideButton })
        b->setVisible(wide);
    settingsButton.setVisible(shown);
    helpButton.setVisible(shown);
    // UPDATE needs both the wide bar and an announced update.
    updateButton.setVisible(wide && updates.info().updateAvailable);
    inputButton.setVisible(shown && isStandalone());
    pinButton.setVisible(shown && isStandalone());

    playbackController.updateTransport();

    // The canvas is told the tiles' top offset and the chrome state through its atomic settings.
    canvas.settings.topInset.exchange(tileTopOffset());
    canvas.settings.chromeHidden.exchange(chromeHidden);

    constrainWindowSize();

    // The size is stored only when it lies within the minimum and the display limits, so a size
    // out of those bounds is not remembered for the next opening.
    if (getWidth() >= minimumWidth && getHeight() >= minimumHeight && getWidth() <= displayLimits.getWidth()
        && getHeight() <= displayLimits.getHeight())
    {
        processor.editState([this](juce::ValueTree& state) {
            state.setProperty("w", getWidth(), nullptr);
            state.setProperty("h", getHeight(), nullptr);
        });
    }
}

void ZivuEditor::paint(juce::Graphics& g)
{
    if (chromeHidden)
        return;

    g.setColour(editorColours::barBackground);
    g.fillRect(0, 0, getWidth(), barHeight);

    g.setColour(editorColours::primaryText);
    g.setFont(juce::Font(12.5f, juce::Font::bold));
    drawTracked(g, "ZIVU", 18.0f, 21.5f, 4.0f, false);

    // A negative palette index leaves the colour at primaryText, so the small square is then drawn
    // in the text colour.
    const int paletteIndex = canvas.settings.palette.load();
    if (paletteIndex >= 0)
    {
        const Rgb stop = paletteFor(paletteIndex).stopB;
        g.setColour(juce::Colour::fromFloatRGBA(stop.r, stop.g, stop.b, 1.0f));
    }
    g.fillRect(70, 15, 4, 4);

    if (processor.fileLoaded())
    {
        // The row under the bar, around PAUSE, EJECT and the timeline.
        g.setColour(editorColours::transportBackground);
        g.fillRect(0, barHeight, getWidth(), timelineHeight);
        // A 1 px line at alpha 15 of 255 marks the top of the transport row.
        g.setColour(juce::Colours::white.withAlpha((juce::uint8) 15));
        g.fillRect(0, barHeight, getWidth(), 1);

        g.setFont(juce::Font(transportFontHeight));
        g.setColour(editorColours::primaryText);
        g.drawText(processor.loadedFileNameOnMessageThread(), transportRow.name, juce::Justification::centredLeft, true);
        g.setColour(editorColours::secondaryText);
        g.drawText(formatTime(processor.playPositionSeconds()) + " / " + formatTime(processor.playLengthSeconds()),
                   transportRow.time, juce::Justification::centredRight, true);
    }

    // A message too long for the bar's middle is drawn under the bar by the tile overlay.
    const auto message = messagePlace();
    // Only the first line is drawn here, centred in the bar's middle.
    if (message.inBar)
    {
        g.setColour(editorColours::secondaryText);
        g.setFont(juce::Font(messageFontHeight));
        g.drawText(message.lines[0], message.area, juce::Justification::centred, false);
    }
}
} // namespace zivu
