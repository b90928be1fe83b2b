#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zivu
{
class EditorServices;
class FilmController;
class LookController;
class PlaybackController;
class TopBar;
class WindowSizeLimits;
struct OfflineOutcome;

// How the end of an offline film is reported: the application's (its line, its exit status
// and, unless the window is closing already, its quit).
using OfflineResultReport = std::function<void(const OfflineOutcome& outcome, bool windowClosing)>;

// The window's parts that its tick drives.
struct TickedParts
{
    TopBar& bar;
    WindowSizeLimits& sizeLimits;
    FilmController& film;
    PlaybackController& playback;
    LookController& look;
    juce::Component& tileOverlay;
};

// The window's 50 ms tick: it polls the processor and the canvas and brings the window up
// to date with what changed. First the window's own steps: the end of an offline film
// (reported once, and then nothing else happens), the keyboard focus, the standalone
// window's title bar, every two seconds the display limits and the headset notice, and the
// message's expiry; then each part's tick, in a fixed order. Message thread only; it lives
// inside its editor.
class EditorTicks
{
public:
    EditorTicks(EditorServices& owner, TickedParts parts, const OfflineResultReport& report)
        : services(owner), parts(parts), reportOfflineResult(report)
    {
    }

    void tick();

private:
    // The editor (or a child) holds the keyboard focus while the window has it.
    void keepFocus();
    // Once the standalone window shows: its title-bar buttons and the pin the last run left.
    void setUpStandaloneWindow();

    EditorServices& services;
    TickedParts parts;
    const OfflineResultReport& reportOfflineResult;
    bool focusGrabbed = false;
    int tickCount = 0;
    bool windowButtonsSet = false;
};
} // namespace zivu
