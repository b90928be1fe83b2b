#include "editor/AppPrefs.h"
#include "editor/ZivuEditor.h"
#include "engine/StandaloneHooks.h"
#include "engine/ZivuProcessor.h"

#include <cstdio>

// The editor's 50 ms tick: it polls the processor and the canvas and brings the window up
// to date with what changed; the window's own steps, then each part's tick in a fixed order.
namespace zivu
{
void ZivuEditor::timerCallback()
{
    // The end of an offline film is reported once, when the film's file is settled;
    // nothing else happens after it.
    if (processor.offline().active() && processor.offline().finished())
    {
        if (const auto outcome = processor.offline().takeOutcome())
            reportOfflineResult(*outcome);
        return;
    }

    const double time = now();

    if (! focusGrabbed && isShowing())
    {
        focusGrabbed = true;
        grabKeyboardFocus();
    }
    // A window manager hands the window the focus later than it shows, and again after a
    // dialog closes or the window is restored, leaving it on the window itself: the keys
    // work only while the editor (or a child of it) holds it.
    else if (isShowing() && ! hasKeyboardFocus(true))
        if (auto* peer = getPeer(); peer != nullptr && peer->isFocused())
            grabKeyboardFocus();

    // Setting the buttons re-creates the window and its GL context, and with it every tile's
    // content: in an offline render that would restart the contents part-way through the
    // film, at a frame that depends on timing. That window only shows the render's
    // progress and closes by itself, so it keeps the buttons it opened with.
    if (! windowButtonsSet && isStandalone() && isShowing() && ! processor.offline().active())
        if (auto* window = standaloneWindow())
        {
            windowButtonsSet = true;
            window->setTitleBarButtonsRequired(juce::DocumentWindow::allButtons, false);
            if (appPrefs().getBoolValue("pinned", false))
                playbackController.restorePin();
        }

    if (++tickCount % 40 == 0)
    {
        refreshDisplayLimits();
        if (isStandalone() && standaloneHooks().releaseHeadsetInput != nullptr)
        {
            const auto message = standaloneHooks().releaseHeadsetInput();
            if (message.isNotEmpty())
                showMessage(message, 7);
        }
    }

    if (toastText.isNotEmpty() && time > toastExpiry)
    {
        toastText.clear();
        repaint();
    }

    filmController.tick();
    playbackController.tickSource(time);
    lookController.tick();

    if (chromeHidden)
        tileOverlay.repaint();

    filmController.tickRecordingNotice(time);
    playbackController.tick(time);
}

void ZivuEditor::reportOfflineResult(const OfflineOutcome& outcome, bool windowClosing)
{
    std::fprintf(stderr, "%s\n", outcome.line.toRawUTF8());
    std::fflush(stderr);

    if (auto* app = juce::JUCEApplicationBase::getInstance())
    {
        app->setApplicationReturnValue(outcome.status);
        if (! windowClosing)
            app->systemRequestedQuit();
    }
}

} // namespace zivu
