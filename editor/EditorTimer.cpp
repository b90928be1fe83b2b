#include "editor/AppPrefs.h"
#include "editor/FilmOutcome.h"
#include "editor/ZivuEditor.h"
#include "engine/StandaloneHooks.h"
#include "engine/ZivuProcessor.h"
#include "platform/ShellOpen.h"

#include <cstdio>

// The editor's 50 ms tick: it polls the processor and the canvas and brings the window up
// to date with what changed.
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
                restorePin();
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

    timerFilmSteps();

    // A capture that ends while it runs (the device or the sound server went away) goes
    // back to the input as a failed start does.
    if (processor.audioSourceIndex() == 1 && processor.systemCapture().endedOnItsOwn())
    {
        setSource(0, true);
        showMessage("system audio: " + juce::String(processor.systemCapture().error), 7);
    }

    if (processor.audioSourceIndex() == 1 && ! noAudioNoticeShown && systemSourceStart > 0.0
        && time - systemSourceStart > 5.0 && processor.systemCapture().framesSeen.load() == 0)
    {
        noAudioNoticeShown = true;
        showMessage("no system audio arriving: check the default playback device in the system's sound settings", 8);
    }

    if (presetName.toUpperCase() != presetButton.text)
    {
        presetButton.text = presetName.toUpperCase();
        layoutTopBar();
        presetButton.repaint();
    }

    if (canvas.settings.autoCycleBars.load() > 0)
    {
        const auto current = canvas.copyCurrentTiles();
        if (current.size() == tiles.size() && current != tiles)
        {
            tiles = current;
            saveState();
            tileOverlay.repaint();
        }
    }

    // A click on the loudness meter's target line changes the look like any other change.
    if (canvas.settings.loudnessTarget.load() != savedLoudnessTarget)
        saveState();

    if (chromeHidden)
        tileOverlay.repaint();

    if (recordingShown && ((int) (2.0 * time)) % 2 == 1 && toastText != "filming...")
        showMessage("filming...", 1);

    timerAudioSteps(time);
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

void ZivuEditor::timerFilmSteps()
{
    auto& film = processor.film().control();
    if (film.finished.exchange(false))
    {
        const juce::File file(film.outputPath);
        const auto outcome = filmFinishedOutcome(film.lastError, file);
        film.lastError.clear();
        showMessage(outcome.message, outcome.seconds);
        if (outcome.deleteFile)
            file.deleteFile();
        if (outcome.reveal)
            revealInFileManager(file);
        recordingShown = false;
        filmButton.text = "FILM";
        filmButton.alert = false;
        layoutTopBar();
        filmButton.repaint();
    }

    if (processor.film().recording() && ! recordingShown)
    {
        recordingShown = true;
        filmButton.text = "STOP";
        filmButton.alert = true;
        layoutTopBar();
        filmButton.repaint();
    }
}

void ZivuEditor::timerAudioSteps(double time)
{
    const bool loaded = processor.fileLoaded();
    if (timeline.isVisible() != loaded && ! chromeHidden)
    {
        resized();
        repaint();
    }

    if (loaded)
    {
        if (processor.filePlaying() != pauseButton.active)
            updateTransport();
        if (! chromeHidden)
            repaint(transportRow.time); // the play time moves on
    }

    if (processor.engine.momentaryLufs.load() < -60.0f)
    {
        if (silenceStart == 0.0)
            silenceStart = time;
    }
    else
    {
        silenceStart = 0.0;
    }

    const bool shown = isStandalone() && ! chromeHidden && ! loaded && silenceStart > 0.0 && time - silenceStart > 2.0;
    if (shown != emptyStateShown)
    {
        emptyStateShown = shown;
        tileOverlay.repaint();
    }
}
} // namespace zivu
