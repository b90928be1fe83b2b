/*
 * Drives the FILM button and its menu. Films are started and stopped through the processor's film
 * control flags, and the menu also edits the title-card overlay, picks the films' folder and
 * artwork with file choosers, and reports finished films. Menus, choosers and panels call back
 * through editor methods such as onFilmMenuResult and onArtworkChosen. tick runs on the message
 * thread from the editor's timer: it serves live-film requests, takes the finished flag, switches
 * the button between FILM and STOP, and follows the opening of the film's folder. Every overlay
 * change goes through changeOverlay, which writes the settings back and saves the editor state.
 */
#include "editor/FilmController.h"

#include "editor/AppPrefs.h"
#include "editor/BarButton.h"
#include "editor/FilmLookEnv.h"
#include "editor/FilmOutcome.h"
#include "editor/LookPanel.h"
#include "editor/ZivuEditor.h"
#include "engine/ZivuProcessor.h"
#include "film/FilmFileName.h"
#include "platform/ShellOpen.h"
#include "platform/UserFolders.h"

#include <algorithm>
#include <cstdlib>

namespace zivu
{
void FilmController::showMenu()
{
    auto& processor = editor.getProcessor();
    // While a film records, the button acts as STOP: it raises stopRequest and no menu opens.
    if (processor.film().recording())
    {
        processor.film().control().stopRequest.exchange(true);
        return;
    }

    juce::Component::SafePointer<ZivuEditor> safe(&editor);
    // Id 0 is a dismissed menu, and the SafePointer drops any result that arrives after the editor
    // is gone.
    buildFilmMenu(menuFacts()).showMenuAsync(editor.menuOptionsFor(filmButton), [safe](int id) {
        if (safe != nullptr && id != 0)
            safe->onFilmMenuResult(id);
    });
}

FilmMenuFacts FilmController::menuFacts() const
{
    FilmMenuFacts facts;
    facts.settings = editor.getProcessor().getOverlaySettings();
    facts.fileTitle = loadedFileTitle();
    // The folder is shown relative to the user's home folder.
    facts.folderText = homeRelativePath(resolveFolder().getFullPathName(), userHomeFolder().getFullPathName());
    return facts;
}

bool FilmController::requestFilm(int aspect)
{
    auto& film = editor.getProcessor().film();
    // A second start while a film records would take over the running film's file.
    if (film.recording())
        return false;
    // The aspect goes in before the start flag is raised, so a reader that sees the flag also
    // finds this film's aspect.
    film.control().aspect.exchange(aspect);
    film.control().startRequest.exchange(true);
    return true;
}

void FilmController::onMenuResult(int id)
{
    using namespace FilmMenuId;
    // Only the aspect items map to an aspect of 0 or more; every other id gives a negative value
    // and falls through to the checks below.
    if (const int aspect = filmAspectForMenuId(id); aspect >= 0)
    {
        // The message shows only when the start was accepted, not while a film is already
        // recording.
        if (requestFilm(aspect))
            editor.showMessage("filming in HD, press STOP to finish", 4);
    }
    else if (id == FilmMenuId::chooseFolder)
    {
        chooseFolder();
    }
    else if (id == FilmMenuId::openFolder)
    {
        const auto folder = resolveFolder();
        // The folder is created first so that a folder not made yet can still be opened.
        folder.createDirectory();
        zivu::openFolder(folder);
    }
    else if (id >= firstTemplate && id <= lastTemplate)
    {
        // Template ids are contiguous, so firstTemplate + 2 selects template 2.
        setTemplate(id - firstTemplate);
    }
    else if (id == texts)
    {
        showTextsPanel();
    }
    else if (id == artwork)
    {
        chooseArtwork();
    }
    else if (id == removeArtwork)
    {
        changeOverlay([](OverlaySettings& s) { s.artworkPath = {}; }, "artwork removed", 2);
    }
    else if (id == mark)
    {
        // The mark is toggled from the stored setting, not from the menu's own state.
        const bool on = ! editor.getProcessor().getOverlaySettings().mark;
        changeOverlay([on](OverlaySettings& s) { s.mark = on; },
                      on ? "a small ZIVU mark goes on your films" : "no mark on your films", 3);
    }
    else if (id >= firstOpacity && id <= lastOpacity)
    {
        const float opacity = filmOpacityForMenuId(id);
        changeOverlay([opacity](OverlaySettings& s) { s.artworkAlpha = opacity; }, "artwork at " + opacityText(opacity),
                      3);
    }
}

void FilmController::changeOverlay(const std::function<void(OverlaySettings&)>& change, const juce::String& message,
                                   double seconds)
{
    auto& processor = editor.getProcessor();
    // Read-modify-write of a copy: the whole settings object is written back, then the editor
    // state is saved.
    auto settings = processor.getOverlaySettings();
    change(settings);
    processor.setOverlaySettings(settings);
    editor.saveState();
    editor.showMessage(message, seconds);
}

void FilmController::setTemplate(int index)
{
    // The name is looked up with the index clamped to 0..3.
    const auto name = filmTemplateNames[(size_t) juce::jlimit(0, 3, index)];
    changeOverlay([index](OverlaySettings& s) { s.templateIndex = index; }, "films: " + juce::String(name), 3);
}

juce::String FilmController::loadedFileTitle() const
{
    const auto& processor = editor.getProcessor();
    // A title is offered only in the standalone app with a file loaded; otherwise it is empty.
    if (! editor.isStandalone() || ! processor.fileLoaded())
        return {};
    return juce::File(processor.loadedFileNameOnMessageThread()).getFileNameWithoutExtension();
}

void FilmController::showTextsPanel()
{
    const auto settings = editor.getProcessor().getOverlaySettings();
    // The panel starts with the saved title, or with the loaded file's name when none is saved.
    const auto title = settings.title.isNotEmpty() ? settings.title : loadedFileTitle();
    auto panel = std::make_unique<LookPanel>(title, settings.artist);
    juce::Component::SafePointer<ZivuEditor> safe(&editor);
    panel->onSave = [safe](const juce::String& newTitle, const juce::String& newArtist) {
        if (safe != nullptr)
            safe->onFilmTextsSaved(newTitle, newArtist);
    };
    editor.showPanel(std::move(panel), filmButton);
}

void FilmController::onTextsSaved(const juce::String& title, const juce::String& artist)
{
    changeOverlay(
        [&](OverlaySettings& s) {
            s.title = title;
            s.artist = artist;
            // Saving texts while the template index is 0 moves it to 1; any other template is
            // kept.
            if (s.templateIndex == 0)
                s.templateIndex = 1;
        },
        title.isNotEmpty() ? "films carry: " + title : juce::String("no title on films"), 3);
}

void FilmController::chooseArtwork()
{
    // The chooser dies with the editor, so its handler may hold the plain editor pointer.
    auto* owner = &editor;
    editor.launchChooser(std::make_unique<juce::FileChooser>("Artwork for your films", userPicturesFolder(),
                                                             "*.png;*.jpg;*.jpeg", false),
                         juce::FileBrowserComponent::canSelectFiles,
                         [owner](const juce::FileChooser& chooser) { owner->onArtworkChosen(chooser); });
}

void FilmController::onArtworkChosen(const juce::FileChooser& chooser)
{
    const auto file = chooser.getResult();
    // A cancelled chooser gives no existing file, and the overlay is left unchanged.
    if (! file.existsAsFile())
        return;
    changeOverlay(
        [&](OverlaySettings& s) {
            s.artworkPath = file.getFullPathName();
            if (s.templateIndex == 0)
                s.templateIndex = 1;
        },
        "artwork: " + file.getFileName(), 3);
}

void FilmController::chooseFolder()
{
    auto* owner = &editor;
    editor.launchChooser(
        std::make_unique<juce::FileChooser>("Where should ZIVU save films?", resolveFolder(), juce::String(), false),
        juce::FileBrowserComponent::canSelectDirectories,
        [owner](const juce::FileChooser& chooser) { owner->onFilmFolderChosen(chooser); });
}

void FilmController::onFolderChosen(const juce::FileChooser& chooser)
{
    const auto folder = chooser.getResult();
    // Nothing changes unless an existing directory was chosen.
    if (! folder.isDirectory())
        return;
    // The folder goes both to the film control and to the app preferences, which are written out
    // at once.
    editor.getProcessor().film().control().filmFolder = folder.getFullPathName();
    appPrefs().setValue("filmDir", folder.getFullPathName());
    appPrefs().saveIfNeeded();
    editor.showMessage("films go to " + folder.getFileName(), 4);
}

juce::File FilmController::resolveFolder() const
{
    return filmFolderFor(editor.getProcessor().film().control().filmFolder);
}

void FilmController::applyLookEnv(OverlaySettings& settings) const
{
    applyFilmLook(settings, std::getenv("ZIVU_FILM_LOOK"));
}

void FilmController::scheduleTimedFilm()
{
    const char* value = std::getenv("ZIVU_FILM");
    // In the offline render ZIVU_FILM names the film's format, not a timed film.
    if (value == nullptr || editor.getProcessor().offline().active())
        return;
    // The start comes 2.5 s after scheduling and the stop 12.5 s after, about 10 s of film if the
    // start is accepted.
    const int format = timedFilmFormat(value);
    juce::Component::SafePointer<ZivuEditor> safe(&editor);
    juce::Timer::callAfterDelay(2500, [safe, format] {
        if (safe != nullptr)
            safe->film().requestFilm(format);
    });
    juce::Timer::callAfterDelay(12500, [safe] {
        if (safe != nullptr)
            safe->getProcessor().film().control().stopRequest.exchange(true);
    });
}

void FilmController::tick()
{
    auto& processor = editor.getProcessor();
    // The live film's requests are taken here, on the message thread, at the window's size
    // in the canvas's pixels (for a film of the window's size).
    const double scale = editor.getCanvas().settings.renderingScale.load();
    // The window's size in canvas pixels, never below 8: an 800 px wide window at scale 2.0 asks
    // for 1600.
    processor.live().handleRequests(std::max(8, (int) (editor.getWidth() * scale)),
                                    std::max(8, (int) (editor.getHeight() * scale)));

    auto& film = processor.film();
    auto& control = film.control();
    // exchange(false) takes the flag, so each finished film is handled once.
    if (control.finished.exchange(false))
    {
        const juce::File file(control.outputPath);
        const auto outcome = filmFinishedOutcome(control.lastError, file);
        // The error is cleared after the outcome is built, so the next film does not report it.
        control.lastError.clear();
        editor.showMessage(outcome.message, outcome.seconds);
        if (outcome.deleteFile)
            file.deleteFile();
        // Any reveal still being followed is dropped before a new one starts.
        revealing.reset();
        if (outcome.reveal)
        {
            revealing = revealInFileManager(file);
            revealedFilm = file;
        }
        // Resetting recordingShown lets the next recording switch the button to STOP again.
        recordingShown = false;
        showButtonState("FILM", false);
    }

    // The switch to STOP happens once per recording, not on every tick.
    if (film.recording() && ! recordingShown)
    {
        recordingShown = true;
        showButtonState("STOP", true);
    }

    // No program shows the film's folder: the message says where the film is instead.
    if (revealing.has_value() && revealing->result() != FolderOpening::Result::waiting)
    {
        // Only a failed reveal brings the place message; any other settled result just ends the
        // follow-up.
        if (revealing->result() == FolderOpening::Result::failed)
            editor.showMessage(savedFilmPlaceText(revealedFilm, userHomeFolder()), 8);
        revealing.reset();
    }
}

// (int)(2 * time) is odd in the second half of each second: at time 3.6 it is 7. The one-second
// notice is therefore offered about every other second.
void FilmController::tickRecordingNotice(double time)
{
    // The notice comes back only while no other message shows: each shows for its time.
    if (recordingShown && ((int) (2.0 * time)) % 2 == 1 && editor.getToastText().isEmpty())
        editor.showMessage("filming...", 1);
}

void FilmController::showButtonState(const juce::String& text, bool alert)
{
    filmButton.text = text;
    filmButton.alert = alert;
    // The bar is laid out again because buttons are placed by their preferredWidth, which the new
    // text can change.
    editor.layoutTopBar();
    filmButton.repaint();
}
} // namespace zivu
