#include "editor/EditorTicks.h"

#include "editor/AppPrefs.h"
#include "editor/EditorServices.h"
#include "editor/film/FilmController.h"
#include "editor/LookController.h"
#include "editor/PlaybackController.h"
#include "editor/TopBar.h"
#include "editor/WindowSizeLimits.h"
#include "engine/StandaloneHooks.h"
#include "engine/ZivuProcessor.h"

namespace zivu
{
void EditorTicks::tick()
{
    // The end of an offline film is reported once, when the film's file is settled;
    // nothing else happens after it.
    auto& offline = services.getProcessor().offline();
    if (offline.active() && offline.finished())
    {
        if (const auto outcome = offline.takeOutcome(); outcome && reportOfflineResult)
            reportOfflineResult(*outcome, false);
        return;
    }

    const double time = services.now();
    keepFocus();
    setUpStandaloneWindow();

    if (++tickCount % 40 == 0)
    {
        parts.sizeLimits.refresh();
        if (services.isStandalone() && standaloneHooks().releaseHeadsetInput != nullptr)
        {
            const auto message = standaloneHooks().releaseHeadsetInput();
            if (message.isNotEmpty())
                services.showMessage(message, 7);
        }
    }

    parts.bar.expireMessage(time);

    parts.film.tick();
    parts.playback.tickSource(time);
    parts.look.tick();

    if (services.isChromeHidden())
        parts.tileOverlay.repaint();

    parts.film.tickRecordingNotice(time);
    parts.playback.tick(time);
}

void EditorTicks::keepFocus()
{
    auto& window = services.window();
    if (! focusGrabbed && window.isShowing())
    {
        focusGrabbed = true;
        window.grabKeyboardFocus();
    }
    // A window manager hands the window the focus later than it shows, and again after a
    // dialog closes or the window is restored, leaving it on the window itself: the keys
    // work only while the editor (or a child of it) holds it.
    else if (window.isShowing() && ! window.hasKeyboardFocus(true))
        if (auto* peer = window.getPeer(); peer != nullptr && peer->isFocused())
            window.grabKeyboardFocus();
}

void EditorTicks::setUpStandaloneWindow()
{
    // Setting the buttons re-creates the window and its GL context, and with it every tile's
    // content: in an offline render that would restart the contents part-way through the
    // film, at a frame that depends on timing. That window only shows the render's
    // progress and closes by itself, so it keeps the buttons it opened with.
    if (windowButtonsSet || ! services.isStandalone() || ! services.window().isShowing()
        || services.getProcessor().offline().active())
        return;
    if (auto* window = services.standaloneWindow())
    {
        windowButtonsSet = true;
        window->setTitleBarButtonsRequired(juce::DocumentWindow::allButtons, false);
        if (appPrefs().getBoolValue("pinned", false))
            parts.playback.restorePin();
    }
}
} // namespace zivu
