#include "editor/PlaybackController.h"

#include "editor/AppPrefs.h"
#include "editor/AudioFileTypes.h"
#include "editor/BarButton.h"
#include "editor/KeptWindowBounds.h"
#include "editor/Timeline.h"
#include "editor/ZivuEditor.h"
#include "engine/ZivuProcessor.h"

namespace zivu
{
bool PlaybackController::updateTransport()
{
    const auto& processor = editor.getProcessor();
    const bool loaded = processor.fileLoaded();
    const bool shown = loaded && ! editor.isChromeHidden();
    const bool playing = processor.filePlaying();
    ui.pause.text = playing ? "PAUSE" : "PLAY";
    ui.pause.active = loaded && playing;
    if (ui.pause.isVisible() != shown)
    {
        ui.pause.setVisible(shown);
        ui.eject.setVisible(shown);
    }
    bool changed = false;
    if (ui.timeline.isVisible() != shown)
    {
        ui.timeline.setVisible(shown);
        changed = true;
    }
    editor.layoutTopBar();
    ui.pause.repaint();
    return changed;
}

void PlaybackController::togglePlayback()
{
    editor.getProcessor().togglePlayback();
    updateTransport();
}

void PlaybackController::seekBy(double seconds)
{
    auto& processor = editor.getProcessor();
    processor.seekSeconds(processor.playPositionSeconds() + seconds);
    ui.timeline.repaint();
}

void PlaybackController::ejectFile()
{
    auto& processor = editor.getProcessor();
    processor.unloadFile();
    editor.resized();
    editor.repaint();
    // The source that takes over from the file.
    editor.showMessage(processor.audioSourceIndex() == 1 ? "system audio" : "live input", 2);
    ui.tileOverlay.repaint();
}

void PlaybackController::setSource(int source, bool quiet)
{
    if (! editor.isStandalone())
        return;

    auto& processor = editor.getProcessor();
    const bool ok = processor.setAudioSource(source == 1 ? 1 : 0);
    if (! ok && ! quiet)
        editor.showMessage("system audio: " + juce::String(processor.systemCapture().error), 7);

    const int s = processor.audioSourceIndex();
    ui.input.text = s == 1 ? "SYSTEM" : "INPUT";
    ui.input.active = s == 1;
    systemSourceStart = s == 1 ? editor.now() : 0.0;
    noAudioNoticeShown = false;
    appPrefs().setValue("source", s);
    appPrefs().saveIfNeeded();
    editor.layoutTopBar();
    ui.input.repaint();
    editor.repaint();
    ui.tileOverlay.repaint();

    if (ok && ! quiet)
        editor.showMessage(s == 1 ? "listening to everything this computer plays" : "listening to the audio input", 3);
}

void PlaybackController::toggleSource()
{
    setSource(editor.getProcessor().audioSourceIndex() == 1 ? 0 : 1, false);
}

void PlaybackController::setPinned(bool pin, bool quiet)
{
    auto* window = editor.standaloneWindow();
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

void PlaybackController::restorePin()
{
    auto* window = editor.standaloneWindow();
    if (window == nullptr)
        return;
    // The window opens with the pinned size and place of the last run; UNPIN gives back
    // the bounds kept when it was pinned, moved onto a display should that one be gone.
    // Bounds that no desktop can have are not kept (the first size then, centred).
    auto kept = parseKeptWindowBounds(appPrefs().getValue("unpinnedBounds")).value_or(juce::Rectangle<int>());
    if (const auto* display = kept.isEmpty() ? nullptr
                                             : juce::Desktop::getInstance().getDisplays().getDisplayForRect(kept))
        kept = kept.constrainedWithin(display->userArea);
    savedWindowBounds = kept;
    pinWindow(*window, true, true);
}

void PlaybackController::pinWindow(juce::DocumentWindow& window, bool pin, bool quiet)
{
    pinned = pin;

    // The window is placed before its always-on-top state changes: here that change makes
    // a new native window, created where the old one stands, and a window manager that is
    // slow to take the new one can lose a move asked of it right after.
    if (pin)
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(window.getBounds());
        const auto area = display != nullptr ? display->userArea : juce::Rectangle<int>(0, 0, 1920, 1080);
        editor.setSize(560, 300);
        window.setTopLeftPosition(area.getX() + area.getWidth() - window.getWidth() - 14, area.getY() + 14);
    }
    else if (savedWindowBounds.getWidth() >= 1 && savedWindowBounds.getHeight() >= 1)
    {
        editor.setSize(savedWindowBounds.getWidth() + editor.getWidth() - window.getWidth(),
                       savedWindowBounds.getHeight() + editor.getHeight() - window.getHeight());
        window.setTopLeftPosition(savedWindowBounds.getPosition());
    }
    else
    {
        editor.setSize(1100, 680);
        window.centreWithSize(window.getWidth(), window.getHeight());
    }
    window.setAlwaysOnTop(pin);

    ui.pin.text = pin ? "UNPIN" : "PIN";
    ui.pin.active = pin;
    appPrefs().setValue("pinned", pin);
    appPrefs().saveIfNeeded();
    editor.layoutTopBar();
    ui.pin.repaint();
    if (! quiet)
        editor.showMessage(pin ? "pinned above everything, top right. Drag it anywhere, UNPIN to go back" : "unpinned",
                           4);
}

void PlaybackController::openAudioFile()
{
    const auto folder = juce::File::getSpecialLocation(juce::File::userMusicDirectory);
    // The chooser dies with the editor, so its handler may hold the plain editor pointer.
    auto* owner = &editor;
    editor.launchChooser(std::make_unique<juce::FileChooser>("Open an audio file", folder, audioDialogPatterns, true),
                         juce::FileBrowserComponent::canSelectFiles, [owner](const juce::FileChooser& chooser) {
                             const auto result = chooser.getResult();
                             if (result.getFullPathName().isNotEmpty() && result.existsAsFile())
                                 owner->loadAudioFile(result);
                         });
}

void PlaybackController::loadAudioFile(const juce::File& file)
{
    auto& processor = editor.getProcessor();
    // A loaded file starts the readings again (the canvas sees the processor's file count).
    if (processor.loadFile(file))
        editor.showMessage("playing " + file.getFileName(), 3);
    else
        editor.showMessage("could not open " + file.getFileName(), 4);
    emptyStateShown = false;
    editor.resized();
    editor.repaint();
    ui.tileOverlay.repaint();
    editor.grabKeyboardFocus();
}

bool PlaybackController::isInterestedInFileDrag(const juce::StringArray& files) const
{
    if (! editor.isStandalone())
        return false;
    for (const auto& path : files)
        if (hasAudioExtension(path))
            return true;
    return false;
}

void PlaybackController::fileDragEnter()
{
    dropHighlight = true;
    ui.tileOverlay.repaint();
}

void PlaybackController::fileDragExit()
{
    dropHighlight = false;
    ui.tileOverlay.repaint();
}

void PlaybackController::filesDropped(const juce::StringArray& files)
{
    dropHighlight = false;
    ui.tileOverlay.repaint();
    for (const auto& path : files)
        if (hasAudioExtension(path))
        {
            editor.loadAudioFile(juce::File(path));
            return;
        }
}

void PlaybackController::tickSource(double time)
{
    auto& processor = editor.getProcessor();
    // A capture that ends while it runs (the device or the sound server went away) goes
    // back to the input as a failed start does.
    if (processor.audioSourceIndex() == 1 && processor.systemCapture().endedOnItsOwn())
    {
        setSource(0, true);
        editor.showMessage("system audio: " + juce::String(processor.systemCapture().error), 7);
    }

    if (processor.audioSourceIndex() == 1 && ! noAudioNoticeShown && systemSourceStart > 0.0
        && time - systemSourceStart > 5.0 && processor.systemCapture().framesSeen.load() == 0)
    {
        noAudioNoticeShown = true;
        editor.showMessage("no system audio arriving: check the default playback device in the system's sound settings",
                           8);
    }
}

void PlaybackController::tick(double time)
{
    const auto& processor = editor.getProcessor();
    const bool chromeHidden = editor.isChromeHidden();
    const bool loaded = processor.fileLoaded();
    if (ui.timeline.isVisible() != loaded && ! chromeHidden)
    {
        editor.resized();
        editor.repaint();
    }

    if (loaded)
    {
        if (processor.filePlaying() != ui.pause.active)
            updateTransport();
        if (! chromeHidden)
            editor.repaintPlayTime(); // the play time moves on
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

    const bool shown = editor.isStandalone() && ! chromeHidden && ! loaded && silenceStart > 0.0
                       && time - silenceStart > 2.0;
    if (shown != emptyStateShown)
    {
        emptyStateShown = shown;
        ui.tileOverlay.repaint();
    }
}
} // namespace zivu
