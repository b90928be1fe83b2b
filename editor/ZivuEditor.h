#pragma once

#include "editor/BarButton.h"
#include "editor/EditorServices.h"
#include "editor/FilmController.h"
#include "editor/LookController.h"
#include "editor/PlaybackController.h"
#include "editor/SizeCorrectionLimiter.h"
#include "editor/TileOverlay.h"
#include "editor/Timeline.h"
#include "editor/TopBarLayout.h"
#include "editor/UpdateController.h"
#include "editor/ZivuLookAndFeel.h"
#include "engine/FilmControl.h"
#include "visual/canvas/Canvas.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <memory>
#include <vector>

namespace zivu
{
class ZivuProcessor;
struct OfflineOutcome;

// The program's window onto one processor: the OpenGL canvas of tiles, the top bar with
// its fifteen buttons, the tile overlay that takes the mouse over the tiles and the
// playback timeline. The window owns the components, the message, the chrome, the keys and
// the window's size; it composes four parts that do the rest: the look and presets
// (LookController), playback and sources (PlaybackController), films (FilmController) and
// the update check (UpdateController). The parts reach the window only through the
// services it gives them (EditorServices); its keys, buttons and menus are thin entry
// points into the parts, and its 50 ms timer runs their ticks in a fixed order. Message
// thread only; the canvas draws on the GL render thread.
class ZivuEditor : public juce::AudioProcessorEditor,
                   public juce::FileDragAndDropTarget,
                   public juce::ChangeListener,
                   public juce::Timer,
                   private EditorServices
{
public:
    static constexpr int barHeight = 34;
    static constexpr int timelineHeight = 30;
    static constexpr int minimumWidth = 520, minimumHeight = 320;
    static constexpr float messageFontHeight = 10.5f, transportFontHeight = 10.5f;

    explicit ZivuEditor(ZivuProcessor& processor);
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

    // The transient message of the top bar.
    void showMessage(const juce::String& text, double seconds) override;
    // Where the message shows now (nothing while the chrome is hidden): the editor draws
    // it in the bar, the tile overlay in its box under the bar (where that box lies among
    // the tiles' texts is the overlay's: TileOverlay::messageBoxArea).
    MessagePlace messagePlace() const;
    void setChromeHidden(bool hidden);
    bool isChromeHidden() const override { return chromeHidden; }
    void refreshDisplayLimits();
    void constrainWindowSize();
    juce::Rectangle<int> emptyStateBox() const;
    // Logical pixels above the tiles: 0 with the chrome hidden, 64 with a file, else 34.
    int tileTopOffset() const;

    // Services the parts share (EditorServices).
    double now() const override;
    juce::DocumentWindow* standaloneWindow() const override;
    void layoutTopBar() override;
    void showPanel(std::unique_ptr<juce::Component> panel, juce::Component& button) override;
    void launchChooser(std::unique_ptr<juce::FileChooser> chooser, int selectWhat,
                       std::function<void(const juce::FileChooser&)> done) override;
    void repaintPlayTime() override { repaint(transportRow.time); }

    // The window's parts: the look and presets, playback and sources, films, the update check.
    LookController& look() noexcept { return lookController; }
    PlaybackController& playback() noexcept { return playbackController; }
    FilmController& film() noexcept { return filmController; }

    // Look and state (LookController).
    void saveState() override { lookController.saveState(); }
    void setGrid(int index) { lookController.setGrid(index); }
    void setPalette(int index) { lookController.setPalette(index); }
    void selectBuiltInPreset(int row) { lookController.selectBuiltInPreset(row); }
    void stepPreset(int delta) { lookController.stepPreset(delta); }

    // The bar menus and the tile menu, shown asynchronously; their results come back
    // through a SafePointer and do nothing once the editor has gone.
    juce::PopupMenu::Options menuOptionsFor(juce::Component& button) override;
    void showPresetMenu() { lookController.showPresetMenu(); }
    void showGridMenu() { lookController.showGridMenu(); }
    void showPaletteMenu() { lookController.showPaletteMenu(); }
    void showTileMenu(int tile, juce::Point<int> screenPosition) { lookController.showTileMenu(tile, screenPosition); }
    void cycleAutoInterval() { lookController.cycleAutoInterval(); }
    void showSettings() { lookController.showSettings(); }

    // Playback and sources (PlaybackController).
    void toggleSource() { playbackController.toggleSource(); }
    void openAudioFile() { playbackController.openAudioFile(); }
    void loadAudioFile(const juce::File& file) { playbackController.loadAudioFile(file); }

    // Films (FilmController): the FILM button and F stop a recording film or open the film menu.
    void showFilmMenu() { filmController.showMenu(); }

    // The about panel of "?" (AboutPanel.h). The update check (UpdateController): asks the
    // maker's site when due (or forced), else applies the stored reply; the UPDATE button's
    // menu and its results (0 and 99 do nothing).
    void showAbout();
    void startUpdateCheck(bool force);
    void applyUpdateInfo(const juce::var& reply);
    void showUpdateMenu();
    void onUpdateMenuResult(int id);
    const UpdateInfo& getUpdateInfo() const { return updates.info(); }

    ZivuProcessor& getProcessor() override { return processor; }
    Canvas& getCanvas() override { return canvas; }
    const std::vector<int>& getTiles() const { return lookController.tiles(); }
    const juce::String& getPresetName() const { return lookController.presetName(); }
    const juce::String& getToastText() const override { return toastText; }
    bool isDropHighlighted() const { return playbackController.isDropHighlighted(); }
    bool isEmptyStateShown() const { return playbackController.isEmptyStateShown(); }
    bool isStandalone() const override;
    juce::Colour accentColour() const { return presetButton.accent; }

private:
    // The rest of the services the parts share.
    juce::Component& window() override { return *this; }
    // Shows or hides the UPDATE button as the announced version says, and lays out the bar.
    void showUpdateAvailability() override;
    void applyFilmLookEnv(OverlaySettings& settings) override { filmController.applyLookEnv(settings); }

    // The bar's free room between its left-hand and right-hand buttons.
    juce::Rectangle<int> barMiddle() const;
    // The offline film's result line on the standard error stream and the application's
    // exit status; then, unless the window is closing already, the request to quit.
    void reportOfflineResult(const OfflineOutcome& outcome, bool windowClosing = false);

    ZivuProcessor& processor;
    Canvas canvas;
    bool chromeHidden = false;
    UpdateController updates { *this };
    juce::Rectangle<int> displayLimits;
    SizeCorrectionLimiter sizeCorrection; // corrections posted in the current 3-second window
    BarButton updateButton { "UPDATE" };
    // One look for every editor of the process (several plug-in instances), so that the
    // process default stays valid until the last editor goes.
    juce::SharedResourcePointer<ZivuLookAndFeel> lookAndFeel;
    juce::OpenGLContext glContext;
    TileOverlay tileOverlay { *this };
    BarButton prevButton { "<" }, nextButton { ">" }, presetButton { "CONTROL ROOM" }, layoutButton { "LAYOUT" },
        paletteButton { "PALETTE" }, autoButton { "AUTO" }, filmButton { "FILM" }, hideButton { "HIDE" },
        settingsButton { "SETTINGS" }, helpButton { "?" }, pauseButton { "PAUSE" }, ejectButton { "EJECT" },
        inputButton { "INPUT" }, pinButton { "PIN" };
    Timeline timeline { *this };
    TransportRow transportRow;
    // The accent list: the twelve buttons that take the palette's colour.
    LookController lookController {
        *this,
        { prevButton, nextButton, presetButton, layoutButton, paletteButton, autoButton, settingsButton,
          { &prevButton, &nextButton, &presetButton, &layoutButton, &paletteButton, &autoButton, &filmButton,
            &hideButton, &settingsButton, &helpButton, &pauseButton, &ejectButton },
          tileOverlay }
    };
    PlaybackController playbackController { *this,
                                            { pauseButton, ejectButton, inputButton, pinButton, timeline, tileOverlay } };
    FilmController filmController { *this, filmButton };
    std::unique_ptr<juce::FileChooser> fileChooser;
    bool focusGrabbed = false;
    int tickCount = 0;
    juce::String toastText;
    double toastExpiry = 0.0;
    bool windowButtonsSet = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZivuEditor)
};
} // namespace zivu
