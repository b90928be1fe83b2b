/*
 * Drives playback and the standalone window. The transport buttons and timeline follow the
 * processor's file state, and the audio source and window pin are switched and stored in the app
 * preferences. Audio files arrive from the open dialog or a drop, and both paths end in
 * loadAudioFile. Outside the standalone these paths return early: setSource tests isStandalone,
 * the pin methods need a standalone window, and drops are refused.
 */
#include "editor/AppPrefs.h"
#include "editor/AudioFileTypes.h"
#include "editor/ZivuEditor.h"
#include "engine/ZivuProcessor.h"

namespace zivu
{
bool ZivuEditor::updateTransport()
{
    const bool loaded = processor.fileLoaded();
    // The transport shows only with a file loaded and the chrome visible.
    const bool shown = loaded && ! chromeHidden;
    const bool playing = processor.filePlaying();
    pauseButton.text = playing ? "PAUSE" : "PLAY";
    // PAUSE is lit only while the file plays.
    pauseButton.active = loaded && playing;
    if (pauseButton.isVisible() != shown)
    {
        pauseButton.setVisible(shown);
        ejectButton.setVisible(shown);
    }
    bool changed = false;
    if (timeline.isVisible() != shown)
    {
        timeline.setVisible(shown);
        changed = true;
    }
    layoutTopBar();
    pauseButton.repaint();
    // Returns true only when the timeline's visibility changed, so a caller can tell whether the
    // layout changed.
    return changed;
}

void ZivuEditor::ejectFile()
{
    processor.unloadFile();
    resized();
    repaint();
    showMessage("live input", 2);
    tileOverlay.repaint();
}

void ZivuEditor::setSource(int source, bool quiet)
{
    if (! isStandalone())
        return;

    // Any source other than 1 asks for 0.
    const bool ok = processor.setAudioSource(source == 1 ? 1 : 0);
    if (! ok && ! quiet)
        showMessage("system audio: " + juce::String(processor.systemCapture().error), 7);

    // The button follows the source the processor reports, which may differ from the one asked
    // for.
    const int s = processor.audioSourceIndex();
    inputButton.text = s == 1 ? "SYSTEM" : "INPUT";
    inputButton.active = s == 1;
    // Switching to system audio stamps the time and clears the no-audio notice, so that notice can
    // show again for this source.
    systemSourceStart = s == 1 ? now() : 0.0;
    noAudioNoticeShown = false;
    appPrefs().setValue("source", s);
    appPrefs().saveIfNeeded();
    layoutTopBar();
    inputButton.repaint();
    repaint();
    tileOverlay.repaint();

    if (ok && ! quiet)
        showMessage(s == 1 ? "listening to everything this computer plays" : "listening to the audio input", 3);
}

void ZivuEditor::toggleSource()
{
    setSource(processor.audioSourceIndex() == 1 ? 0 : 1, false);
}

void ZivuEditor::setPinned(bool pin, bool quiet)
{
    auto* window = standaloneWindow();
    if (window == nullptr)
        return;
    // The place to go back to is kept beside the pin, so that it outlives this window.
    if (pin && ! pinned)
    {
        savedWindowBounds = window->getBounds();
        appPrefs().setValue("unpinnedBounds", savedWindowBounds.toString());
    }
    pinWindow(*window, pin, quiet);
}

void ZivuEditor::restorePin()
{
    auto* window = standaloneWindow();
    if (window == nullptr)
        return;
    // The window opens with the pinned size and place of the last run; UNPIN gives back
    // the bounds kept when it was pinned, moved onto a display should that one be gone.
    auto kept = juce::Rectangle<int>::fromString(appPrefs().getValue("unpinnedBounds"));
    // An empty kept rectangle skips the display lookup.
    if (const auto* display = kept.isEmpty() ? nullptr
                                             : juce::Desktop::getInstance().getDisplays().getDisplayForRect(kept))
        kept = kept.constrainedWithin(display->userArea);
    savedWindowBounds = kept;
    pinWindow(*window, true, true);
}

void ZivuEditor::pinWindow(juce::DocumentWindow& window, bool pin, bool quiet)
{
    pinned = pin;

    // The window is placed before its always-on-top state changes: here that change makes
    // a new native window, created where the old one stands, and a window manager that is
    // slow to take the new one can lose a move asked of it right after.
    if (pin)
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(window.getBounds());
        // With no display found, an area of 1920 by 1080 at the origin is used.
        const auto area = display != nullptr ? display->userArea : juce::Rectangle<int>(0, 0, 1920, 1080);
        setSize(560, 300);
        // The pinned window sits 14 pixels in from the right and top of the display's user area.
        window.setTopLeftPosition(area.getX() + area.getWidth() - window.getWidth() - 14, area.getY() + 14);
    }
    else if (savedWindowBounds.getWidth() >= 1 && savedWindowBounds.getHeight() >= 1)
    {
        // Saved bounds are the window's, so the frame's extra size is taken off. For example, a
        // saved 1100 x 720 window, with a 560 x 300 editor in a 560 x 330 window, gives an editor
        // of 1100 x 690.
        setSize(savedWindowBounds.getWidth() + getWidth() - window.getWidth(),
                savedWindowBounds.getHeight() + getHeight() - window.getHeight());
        window.setTopLeftPosition(savedWindowBounds.getPosition());
    }
    else
    {
        setSize(1100, 680);
        window.centreWithSize(window.getWidth(), window.getHeight());
    }
    // The always-on-top change comes last, after size and place.
    window.setAlwaysOnTop(pin);

    pinButton.text = pin ? "UNPIN" : "PIN";
    pinButton.active = pin;
    appPrefs().setValue("pinned", pin);
    appPrefs().saveIfNeeded();
    layoutTopBar();
    pinButton.repaint();
    if (! quiet)
        showMessage(pin ? "pinned above everything, top right. Drag it anywhere, UNPIN to go back" : "unpinned", 4);
}

void ZivuEditor::openAudioFile()
{
    const auto folder = juce::File::getSpecialLocation(juce::File::userMusicDirectory);
    fileChooser = std::make_unique<juce::FileChooser>("Open an audio file", folder, audioDialogPatterns, true);
    auto* editor = this;
    fileChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             [editor](const juce::FileChooser& chooser) {
                                 const auto result = chooser.getResult();
                                 if (result.getFullPathName().isNotEmpty() && result.existsAsFile())
                                     editor->loadAudioFile(result);
                             });
}

void ZivuEditor::loadAudioFile(const juce::File& file)
{
    if (processor.loadFile(file))
    {
        showMessage("playing " + file.getFileName(), 3);
        // A successful load also asks the engine to reset.
        processor.engine.resetPending.exchange(true);
    }
    else
    {
        showMessage("could not open " + file.getFileName(), 4);
    }
    emptyStateShown = false;
    resized();
    repaint();
    tileOverlay.repaint();
    // Focus returns to the editor so its keys work after the dialog or drop.
    grabKeyboardFocus();
}

bool ZivuEditor::isInterestedInFileDrag(const juce::StringArray& files)
{
    if (! isStandalone())
        return false;
    for (const auto& path : files)
        if (hasAudioExtension(path))
            return true;
    return false;
}

void ZivuEditor::fileDragEnter(const juce::StringArray&, int, int)
{
    dropHighlight = true;
    tileOverlay.repaint();
}

void ZivuEditor::fileDragExit(const juce::StringArray&)
{
    dropHighlight = false;
    tileOverlay.repaint();
}

void ZivuEditor::filesDropped(const juce::StringArray& files, int, int)
{
    dropHighlight = false;
    tileOverlay.repaint();
    for (const auto& path : files)
        if (hasAudioExtension(path))
        {
            loadAudioFile(juce::File(path));
            return;
        }
}
} // namespace zivu
