#include "editor/PlaybackController.h"

#include "editor/AppPrefs.h"
#include "editor/AudioFileTypes.h"
#include "editor/BarButton.h"
#include "editor/EditorServices.h"
#include "editor/KeptWindowBounds.h"
#include "editor/Timeline.h"
#include "engine/ZivuProcessor.h"
#include "visual/canvas/Canvas.h"
#include "engine/ZivuProcessor.h"

namespace zivu
{
bool PlaybackController::updateTransport()
{
    const auto& processor = services.getProcessor();
    const bool loaded = processor.fileLoaded();
    const bool shown = loaded && ! services.isChromeHidden();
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
    services.layoutTopBar();
    ui.pause.repaint();
    return changed;
}

void PlaybackController::togglePlayback()
{
    services.getProcessor().togglePlayback();
    updateTransport();
}

void PlaybackController::seekBy(double seconds)
{
    auto& processor = services.getProcessor();
    processor.seekSeconds(processor.playPositionSeconds() + seconds);
    ui.timeline.repaint();
}

void PlaybackController::ejectFile()
{
    auto& processor = services.getProcessor();
    processor.unloadFile();
    services.window().resized();
    services.window().repaint();
    // The source that takes over from the file.
    services.showMessage(processor.audioSourceIndex() == 1 ? "system audio" : "live input", 2);
    ui.tileOverlay.repaint();
}

void PlaybackController::setSource(int source, bool quiet)
{
    if (! services.isStandalone())
        return;

    auto& processor = services.getProcessor();
    const bool ok = processor.setAudioSource(source == 1 ? 1 : 0);
    if (! ok && ! quiet)
        services.showMessage("system audio: " + juce::String(processor.systemCapture().error), 7);

    const int s = processor.audioSourceIndex();
    ui.input.text = s == 1 ? "SYSTEM" : "INPUT";
    ui.input.active = s == 1;
    systemSourceStart = s == 1 ? services.now() : 0.0;
    noAudioNoticeShown = false;
    appPrefs().setValue("source", s);
    appPrefs().saveIfNeeded();
    services.layoutTopBar();
    ui.input.repaint();
    services.window().repaint();
    ui.tileOverlay.repaint();

    if (ok && ! quiet)
        services.showMessage(s == 1 ? "listening to everything this computer plays" : "listening to the audio input", 3);
}

void PlaybackController::toggleSource()
{
    setSource(services.getProcessor().audioSourceIndex() == 1 ? 0 : 1, false);
}

void PlaybackController::setPinned(bool pin, bool quiet)
{
    auto* window = services.standaloneWindow();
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
    auto* window = services.standaloneWindow();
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
        services.window().setSize(560, 300);
        window.setTopLeftPosition(area.getX() + area.getWidth() - window.getWidth() - 14, area.getY() + 14);
    }
    else if (savedWindowBounds.getWidth() >= 1 && savedWindowBounds.getHeight() >= 1)
    {
        services.window().setSize(savedWindowBounds.getWidth() + services.window().getWidth() - window.getWidth(),
                       savedWindowBounds.getHeight() + services.window().getHeight() - window.getHeight());
        window.setTopLeftPosition(savedWindowBounds.getPosition());
    }
    else
    {
        services.window().setSize(1100, 680);
        window.centreWithSize(window.getWidth(), window.getHeight());
    }
    window.setAlwaysOnTop(pin);

    ui.pin.text = pin ? "UNPIN" : "PIN";
    ui.pin.active = pin;
    appPrefs().setValue("pinned", pin);
    appPrefs().saveIfNeeded();
    services.layoutTopBar();
    ui.pin.repaint();
    if (! quiet)
        services.showMessage(pin ? "pinned above everything, top right. Drag it anywhere, UNPIN to go back" : "unpinned",
                           4);
}

void PlaybackController::openAudioFile()
{
    const auto folder = juce::File::getSpecialLocation(juce::File::userMusicDirectory);
    // The chooser dies with the window, and this part with it, so its handler may hold this.
    services.launchChooser(std::make_unique<juce::FileChooser>("Open an audio file", folder, audioDialogPatterns, true),
                         juce::FileBrowserComponent::canSelectFiles, [this](const juce::FileChooser& chooser) {
                             const auto result = chooser.getResult();
                             if (result.getFullPathName().isNotEmpty() && result.existsAsFile())
                                 loadAudioFile(result);
                         });
}

void PlaybackController::loadAudioFile(const juce::File& file)
{
    auto& processor = services.getProcessor();
    // A loaded file starts the readings again (the canvas sees the processor's file count).
    if (processor.loadFile(file))
        services.showMessage("playing " + file.getFileName(), 3);
    else
        services.showMessage("could not open " + file.getFileName(), 4);
    emptyStateShown = false;
    services.window().resized();
    services.window().repaint();
    ui.tileOverlay.repaint();
    services.window().grabKeyboardFocus();
}

bool PlaybackController::isInterestedInFileDrag(const juce::StringArray& files) const
{
    if (! services.isStandalone())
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
            loadAudioFile(juce::File(path));
            return;
        }
}

void PlaybackController::tickSource(double time)
{
    auto& processor = services.getProcessor();
    // A capture that ends while it runs (the device or the sound server went away) goes
    // back to the input as a failed start does.
    if (processor.audioSourceIndex() == 1 && processor.systemCapture().endedOnItsOwn())
    {
        setSource(0, true);
        services.showMessage("system audio: " + juce::String(processor.systemCapture().error), 7);
    }

    if (processor.audioSourceIndex() == 1 && ! noAudioNoticeShown && systemSourceStart > 0.0
        && time - systemSourceStart > 5.0 && processor.systemCapture().framesSeen.load() == 0)
    {
        noAudioNoticeShown = true;
        services.showMessage("no system audio arriving: check the default playback device in the system's sound settings",
                           8);
    }
}

void PlaybackController::tick(double time)
{
    const auto& processor = services.getProcessor();
    const bool chromeHidden = services.isChromeHidden();
    const bool loaded = processor.fileLoaded();
    if (ui.timeline.isVisible() != loaded && ! chromeHidden)
    {
        services.window().resized();
        services.window().repaint();
    }

    if (loaded)
    {
        if (processor.filePlaying() != ui.pause.active)
            updateTransport();
        if (! chromeHidden)
            services.repaintPlayTime(); // the play time moves on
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

    const bool shown = services.isStandalone() && ! chromeHidden && ! loaded && silenceStart > 0.0
                       && time - silenceStart > 2.0;
    if (shown != emptyStateShown)
    {
        emptyStateShown = shown;
        ui.tileOverlay.repaint();
    }
}
} // namespace zivu
