#include "editor/DrawTracked.h"
#include "editor/EditorColours.h"
#include "editor/EditorLogic.h"
#include "editor/ZivuEditor.h"
#include "engine/ZivuProcessor.h"
#include "visual/Palette.h"

#include <algorithm>
#include <cmath>

namespace zivu
{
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

    prevButton.setBounds(84, 0, 26, barHeight);
    presetButton.setBounds(106, 0, 156, barHeight);
    nextButton.setBounds(262, 0, 26, barHeight);

    x = presetButton.isVisible() ? 300 : 84;
    for (auto* b : { &inputButton, &pinButton })
        if (b->isVisible())
        {
            b->setBounds(x, 0, b->preferredWidth(), barHeight);
            x = b->getRight() + 8;
        }
    pauseButton.setBounds(x, 0, pauseButton.preferredWidth(), barHeight);
    ejectButton.setBounds(pauseButton.getRight() + 2, 0, ejectButton.preferredWidth(), barHeight);
}

void ZivuEditor::resized()
{
    tileOverlay.setBounds(getLocalBounds());
    layoutTopBar();

    const bool shown = ! chromeHidden;
    const bool wide = shown && getWidth() >= 880;
    for (auto* b : { &prevButton, &nextButton, &presetButton, &layoutButton, &paletteButton, &autoButton, &filmButton,
                     &hideButton })
        b->setVisible(wide);
    settingsButton.setVisible(shown);
    helpButton.setVisible(shown);
    updateButton.setVisible(wide && updateInfo.updateAvailable);
    inputButton.setVisible(shown && isStandalone());
    pinButton.setVisible(shown && isStandalone());

    updateTransport();
    timeline.setBounds(0, barHeight, getWidth(), timelineHeight);

    canvas.settings.topInset.exchange(tileTopOffset());
    canvas.settings.chromeHidden.exchange(chromeHidden);

    constrainWindowSize();

    if (getWidth() >= minimumWidth && getHeight() >= minimumHeight && getWidth() <= displayLimits.getWidth()
        && getHeight() <= displayLimits.getHeight())
    {
        const juce::ScopedLock sl(processor.stateLock);
        processor.stateTree.setProperty("w", getWidth(), nullptr);
        processor.stateTree.setProperty("h", getHeight(), nullptr);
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

    const int paletteIndex = canvas.settings.palette.load();
    if (paletteIndex >= 0)
    {
        const Rgb stop = paletteFor(paletteIndex).stopB;
        g.setColour(juce::Colour::fromFloatRGBA(stop.r, stop.g, stop.b, 1.0f));
    }
    g.fillRect(70, 15, 4, 4);

    int x = (pinButton.isVisible() ? pinButton.getRight() : inputButton.isVisible() ? inputButton.getRight()
                                                                                       : nextButton.getRight())
            + 10;
    // A message never covers the transport buttons.
    if (ejectButton.isVisible())
        x = std::max(x, ejectButton.getRight() + 10);
    const int right = layoutButton.isVisible() ? layoutButton.getX() : settingsButton.getX();

    if (processor.player.loaded.load())
    {
        const int tx = ejectButton.getRight() + 12;
        const auto time = formatTime(processor.playPositionSeconds()) + " / " + formatTime(processor.playLengthSeconds());
        const juce::Font font(10.5f);
        g.setFont(font);
        const int tw = (int) std::ceil(font.getStringWidthFloat(time));
        const int space = right - tx - 16;
        if (space > tw + 54)
        {
            const int nameW = space - (tw + 14);
            g.setColour(editorColours::primaryText);
            g.drawText(processor.player.fileName, juce::Rectangle<int>(tx, 0, nameW, barHeight),
                       juce::Justification::centredLeft, true);
            g.setColour(editorColours::secondaryText);
            g.drawText(time, juce::Rectangle<int>(tx + nameW + 14, 0, tw, barHeight), juce::Justification::centredLeft, true);
            x = right;
        }
    }

    if (toastText.isNotEmpty() && right - x > 120)
    {
        g.setColour(editorColours::secondaryText);
        g.setFont(juce::Font(10.5f));
        g.drawText(toastText, juce::Rectangle<int>(x, 0, right - x - 10, barHeight), juce::Justification::centred, true);
    }
}
} // namespace zivu
