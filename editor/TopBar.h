#pragma once

#include "editor/BarButton.h"
#include "editor/Timeline.h"
#include "editor/TopBarLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zivu
{
class EditorServices;

// The chrome across the top of the window: the bar the window paints (the product word, the
// palette's swatch and the transient message) with its fifteen buttons, and, while a file is
// loaded, the row under it (PAUSE, EJECT, the file's name, the timeline and the play time).
// The buttons and the timeline are children of the window, above the tile overlay; the
// window gives the buttons their actions, and the parts change their texts and states.
// Message thread only; it lives inside its editor.
class TopBar
{
public:
    static constexpr int barHeight = 34;
    static constexpr int timelineHeight = 30;
    static constexpr float messageFontHeight = 10.5f, transportFontHeight = 10.5f;
    // The eight wide buttons and UPDATE show from this window width up.
    static constexpr int wideWidth = 880;

    explicit TopBar(EditorServices& owner);

    // Adds the buttons and the timeline to the window, above the children it holds already.
    void addToWindow();

    // Places the buttons, the transport row and the timeline (bar height 34, row height 30).
    void layout();
    // Which buttons show, as the chrome, the window's width, the build and the announced
    // version say (PAUSE, EJECT and the timeline follow the file: PlaybackController).
    void showButtons(bool updateAvailable);
    // UPDATE, INPUT and PIN shown as the announced version and the chrome say; then the bar
    // laid out and the window repainted.
    void showUpdateAvailability(bool updateAvailable);
    // The bar and the transport row; nothing while the chrome is hidden.
    void paint(juce::Graphics& g);
    void repaintPlayTime();

    // The transient message: shown for seconds on the window's clock (a later one replaces
    // it at once), cleared by the tick once its time is over.
    void showMessage(const juce::String& text, double seconds);
    const juce::String& messageText() const noexcept { return message; }
    void expireMessage(double now);
    // Where the message shows now (nothing while the chrome is hidden): the bar draws it in
    // its middle, the tile overlay in its box under the bar (where that box lies among the
    // tiles' texts is the overlay's: TileOverlay::messageBoxArea).
    MessagePlace messagePlace() const;
    // Logical pixels above the tiles: 0 with the chrome hidden, 64 with a file, else 34.
    int tileTopOffset() const;

    BarButton prevButton { "<" }, nextButton { ">" }, presetButton { "CONTROL ROOM" }, layoutButton { "LAYOUT" },
        paletteButton { "PALETTE" }, autoButton { "AUTO" }, filmButton { "FILM" }, hideButton { "HIDE" },
        settingsButton { "SETTINGS" }, helpButton { "?" }, updateButton { "UPDATE" }, pauseButton { "PAUSE" },
        ejectButton { "EJECT" }, inputButton { "INPUT" }, pinButton { "PIN" };
    Timeline timeline;

private:
    // The bar's free room between its left-hand and right-hand buttons.
    juce::Rectangle<int> barMiddle() const;

    EditorServices& services;
    TransportRow transportRow;
    juce::String message;
    double messageExpiry = 0.0;
};
} // namespace zivu
