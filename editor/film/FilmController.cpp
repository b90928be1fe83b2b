/*
 * Carries out the film menu's choices and follows the processor's film state. Starting and
 * stopping only raise flags in the film's control block (aspect, startRequest, stopRequest).
 * Title-card changes go through changeOverlay, which copies the processor's overlay settings,
 * edits the copy, writes it back, saves and shows a message. Each asynchronous callback checks a
 * SafePointer to the window before touching this object. tick, run by the window's timer, turns a
 * finished film into its outcome message, deletes or reveals the file, and switches the FILM
 * button between FILM and STOP.
 */
#include "editor/film/FilmController.h"

#include "editor/AppPrefs.h"
#include "editor/BarButton.h"
#include "editor/EditorServices.h"
#include "editor/film/FilmLookEnv.h"
#include "editor/film/FilmOutcome.h"
#include "editor/film/LookPanel.h"
#include "engine/ZivuProcessor.h"
#include "film/FilmFileName.h"
#include "platform/ShellOpen.h"
#include "platform/UserFolders.h"
#include "visual/canvas/Canvas.h"

#include <algorithm>
#include <cstdlib>

namespace zivu
{
void FilmController::showMenu()
{
    auto& processor = services.getProcessor();
    if (processor.film().recording())
    {
        // While a film records, pressing FILM only asks it to stop, and no menu opens.
        processor.film().control().stopRequest.exchange(true);
        return;
    }

    // The menu result arrives later, so the window's SafePointer is checked first; id 0 means the
    // menu closed without a choice.
    juce::Component::SafePointer<juce::Component> safe(&services.window());
    buildFilmMenu(menuFacts()).showMenuAsync(services.menuOptionsFor(filmButton), [this, safe](int id) {
        if (safe != nullptr && id != 0)
            onMenuResult(id);
    });
}

FilmMenuFacts FilmController::menuFacts() const
{
    FilmMenuFacts facts;
    facts.settings = services.getProcessor().getOverlaySettings();
    facts.fileTitle = loadedFileTitle();
    // The folder is shown relative to the home folder, e.g. "/home/u/Films" with home "/home/u"
    // shows as "~/Films".
    facts.folderText = homeRelativePath(resolveFolder().getFullPathName(), userHomeFolder().getFullPathName());
    return facts;
}

bool FilmController::requestFilm(int aspect)
{
    auto& film = services.getProcessor().film();
    // A second start while a film records would take over the running film's file.
    if (film.recording())
        return false;
    // The format is stored before the start is raised, so it is already in place when the start
    // request is seen.
    film.control().aspect.exchange(aspect);
    film.control().startRequest.exchange(true);
    return true;
}

void FilmController::onMenuResult(int id)
{
    using namespace FilmMenuId;
    // filmAspectForMenuId gives -1 for every id that is not a format, so 0 (window size) still
    // counts as a valid format here.
    if (const int aspect = filmAspectForMenuId(id); aspect >= 0)
    {
        if (requestFilm(aspect))
            services.showMessage("filming in HD, press STOP to finish", 4);
    }
    else if (id == FilmMenuId::chooseFolder)
    {
        chooseFolder();
    }
    else if (id == FilmMenuId::openFolder)
    {
        const auto folder = resolveFolder();
        // The folder is created first, so opening it also works before any film has been saved.
        folder.createDirectory();
        zivu::openFolder(folder);
    }
    else if (id >= firstTemplate && id <= lastTemplate)
    {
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
        // The mark toggles against the current setting, and the message reports the new state.
        const bool on = ! services.getProcessor().getOverlaySettings().mark;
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
    auto& processor = services.getProcessor();
    // Editing a copy and writing it back whole means a change never reaches the processor half
    // done.
    auto settings = processor.getOverlaySettings();
    change(settings);
    processor.setOverlaySettings(settings);
    services.saveState();
    services.showMessage(message, seconds);
}

void FilmController::setTemplate(int index)
{
    // The clamp limits only the name lookup into the four template names; the stored index is the
    // index as given.
    const auto name = filmTemplateNames[(size_t) juce::jlimit(0, 3, index)];
    changeOverlay([index](OverlaySettings& s) { s.templateIndex = index; }, "films: " + juce::String(name), 3);
}

juce::String FilmController::loadedFileTitle() const
{
    const auto& processor = services.getProcessor();
    if (! services.isStandalone() || ! processor.fileLoaded())
        return {};
    return juce::File(processor.loadedFileNameOnMessageThread()).getFileNameWithoutExtension();
}

void FilmController::showTextsPanel()
{
    const auto settings = services.getProcessor().getOverlaySettings();
    // A stored title takes precedence; otherwise the loaded file's name fills the panel, which is
    // empty in the plug-in.
    const auto title = settings.title.isNotEmpty() ? settings.title : loadedFileTitle();
    auto panel = std::make_unique<LookPanel>(title, settings.artist);
    juce::Component::SafePointer<juce::Component> safe(&services.window());
    panel->onSave = [this, safe](const juce::String& newTitle, const juce::String& newArtist) {
        if (safe != nullptr)
            onTextsSaved(newTitle, newArtist);
    };
    services.showPanel(std::move(panel), filmButton);
}

void FilmController::onTextsSaved(const juce::String& title, const juce::String& artist)
{
    changeOverlay(
        [&](OverlaySettings& s) {
            s.title = title;
            s.artist = artist;
            // Saving texts while the template is None switches to the cover card, so the texts
            // actually appear on films.
            if (s.templateIndex == 0)
                s.templateIndex = 1;
        },
        title.isNotEmpty() ? "films carry: " + title : juce::String("no title on films"), 3);
}

void FilmController::chooseArtwork()
{
    // The chooser dies with the window, and this part with it, so its handler may hold this.
    services.launchChooser(std::make_unique<juce::FileChooser>("Artwork for your films", userPicturesFolder(),
                                                             "*.png;*.jpg;*.jpeg", false),
                         juce::FileBrowserComponent::canSelectFiles,
                         [this](const juce::FileChooser& chooser) { onArtworkChosen(chooser); });
}

void FilmController::onArtworkChosen(const juce::FileChooser& chooser)
{
    const auto file = chooser.getResult();
    // A cancelled chooser gives no existing file, and nothing changes.
    if (! file.existsAsFile())
        return;
    changeOverlay(
        [&](OverlaySettings& s) {
            s.artworkPath = file.getFullPathName();
            // Setting artwork with template None also switches to the cover card, so the artwork
            // is seen.
            if (s.templateIndex == 0)
                s.templateIndex = 1;
        },
        "artwork: " + file.getFileName(), 3);
}

void FilmController::chooseFolder()
{
    services.launchChooser(
        std::make_unique<juce::FileChooser>("Where should ZIVU save films?", resolveFolder(), juce::String(), false),
        juce::FileBrowserComponent::canSelectDirectories,
        [this](const juce::FileChooser& chooser) { onFolderChosen(chooser); });
}

void FilmController::onFolderChosen(const juce::FileChooser& chooser)
{
    const auto folder = chooser.getResult();
    // A cancelled or invalid choice is dropped before anything is stored.
    if (! folder.isDirectory())
        return;
    // The folder goes both to the film's control block, for the current session, and to the app
    // preferences under "filmDir", so later sessions use it too.
    services.getProcessor().film().control().filmFolder = folder.getFullPathName();
    appPrefs().setValue("filmDir", folder.getFullPathName());
    appPrefs().saveIfNeeded();
    services.showMessage("films go to " + folder.getFileName(), 4);
}

juce::File FilmController::resolveFolder() const
{
    return filmFolderFor(services.getProcessor().film().control().filmFolder);
}

void FilmController::applyLookEnv(OverlaySettings& settings) const
{
    applyFilmLook(settings, std::getenv("ZIVU_FILM_LOOK"));
}

void FilmController::scheduleTimedFilm()
{
    const char* value = std::getenv("ZIVU_FILM");
    // In the offline render ZIVU_FILM names the film's format, not a timed film.
    if (value == nullptr || services.getProcessor().offline().active())
        return;
    const int format = timedFilmFormat(value);
    juce::Component::SafePointer<juce::Component> safe(&services.window());
    // The timed film starts after 2.5 s and is stopped at 12.5 s, giving about ten seconds. The
    // stop is raised even when the start was refused because a film was already recording.
    juce::Timer::callAfterDelay(2500, [this, safe, format] {
        if (safe != nullptr)
            requestFilm(format);
    });
    juce::Timer::callAfterDelay(12500, [this, safe] {
        if (safe != nullptr)
            services.getProcessor().film().control().stopRequest.exchange(true);
    });
}

void FilmController::tick()
{
    auto& processor = services.getProcessor();
    // The live film's requests are taken here, on the message thread, at the window's size
    // in the canvas's pixels (for a film of the window's size).
    const double scale = services.getCanvas().settings.renderingScale.load();
    // The request size is the window size in canvas pixels, at least 8 on each side; for example,
    // 800 × 600 at scale 2 asks for 1600 × 1200.
    processor.live().handleRequests(std::max(8, (int) (services.window().getWidth() * scale)),
                                    std::max(8, (int) (services.window().getHeight() * scale)));

    auto& film = processor.film();
    auto& control = film.control();
    // Exchanging the flag back to false takes each finish once, so its outcome is shown only once.
    if (control.finished.exchange(false))
    {
        const juce::File file(control.outputPath);
        const auto outcome = filmFinishedOutcome(control.lastError, file, control.earlyEnd);
        // The error and early-end texts are cleared, so the next film's outcome does not carry
        // them over.
        control.lastError.clear();
        control.earlyEnd.clear();
        services.showMessage(outcome.message, outcome.seconds);
        if (outcome.deleteFile)
            file.deleteFile();
        // Any earlier reveal still being followed is dropped before the new film's one starts.
        revealing.reset();
        if (outcome.reveal)
        {
            revealing = revealInFileManager(file);
            revealedFilm = file;
        }
        // Clearing this lets the next recording switch the button to STOP again.
        recordingShown = false;
        showButtonState("FILM", false);
    }

    // The switch to STOP happens once per recording, on the first tick that sees it.
    if (film.recording() && ! recordingShown)
    {
        recordingShown = true;
        showButtonState("STOP", true);
    }

    // No program shows the film's folder: the message says where the film is instead.
    if (revealing.has_value() && revealing->result() != FolderOpening::Result::waiting)
    {
        if (revealing->result() == FolderOpening::Result::failed)
            services.showMessage(savedFilmPlaceText(revealedFilm, userHomeFolder()), 8);
        revealing.reset();
    }
}

void FilmController::tickRecordingNotice(double time)
{
    // The notice comes back only while no other message shows: each shows for its time.
    if (recordingShown && ((int) (2.0 * time)) % 2 == 1 && services.getToastText().isEmpty())
        services.showMessage("filming...", 1);
}

void FilmController::showButtonState(const juce::String& text, bool alert)
{
    filmButton.text = text;
    filmButton.alert = alert;
    // The label changes width between FILM and STOP, so the bar is laid out again before the
    // repaint.
    services.layoutTopBar();
    filmButton.repaint();
}
} // namespace zivu
