#include "app/standalone/ZivuStandaloneWindow.h"

#include "app/standalone/X11WindowName.h"
#include "editor/AppPrefs.h"
#include "editor/KeptWindowBounds.h"
#include "editor/ZivuEditor.h"
#include "engine/OfflineRender.h"

#include <cstdio>

namespace zivu
{
ZivuStandaloneWindow::ZivuStandaloneWindow(const juce::String& title, juce::PropertySet* settings)
    : juce::DocumentWindow(title, juce::Colours::black, juce::DocumentWindow::allButtons, false)
{
    setTitleBarButtonsRequired(juce::DocumentWindow::allButtons, false);
    juce::Component::addAndMakeVisible(optionsButton);
    optionsButton.setTriggeredOnMouseDown(true);
    optionsButton.onClick = [this] { showOptionsMenu(); };

    holder = std::make_unique<ZivuPluginHolder>(settings);
    if (! offlineRenderRequested())
        soundServer = std::make_unique<SoundServerRecovery>(*holder);
    showEditor();

    // A place that no desktop has, or the framework's -100 for none, is no place: the
    // window opens centred.
    std::optional<juce::Point<int>> stored;
    if (settings != nullptr)
        stored = parseKeptWindowPlace(settings->getValue("windowX"), settings->getValue("windowY"));
    if (stored.has_value() && (stored->x == -100 || stored->y == -100))
        stored.reset();
    placeOnScreen(stored);

    // The native window is made once, as the editor will want it when it shows: with all
    // three buttons, and above everything when it opens pinned. A change of either later
    // makes a new native window, and a close request sent to the old one in the meantime
    // would be lost.
    setAlwaysOnTop(! offlineRenderRequested() && appPrefs().getBoolValue("pinned", false));
    addToDesktop();
    timerCallback();
    startTimer(100);
}

void ZivuStandaloneWindow::timerCallback()
{
    void* window = getWindowHandle();
    if (window != nullptr && window != namedWindow)
    {
        namedWindow = window;
        setNetWmName(window, getName());
    }
    if (soundServer != nullptr)
        say(soundServer->tick());
}

void ZivuStandaloneWindow::say(const juce::String& text)
{
    if (text.isEmpty())
        return;
    std::fprintf(stderr, "ZIVU: %s\n", text.toRawUTF8());
    std::fflush(stderr);
    if (auto* editor = dynamic_cast<ZivuEditor*>(getContentComponent()))
        editor->services().showMessage(text, 7);
}

void ZivuStandaloneWindow::placeOnScreen(std::optional<juce::Point<int>> stored)
{
    // The whole window, title bar included, stays on the display it opens on.
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto wanted = juce::Rectangle<int>(getWidth(), getHeight()).withPosition(stored.value_or(juce::Point<int>()));
    const auto* display = stored.has_value() ? displays.getDisplayForRect(wanted) : displays.getPrimaryDisplay();
    if (display == nullptr)
    {
        centreWithSize(getWidth(), getHeight());
        return;
    }
    const auto area = display->userArea;
    const int w = std::min(getWidth(), area.getWidth()), h = std::min(getHeight(), area.getHeight());
    const int x = stored.has_value() ? stored->x : area.getCentreX() - w / 2;
    const int y = stored.has_value() ? stored->y : area.getCentreY() - h / 2;
    setBounds(juce::jlimit(area.getX(), area.getRight() - w, x), juce::jlimit(area.getY(), area.getBottom() - h, y), w, h);
}

ZivuStandaloneWindow::~ZivuStandaloneWindow()
{
    stopTimer();
    if (auto* settings = holder->settings.get())
    {
        settings->setValue("windowX", getX());
        settings->setValue("windowY", getY());
    }
    holder->stopPlaying();
    dropEditor();
    if (soundServer != nullptr)
        soundServer->settleBeforeClosing();
    soundServer = nullptr;
    if (holder->gaveUpADevice())
    {
        // The framework's device manager would close a device that waits for a sound server
        // that went away: the holder is left as it is, its processor deleted.
        holder->endKeepingStuckDevices();
        (void) holder.release();
    }
    holder = nullptr;
}

void ZivuStandaloneWindow::showEditor()
{
    auto* processor = holder->processor.get();
    if (processor == nullptr)
        return;
    if (auto* editor = processor->createEditorIfNeeded())
    {
        setContentOwned(editor, true);
        setResizable(editor->isResizable(), false);
        if (auto* limits = editor->getConstrainer())
        {
            const auto border = getContentComponentBorder();
            setResizeLimits(limits->getMinimumWidth() + border.getLeftAndRight(),
                            limits->getMinimumHeight() + border.getTopAndBottom(),
                            limits->getMaximumWidth() + border.getLeftAndRight(),
                            limits->getMaximumHeight() + border.getTopAndBottom());
        }
    }
}

void ZivuStandaloneWindow::dropEditor()
{
    // The processor must hear of its editor's end before the editor goes.
    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*>(getContentComponent()))
        if (auto* processor = holder->processor.get())
            processor->editorBeingDeleted(editor);
    clearContentComponent();
}

void ZivuStandaloneWindow::closeButtonPressed()
{
    holder->savePluginState();
    juce::JUCEApplicationBase::quit();
}

void ZivuStandaloneWindow::resized()
{
    juce::DocumentWindow::resized();
    optionsButton.setBounds(8, 6, 60, getTitleBarHeight() - 8);
}

void ZivuStandaloneWindow::showOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, "Audio/MIDI Settings...", holder->liveDeviceManager() != nullptr);
    menu.addSeparator();
    menu.addItem(2, "Save current state...");
    menu.addItem(3, "Load a saved state...");
    menu.addSeparator();
    menu.addItem(4, "Reset to default state");

    juce::Component::SafePointer<ZivuStandaloneWindow> safeThis(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&optionsButton), [safeThis](int result) {
        if (safeThis == nullptr)
            return;
        switch (result)
        {
            case 1: safeThis->holder->showLiveAudioSettings(); break;
            case 2: safeThis->holder->askUserToSaveState(); break;
            case 3: safeThis->holder->askUserToLoadState(); break;
            case 4: safeThis->resetToDefaultState(); break;
            default: break;
        }
    });
}

void ZivuStandaloneWindow::resetToDefaultState()
{
    holder->stopPlaying();
    dropEditor();
    holder->deletePlugin();
    if (auto* settings = holder->settings.get())
        settings->removeValue("filterState");
    holder->createPlugin();
    showEditor();
    holder->resumePlaying();
}
} // namespace zivu
