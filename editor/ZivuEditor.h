#pragma once

#include "editor/EditorServices.h"
#include "editor/EditorTicks.h"
#include "editor/film/FilmController.h"
#include "editor/LookController.h"
#include "editor/PlaybackController.h"
#include "editor/TileOverlay.h"
#include "editor/TopBar.h"
#include "editor/update/UpdateController.h"
#include "editor/WindowSizeLimits.h"
#include "editor/ZivuLookAndFeel.h"
#include "visual/canvas/Canvas.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <memory>

namespace zivu
{
class ZivuProcessor;

// The program's window onto one processor, where its parts are put together and where the
// framework's calls land: the OpenGL canvas of tiles, the top bar with its buttons and the
// transport row (TopBar), the tile overlay that takes the mouse over the tiles, the window's
// size limits, and the parts that do the rest: the look and presets (LookController),
// playback and sources (PlaybackController), films (FilmController) and the update check
// (UpdateController). The parts reach the window only through the services it gives them
// (EditorServices); its keys and buttons are thin entry points into the parts, and its
// 50 ms timer runs their ticks (EditorTicks). Message thread only; the canvas draws on the
// GL render thread.
class ZivuEditor : public juce::AudioProcessorEditor,
                   public juce::FileDragAndDropTarget,
                   public juce::ChangeListener,
                   public juce::Timer,
                   private EditorServices
{
public:
    // reportOfflineResult: how the end of an offline film is reported (the application's).
    ZivuEditor(ZivuProcessor& processor, OfflineResultReport reportOfflineResult);
    ~ZivuEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    // The window's parts, and the services it gives them.
    TopBar& topBar() noexcept { return bar; }
    LookController& look() noexcept { return lookController; }
    PlaybackController& playback() noexcept { return playbackController; }
    FilmController& film() noexcept { return filmController; }
    UpdateController& updates() noexcept { return updateController; }
    EditorServices& services() noexcept { return *this; }

private:
    // The services the parts share (EditorServices).
    juce::Component& window() override { return *this; }
    ZivuProcessor& getProcessor() override { return processor; }
    Canvas& getCanvas() override { return canvas; }
    void showMessage(const juce::String& text, double seconds) override { bar.showMessage(text, seconds); }
    const juce::String& getToastText() const override { return bar.messageText(); }
    double now() const override;
    bool isStandalone() const override;
    juce::DocumentWindow* standaloneWindow() const override;
    bool isChromeHidden() const override { return chromeHidden; }
    void setChromeHidden(bool hidden) override;
    void layoutTopBar() override { bar.layout(); }
    void repaintPlayTime() override { bar.repaintPlayTime(); }
    void showUpdateAvailability() override;
    juce::PopupMenu::Options menuOptionsFor(juce::Component& button) override;
    void showPanel(std::unique_ptr<juce::Component> panel, juce::Component& button) override;
    void launchChooser(std::unique_ptr<juce::FileChooser> chooser, int selectWhat,
                       std::function<void(const juce::FileChooser&)> done) override;
    void saveState() override { lookController.saveState(); }
    void applyFilmLookEnv(OverlaySettings& settings) override { filmController.applyLookEnv(settings); }

    ZivuProcessor& processor;
    const OfflineResultReport reportOfflineResult;
    Canvas canvas;
    bool chromeHidden = false;
    WindowSizeLimits sizeLimits { *this };
    // One look for every editor of the process (several plug-in instances), so that the
    // process default stays valid until the last editor goes.
    juce::SharedResourcePointer<ZivuLookAndFeel> lookAndFeel;
    juce::OpenGLContext glContext;
    TopBar bar { *this };
    UpdateController updateController { *this };
    TileOverlay tileOverlay { *this, bar, lookController, playbackController };
    // The accent list: the twelve buttons that take the palette's colour.
    LookController lookController {
        *this,
        { bar.prevButton, bar.nextButton, bar.presetButton, bar.layoutButton, bar.paletteButton, bar.autoButton,
          bar.settingsButton,
          { &bar.prevButton, &bar.nextButton, &bar.presetButton, &bar.layoutButton, &bar.paletteButton,
            &bar.autoButton, &bar.filmButton, &bar.hideButton, &bar.settingsButton, &bar.helpButton,
            &bar.pauseButton, &bar.ejectButton },
          tileOverlay }
    };
    PlaybackController playbackController {
        *this, { bar.pauseButton, bar.ejectButton, bar.inputButton, bar.pinButton, bar.timeline, tileOverlay }
    };
    FilmController filmController { *this, bar.filmButton };
    EditorTicks ticks { *this,
                        { bar, sizeLimits, filmController, playbackController, lookController, tileOverlay },
                        reportOfflineResult };
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZivuEditor)
};
} // namespace zivu
