#include "editor/ZivuEditor.h"

#include "editor/AppPrefs.h"
#include "editor/KeyTable.h"
#include "engine/ZivuProcessor.h"

#include <cstdlib>

namespace zivu
{
ZivuEditor::ZivuEditor(ZivuProcessor& p) : juce::AudioProcessorEditor(p), processor(p), canvas(p)
{
    setOpaque(true);
    setLookAndFeel(lookAndFeel);
    juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel);
    addAndMakeVisible(tileOverlay);

    for (auto* b : { &prevButton, &nextButton, &presetButton, &layoutButton, &paletteButton, &autoButton, &filmButton,
                     &hideButton, &settingsButton, &helpButton })
        addAndMakeVisible(*b);
    autoButton.onClick = [this] { cycleAutoInterval(); };
    prevButton.onClick = [this] { stepPreset(-1); };
    nextButton.onClick = [this] { stepPreset(+1); };
    presetButton.onClick = [this] { showPresetMenu(); };
    layoutButton.onClick = [this] { showGridMenu(); };
    paletteButton.onClick = [this] { showPaletteMenu(); };
    filmButton.onClick = [this] { showFilmMenu(); };
    hideButton.onClick = [this] { setChromeHidden(true); };
    settingsButton.onClick = [this] { showSettings(); };
    helpButton.onClick = [this] { showAbout(); };

    addChildComponent(pauseButton);
    addChildComponent(ejectButton);
    addChildComponent(timeline);
    addChildComponent(inputButton);
    inputButton.onClick = [this] { toggleSource(); };
    addChildComponent(pinButton);
    pinButton.onClick = [this] { playbackController.togglePin(); };
    addChildComponent(updateButton);
    updateButton.accent = juce::Colour(0xffb8f2e6);
    updateButton.active = true;
    updateButton.onClick = [this] { showUpdateMenu(); };

    processor.film().control().filmFolder = appPrefs().getValue("filmDir");

    if (isStandalone())
    {
        int source = appPrefs().getIntValue("source", 0);
        if (const char* env = std::getenv("ZIVU_SOURCE"))
            source = juce::String(env).getIntValue();
        if (source == 1)
            playbackController.setSource(1, true);
    }

    startUpdateCheck(false);

    pauseButton.onClick = [this] { playbackController.togglePlayback(); };
    ejectButton.onClick = [this] { playbackController.ejectFile(); };

    setWantsKeyboardFocus(true);
    processor.addChangeListener(this);

    lookController.restoreState();

    if (const char* tilesEnv = std::getenv("ZIVU_TILES"))
        lookController.applyStartupOverride(tilesEnv, std::getenv("ZIVU_LAYOUT"), std::getenv("ZIVU_PALETTE"));

    canvas.setTiles(getTiles());

    glContext.setRenderer(&canvas);
    glContext.setComponentPaintingEnabled(true);
    glContext.setContinuousRepainting(true);
    glContext.attachTo(*this);

    const auto state = processor.copyState();
    int w = state.getProperty("w", 1100);
    int h = state.getProperty("h", 680);
    if (w < minimumWidth || h < minimumHeight)
    {
        w = 1100;
        h = 680;
    }

    setResizable(true, true);
    refreshDisplayLimits();
    startTimer(50);
    setSize(std::min(w, displayLimits.getWidth()), std::min(h, displayLimits.getHeight()));

    auto overlay = processor.getOverlaySettings();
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
    if (const auto outcome = processor.offline().outcomeAfterWindow())
        reportOfflineResult(*outcome, true);
    // Another editor still open keeps the shared look as the default for its menus.
    if (lookAndFeel.getReferenceCount() == 1)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
}

bool ZivuEditor::isStandalone() const
{
    return processor.isStandalone();
}

double ZivuEditor::now() const
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

void ZivuEditor::showMessage(const juce::String& text, double seconds)
{
    toastText = text;
    toastExpiry = now() + seconds;
    repaint();
}

void ZivuEditor::setChromeHidden(bool hidden)
{
    chromeHidden = hidden;
    resized();
    repaint();
    if (! hidden)
        grabKeyboardFocus();
}

int ZivuEditor::tileTopOffset() const
{
    if (chromeHidden)
        return 0;
    return processor.fileLoaded() ? barHeight + timelineHeight : barHeight;
}

juce::Rectangle<int> ZivuEditor::emptyStateBox() const
{
    return { (getWidth() - 420) / 2, getHeight() - 100, 420, 64 };
}

void ZivuEditor::changeListenerCallback(juce::ChangeBroadcaster*)
{
    lookController.restoreState();
}

bool ZivuEditor::keyPressed(const juce::KeyPress& key)
{
    const auto decision = decideKey(key, processor.fileLoaded(), isStandalone());
    switch (decision.action)
    {
        case KeyAction::showChrome:
            if (chromeHidden)
            {
                chromeHidden = false;
                resized();
                repaint();
                grabKeyboardFocus();
            }
            break;
        case KeyAction::toggleChrome: setChromeHidden(! chromeHidden); break;
        case KeyAction::previousPreset: stepPreset(-1); break;
        case KeyAction::nextPreset: stepPreset(+1); break;
        case KeyAction::filmMenu: showFilmMenu(); break;
        case KeyAction::togglePlayback: playbackController.togglePlayback(); break;
        case KeyAction::seek: playbackController.seekBy(decision.seekSeconds); break;
        case KeyAction::openFile: openAudioFile(); break;
        case KeyAction::none: break;
    }
    return decision.consumed;
}

void ZivuEditor::refreshDisplayLimits()
{
    int width = 0, height = 0;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        width = std::max(width, display.userArea.getWidth());
        height = std::max(height, display.userArea.getHeight());
    }
    if (width < minimumWidth || height < minimumHeight)
    {
        width = 3840;
        height = 2160;
    }
    const juce::Rectangle<int> limits(0, 0, width, height);
    if (limits == displayLimits)
        return;
    displayLimits = limits;
    setResizeLimits(minimumWidth, minimumHeight, std::max(width, minimumWidth), std::max(height, minimumHeight));
}

void ZivuEditor::constrainWindowSize()
{
    if (displayLimits.getWidth() <= 0 || displayLimits.getHeight() <= 0)
        return;
    int maxW = displayLimits.getWidth(), maxH = displayLimits.getHeight();
    if (getPeer() != nullptr)
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(getScreenBounds()))
        {
            maxW = std::min(maxW, display->userArea.getWidth());
            maxH = std::min(maxH, display->userArea.getHeight());
        }
    const int w = getWidth() < minimumWidth ? minimumWidth : std::min(getWidth(), std::max(maxW, minimumWidth));
    const int h = getHeight() < minimumHeight ? minimumHeight : std::min(getHeight(), std::max(maxH, minimumHeight));
    if (w == getWidth() && h == getHeight())
        return;

    if (! sizeCorrection.allow(now()))
        return;

    juce::Component::SafePointer<ZivuEditor> safe(this);
    juce::MessageManager::callAsync([safe, w, h] {
        if (safe != nullptr && (safe->getWidth() != w || safe->getHeight() != h))
            safe->setBounds(safe->getX(), safe->getY(), w, h);
    });
}

juce::DocumentWindow* ZivuEditor::standaloneWindow() const
{
    return dynamic_cast<juce::DocumentWindow*>(getTopLevelComponent());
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
    const auto area = getLocalArea(nullptr, button.getScreenBounds());
    auto& box = juce::CallOutBox::launchAsynchronously(std::move(panel), area, this);
    // Otherwise a click outside the box closes it at once and then reaches whatever lies
    // under it: a tile would open its menu, a bar button its action.
    box.setDismissalMouseClicksAreAlwaysConsumed(true);
}

void ZivuEditor::launchChooser(std::unique_ptr<juce::FileChooser> chooser, int selectWhat,
                               std::function<void(const juce::FileChooser&)> done)
{
    fileChooser = std::move(chooser);
    fileChooser->launchAsync(juce::FileBrowserComponent::openMode | selectWhat, std::move(done));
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

} // namespace zivu
