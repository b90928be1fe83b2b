#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zivu
{
class Canvas;
class ZivuProcessor;
struct OverlaySettings;

// What the window's parts (the top bar, the tile overlay, the tick, and the controllers of
// the look, playback, films and the update check) use of their window, and all they may: the
// window as a component, the processor and the canvas it shows, its message, clock, chrome,
// bar, menus, panels and file chooser, and the two things one part asks of another. The
// editor implements it; a part lives and dies with its editor. Message thread only.
class EditorServices
{
public:
    // The window itself: repainted, laid out and sized by the parts, the parent of their
    // menus and panels. Deferred work keeps a SafePointer to it and does nothing once it
    // has gone.
    virtual juce::Component& window() = 0;
    // The processor and the canvas the window shows.
    virtual ZivuProcessor& getProcessor() = 0;
    virtual Canvas& getCanvas() = 0;

    // The transient message of the top bar, and the text it shows now (empty when none).
    virtual void showMessage(const juce::String& text, double seconds) = 0;
    virtual const juce::String& getToastText() const = 0;

    // The window's clock in seconds (monotonic, compared only with itself).
    virtual double now() const = 0;
    virtual bool isStandalone() const = 0;
    // The standalone window (null in the plug-in).
    virtual juce::DocumentWindow* standaloneWindow() const = 0;
    // The chrome: the bar, its buttons and the transport row, hidden or shown. Hiding or
    // showing lays the window out again and repaints it; showing also takes the keyboard
    // focus.
    virtual bool isChromeHidden() const = 0;
    virtual void setChromeHidden(bool hidden) = 0;

    // The bar laid out again; the play time repainted; the UPDATE, INPUT and PIN buttons
    // shown as the announced version and the chrome say, and the bar laid out.
    virtual void layoutTopBar() = 0;
    virtual void repaintPlayTime() = 0;
    virtual void showUpdateAvailability() = 0;

    // The options of a bar menu under button; a call-out panel that points at a button
    // (the click that closes it does nothing else); the one file chooser (a new one
    // replaces and destroys the last; it dies with the window).
    virtual juce::PopupMenu::Options menuOptionsFor(juce::Component& button) = 0;
    virtual void showPanel(std::unique_ptr<juce::Component> panel, juce::Component& button) = 0;
    virtual void launchChooser(std::unique_ptr<juce::FileChooser> chooser, int selectWhat,
                               std::function<void(const juce::FileChooser&)> done) = 0;

    // What one part asks of another: the editor state saved (the look's), ZIVU_FILM_LOOK
    // applied to title-card settings (the films').
    virtual void saveState() = 0;
    virtual void applyFilmLookEnv(OverlaySettings& settings) = 0;

protected:
    ~EditorServices() = default;
};
} // namespace zivu
