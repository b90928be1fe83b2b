/*
 * The editor window. It connects the bar's buttons and the keys to the look, film, playback and
 * update controllers, hosts the OpenGL canvas that draws the tiles, and keeps the window size
 * within display limits and saved in the processor's state. In the constructor the look state is
 * restored and any environment override applied before the canvas receives its tiles. The
 * destructor lets a film finish or stops it, detaches the GL context, reports any offline result
 * and releases the shared look-and-feel.
 */
#include "editor/ZivuEditor.h"

#include "editor/AppPrefs.h"
#include "editor/KeyTable.h"
#include "engine/ZivuProcessor.h"

#include <cstdlib>

namespace zivu
{
ZivuEditor::ZivuEditor(ZivuProcessor& p, OfflineResultReport report)
    : juce::AudioProcessorEditor(p), processor(p), reportOfflineResult(std::move(report)), canvas(p)
{
    setOpaque(true);
    setLookAndFeel(lookAndFeel);
    // Made the default so menus and call-out boxes use it too, not only this editor's own
    // components.
    juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel);
    addAndMakeVisible(tileOverlay);
    // The bar's buttons lie above the overlay, which takes the mouse everywhere else.
    bar.addToWindow();

    bar.autoButton.onClick = [this] { lookController.cycleAutoInterval(); };
    bar.prevButton.onClick = [this] { lookController.stepPreset(-1); };
    bar.nextButton.onClick = [this] { lookController.stepPreset(+1); };
    bar.presetButton.onClick = [this] { lookController.showPresetMenu(); };
    bar.layoutButton.onClick = [this] { lookController.showGridMenu(); };
    bar.paletteButton.onClick = [this] { lookController.showPaletteMenu(); };
    bar.filmButton.onClick = [this] { filmController.showMenu(); };
    bar.hideButton.onClick = [this] { setChromeHidden(true); };
    bar.settingsButton.onClick = [this] { lookController.showSettings(); };
    bar.helpButton.onClick = [this] { updateController.showAbout(bar.helpButton); };
    bar.inputButton.onClick = [this] { playbackController.toggleSource(); };
    bar.pinButton.onClick = [this] { playbackController.togglePin(); };
    bar.updateButton.onClick = [this] { updateController.showMenu(bar.updateButton); };

    // The film folder is read from the app preferences each time an editor opens.
    processor.film().control().filmFolder = appPrefs().getValue("filmDir");

    if (isStandalone())
    {
        int source = appPrefs().getIntValue("source", 0);
        // An environment value overrides the stored source. Only source 1 leads to a setSource
        // call; any other value leaves the source as it is.
        if (const char* env = std::getenv("ZIVU_SOURCE"))
            source = juce::String(env).getIntValue();
        if (source == 1)
            playbackController.setSource(1, true);
    }

    // Not forced, so a request is sent only when beginUpdateCheck finds one due.
    updateController.start(false);

    bar.pauseButton.onClick = [this] { playbackController.togglePlayback(); };
    bar.ejectButton.onClick = [this] { playbackController.ejectFile(); };

    setWantsKeyboardFocus(true);
    processor.addChangeListener(this);

    lookController.restoreState();

    // Runs after restoreState, so the environment override wins over the saved look.
    if (const char* tilesEnv = std::getenv("ZIVU_TILES"))
        lookController.applyStartupOverride(tilesEnv, std::getenv("ZIVU_LAYOUT"), std::getenv("ZIVU_PALETTE"));

    canvas.setTiles(lookController.tiles());

    glContext.setRenderer(&canvas);
    glContext.setComponentPaintingEnabled(true);
    // The canvas renders continuously. Component painting stays on so the bar painted in paint
    // shows over the GL frame.
    glContext.setContinuousRepainting(true);
    glContext.attachTo(*this);

    const auto state = processor.copyState();
    int w = state.getProperty("w", 1100);
    int h = state.getProperty("h", 680);
    // A saved size below the minimum falls back to 1100 by 680.
    if (w < WindowSizeLimits::minimumWidth || h < WindowSizeLimits::minimumHeight)
    {
        w = 1100;
        h = 680;
    }

    setResizable(true, true);
    // The limits are measured before setSize so the first size is clipped to them; the 50 ms timer
    // drives ticks.
    sizeLimits.refresh();
    startTimer(50);
    // Example: a saved 2000 by 1200 with a largest user area of 1920 by 1040 opens at 1920 by
    // 1040.
    setSize(std::min(w, sizeLimits.limits().getWidth()), std::min(h, sizeLimits.limits().getHeight()));

    auto overlay = processor.getOverlaySettings();
    // Environment values may change the film overlay settings before they are handed back to the
    // processor.
    applyFilmLookEnv(overlay);
    processor.setOverlaySettings(overlay);
    filmController.scheduleTimedFilm();
}

ZivuEditor::~ZivuEditor()
{
    processor.removeChangeListener(this);
    // A film must not outlive its window: it drains and finalises as usual. An offline
    // film whose window closes before its last frame is stopped.
    if (! processor.offline().abandonWithWindow())
        processor.film().writer().stop();
    glContext.detach();
    if (const auto outcome = processor.offline().outcomeAfterWindow(); outcome && reportOfflineResult)
        reportOfflineResult(*outcome, true);
    // Another editor still open keeps the shared look as the default for its menus.
    if (lookAndFeel.getReferenceCount() == 1)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
}

void ZivuEditor::paint(juce::Graphics& g)
{
    bar.paint(g);
}

void ZivuEditor::resized()
{
    tileOverlay.setBounds(getLocalBounds());
    bar.layout();
    // Run on every layout, so the update button follows the current update info.
    bar.showButtons(updateController.info().updateAvailable);
    playbackController.updateTransport();

    // Stored through the canvas settings' atomics, so the canvas reads the bar's height and the
    // chrome state from them.
    canvas.settings.topInset.exchange(bar.tileTopOffset());
    canvas.settings.chromeHidden.exchange(chromeHidden);

    // constrain may post an asynchronous resize, which calls resized again.
    sizeLimits.constrain(now());

    // Only sizes inside the limits are saved, so a size that is about to be corrected is never
    // stored.
    if (sizeLimits.isKeepable(getWidth(), getHeight()))
    {
        processor.editState([this](juce::ValueTree& state) {
            state.setProperty("w", getWidth(), nullptr);
            state.setProperty("h", getHeight(), nullptr);
        });
    }
}

bool ZivuEditor::keyPressed(const juce::KeyPress& key)
{
    // decideKey chooses the action from the key, whether a file is loaded and whether this is
    // standalone. Its consumed flag tells JUCE whether the key was used.
    const auto decision = decideKey(key, processor.fileLoaded(), isStandalone());
    switch (decision.action)
    {
        case KeyAction::showChrome:
            // This action only reveals the chrome; it never hides it.
            if (chromeHidden)
                setChromeHidden(false);
            break;
        case KeyAction::toggleChrome: setChromeHidden(! chromeHidden); break;
        case KeyAction::previousPreset: lookController.stepPreset(-1); break;
        case KeyAction::nextPreset: lookController.stepPreset(+1); break;
        case KeyAction::filmMenu: filmController.showMenu(); break;
        case KeyAction::togglePlayback: playbackController.togglePlayback(); break;
        case KeyAction::seek: playbackController.seekBy(decision.seekSeconds); break;
        case KeyAction::openFile: playbackController.openAudioFile(); break;
        case KeyAction::none: break;
    }
    return decision.consumed;
}

void ZivuEditor::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // Every change the processor broadcasts makes the editor read the look state again.
    lookController.restoreState();
}

void ZivuEditor::timerCallback()
{
    // Called every 50 ms once the constructor starts the timer.
    ticks.tick();
}

bool ZivuEditor::isInterestedInFileDrag(const juce::StringArray& files)
{
    return playbackController.isInterestedInFileDrag(files);
}

void ZivuEditor::fileDragEnter(const juce::StringArray&, int, int)
{
    playbackController.fileDragEnter();
}

void ZivuEditor::fileDragExit(const juce::StringArray&)
{
    playbackController.fileDragExit();
}

void ZivuEditor::filesDropped(const juce::StringArray& files, int, int)
{
    playbackController.filesDropped(files);
}

double ZivuEditor::now() const
{
    // Seconds from the high-resolution millisecond counter; this is the clock constrain uses.
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

bool ZivuEditor::isStandalone() const
{
    return processor.isStandalone();
}

juce::DocumentWindow* ZivuEditor::standaloneWindow() const
{
    // Null when the top-level component is not a DocumentWindow.
    return dynamic_cast<juce::DocumentWindow*>(getTopLevelComponent());
}

void ZivuEditor::setChromeHidden(bool hidden)
{
    chromeHidden = hidden;
    // resized lays the bar out again and passes chromeHidden to the canvas.
    resized();
    repaint();
    // Focus is taken back when the chrome shows again, so the keys reach the editor.
    if (! hidden)
        grabKeyboardFocus();
}

void ZivuEditor::showUpdateAvailability()
{
    bar.showUpdateAvailability(updateController.info().updateAvailable);
}

juce::PopupMenu::Options ZivuEditor::menuOptionsFor(juce::Component& button)
{
    return juce::PopupMenu::Options()
        .withTargetComponent(&button)
        .withParentComponent(button.getParentComponent())
        .withStandardItemHeight(22)
        .withMinimumWidth(160)
        .withMaximumNumColumns(3)
        .withDeletionCheck(*this);
}

void ZivuEditor::showPanel(std::unique_ptr<juce::Component> panel, juce::Component& button)
{
    // The button's screen bounds are converted into this editor's coordinates for the call-out
    // box.
    const auto area = getLocalArea(nullptr, button.getScreenBounds());
    auto& box = juce::CallOutBox::launchAsynchronously(std::move(panel), area, this);
    // Otherwise a click outside the box closes it at once and then reaches whatever lies
    // under it: a tile would open its menu, a bar button its action.
    box.setDismissalMouseClicksAreAlwaysConsumed(true);
}

void ZivuEditor::launchChooser(std::unique_ptr<juce::FileChooser> chooser, int selectWhat,
                               std::function<void(const juce::FileChooser&)> done)
{
    // Kept in a member so the chooser stays alive while it is open; a new launch replaces the
    // previous chooser.
    fileChooser = std::move(chooser);
    fileChooser->launchAsync(juce::FileBrowserComponent::openMode | selectWhat, std::move(done));
}
} // namespace zivu
