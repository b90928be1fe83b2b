#pragma once

#include "editor/film/FilmMenu.h"
#include "engine/FilmControl.h"
#include "platform/ShellOpen.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace zivu
{
class BarButton;
class EditorServices;

// The editor's films: starting and stopping live films through the FILM button and its
// menu, the title-card settings and the folder films go to, the timed film of ZIVU_FILM,
// and what the window shows of a film (the FILM button's state, "filming...", the outcome
// message). Message thread only; it lives inside its editor, and menu results, panels and
// timed requests that come after the editor has gone are dropped.
class FilmController
{
public:
    FilmController(EditorServices& owner, BarButton& button) : services(owner), filmButton(button) {}

    // Stops a recording film, else opens the film menu under the FILM button.
    void showMenu();
    // What the film menu shows now.
    FilmMenuFacts menuFacts() const;
    void onMenuResult(int id);
    // Asks for a film of the format (FilmControl::aspect), which the next tick starts;
    // nothing while a film records. Whether it was asked.
    bool requestFilm(int aspect);
    void setTemplate(int index);
    void showTextsPanel();
    void onTextsSaved(const juce::String& title, const juce::String& artist);
    void chooseArtwork();
    void onArtworkChosen(const juce::FileChooser& chooser);
    void chooseFolder();
    void onFolderChosen(const juce::FileChooser& chooser);
    juce::File resolveFolder() const;
    // The loaded file's name without folder and extension, offered for an empty title;
    // empty without a file and always in the plug-in.
    juce::String loadedFileTitle() const;
    // Applies ZIVU_FILM_LOOK to a copy of the title-card settings.
    void applyLookEnv(OverlaySettings& settings) const;
    // Arms the timed film of ZIVU_FILM (not in the offline render, where it names the format).
    void scheduleTimedFilm();

    // The window's tick: the live film's requests (LiveFilm), a finished film's outcome
    // message (the file revealed or deleted), where the film is when no program shows its
    // folder, and the FILM button's state.
    void tick();
    // The tick's later step: "filming..." keeps coming back while a film records, whenever
    // no other message shows.
    void tickRecordingNotice(double time);

private:
    // Changes the title-card settings as a whole, saves and shows the message.
    void changeOverlay(const std::function<void(OverlaySettings&)>& change, const juce::String& message,
                       double seconds);
    void showButtonState(const juce::String& text, bool alert);

    EditorServices& services;
    BarButton& filmButton;
    bool recordingShown = false; // the FILM button shows the recording state
    std::optional<FolderOpening> revealing; // the last saved film's folder being shown
    juce::File revealedFilm;
};
} // namespace zivu
