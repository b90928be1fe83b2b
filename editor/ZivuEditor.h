#pragma once

#include "editor/BarButton.h"
#include "editor/FilmMenu.h"
#include "editor/SizeCorrectionLimiter.h"
#include "editor/TileOverlay.h"
#include "editor/Timeline.h"
#include "editor/TopBarLayout.h"
#include "editor/UpdateController.h"
#include "editor/UserPresets.h"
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
// playback timeline. Message thread only; the canvas draws on the GL render thread.
class ZivuEditor : public juce::AudioProcessorEditor,
                   public juce::FileDragAndDropTarget,
                   public juce::ChangeListener,
                   public juce::Timer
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
    void showMessage(const juce::String& text, double seconds);
    // Where the message shows now (nothing while the chrome is hidden): the editor draws
    // it in the bar, the tile overlay in its box under the bar.
    MessagePlace messagePlace() const;
    void setChromeHidden(bool hidden);
    bool isChromeHidden() const { return chromeHidden; }
    void refreshDisplayLimits();
    void constrainWindowSize();
    juce::Rectangle<int> emptyStateBox() const;
    // Logical pixels above the tiles: 0 with the chrome hidden, 64 with a file, else 34.
    int tileTopOffset() const;

    // Look and state.
    void saveState();
    void restoreState();
    void setGrid(int index);
    void setPalette(int index);
    void selectBuiltInPreset(int row);
    void stepPreset(int delta);

    // Playback and sources.
    bool updateTransport();
    void setSource(int source, bool quiet);
    void toggleSource();
    void setPinned(bool pin, bool quiet);
    // Pins the window quietly as the last run left it, UNPIN then going back to the size
    // and place it had before it was pinned (kept in the preferences).
    void restorePin();
    void openAudioFile();
    void loadAudioFile(const juce::File& file);
    void ejectFile();

    // User presets: JSON files in the presets folder beside the preferences. Loading and
    // deleting act on a listed file; each returns whether it did what it says, and a
    // failure changes nothing (its message says so). Saving under the name of a listed
    // preset replaces it and says "replaced"; any other name gets a file of its own.
    std::vector<UserPresetEntry> listUserPresets() const;
    bool loadUserPreset(const UserPresetEntry& preset);
    bool saveUserPreset(const juce::String& name);
    bool deleteUserPreset(const UserPresetEntry& preset);
    void showNamePanel();

    // The bar menus and the tile menu, shown asynchronously; their results come back
    // through a SafePointer and do nothing once the editor has gone.
    juce::PopupMenu::Options menuOptionsFor(juce::Component& button);
    void showPresetMenu();
    void onPresetMenuResult(int result, const std::vector<UserPresetEntry>& listed);
    void showGridMenu();
    void showPaletteMenu();
    void showTileMenu(int tile, juce::Point<int> screenPosition);
    void onTileMenuResult(int tile, int result);
    void cycleAutoInterval();

    void showSettings();
    void onSettingsChanged();

    // Films: the FILM button and F stop a recording film or open the film menu.
    void showFilmMenu();
    // What the film menu shows now.
    FilmMenuFacts filmMenuFacts() const;
    void onFilmMenuResult(int id);
    // Asks the canvas for a film of the format (FilmControl::aspect); nothing while a film
    // records. Whether it was asked.
    bool requestFilm(int aspect);
    void setFilmTemplate(int index);
    void showFilmTextsPanel();
    void onFilmTextsSaved(const juce::String& title, const juce::String& artist);
    void chooseFilmArtwork();
    void onArtworkChosen(const juce::FileChooser& chooser);
    void chooseFilmFolder();
    void onFilmFolderChosen(const juce::FileChooser& chooser);
    juce::File resolveFilmFolder() const;
    // The loaded file's name without folder and extension, offered for an empty title;
    // empty without a file and always in the plug-in.
    juce::String loadedFileTitle() const;
    void applyFilmLookEnv(OverlaySettings& settings);
    void scheduleTimedFilm();

    // The about panel of "?" (AboutPanel.h). The update check (UpdateController): asks the
    // maker's site when due (or forced), else applies the stored reply; the UPDATE button's
    // menu and its results (0 and 99 do nothing).
    void showAbout();
    void startUpdateCheck(bool force);
    void applyUpdateInfo(const juce::var& reply);
    void showUpdateMenu();
    void onUpdateMenuResult(int id);
    const UpdateInfo& getUpdateInfo() const { return updates.info(); }
    // Shows or hides the UPDATE button as the announced version says, and lays out the bar.
    void showUpdateAvailability();

    ZivuProcessor& getProcessor() { return processor; }
    Canvas& getCanvas() { return canvas; }
    const std::vector<int>& getTiles() const { return tiles; }
    const juce::String& getPresetName() const { return presetName; }
    const juce::String& getToastText() const { return toastText; }
    bool isDropHighlighted() const { return dropHighlight; }
    bool isEmptyStateShown() const { return emptyStateShown; }
    bool isStandalone() const;
    juce::Colour accentColour() const { return presetButton.accent; }

private:
    // Applies a user preset's look under the name given, then saves.
    void applyPresetLook(const PresetLook& look, const juce::String& name);
    PresetLook currentPresetLook() const;
    // Changes the title-card settings as a whole, saves and shows the message.
    void changeOverlay(const std::function<void(OverlaySettings&)>& change, const juce::String& message,
                       double seconds);
    // Shows the panel in a call-out box that points at the button. The click that closes
    // the box (outside it, or on the button) does nothing else.
    void showPanel(std::unique_ptr<juce::Component> panel, juce::Component& button);
    void layoutTopBar();
    // The bar's free room between its left-hand and right-hand buttons.
    juce::Rectangle<int> barMiddle() const;
    void applyPaletteAccent();
    void applyLook(const struct EditorLook& look);
    juce::DocumentWindow* standaloneWindow() const;
    void pinWindow(juce::DocumentWindow& window, bool pin, bool quiet);
    double now() const;
    void timerFilmSteps();
    // The offline film's result line on the standard error stream and the application's
    // exit status; then, unless the window is closing already, the request to quit.
    void reportOfflineResult(const OfflineOutcome& outcome, bool windowClosing = false);
    void timerAudioSteps(double time);

    ZivuProcessor& processor;
    Canvas canvas;
    bool chromeHidden = false;
    std::vector<int> tiles;
    UpdateController updates { *this };
    juce::Rectangle<int> displayLimits;
    SizeCorrectionLimiter sizeCorrection; // corrections posted in the current 3-second window
    BarButton updateButton { "UPDATE" };
    bool dropHighlight = false;
    bool emptyStateShown = false;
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
    std::unique_ptr<juce::FileChooser> fileChooser;
    double silenceStart = 0.0;
    bool focusGrabbed = false;
    int tickCount = 0;
    juce::String presetName { "control room" };
    juce::String toastText;
    double toastExpiry = 0.0;
    bool recordingShown = false;
    double systemSourceStart = 0.0;
    bool noAudioNoticeShown = false;
    bool pinned = false;
    juce::Rectangle<int> savedWindowBounds;
    bool windowButtonsSet = false;
    int savedLoudnessTarget = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZivuEditor)
};
} // namespace zivu
