/*
 * Runs the film menu. Its button stops a recording film; otherwise it shows a menu built from the
 * overlay settings, file title and film folder. onFilmMenuResult routes the chosen id to starting
 * a film, the folder, the title card's template, texts, artwork, mark or artwork opacity. Every
 * overlay change goes through changeOverlay, which edits a copy of the processor's settings,
 * stores it back, saves the editor state and shows a message. Both file choosers share the
 * editor's single chooser slot, so opening one replaces the other.
 */
#include "editor/AppPrefs.h"
#include "editor/FilmMenu.h"
#include "editor/LookPanel.h"
#include "editor/ZivuEditor.h"
#include "engine/ZivuProcessor.h"
#include "film/FilmFileName.h"
#include "platform/ShellOpen.h"
#include "platform/UserFolders.h"

// The editor's film menu: starting and stopping films, the title card's settings, and the
// folder films go to.
namespace zivu
{
namespace
{
// Replaces the editor's one file chooser (JUCE's own dialog, whatever the desktop has) by
// a new one opening at start, and shows it. The chooser dies with the editor, so done may
// hold the plain editor pointer.
void launchChooser(std::unique_ptr<juce::FileChooser>& slot, const juce::String& title, const juce::File& start,
                   const juce::String& patterns, int selectWhat, std::function<void(const juce::FileChooser&)> done)
{
    // Assigning the slot destroys any chooser still open there.
    slot = std::make_unique<juce::FileChooser>(title, start, patterns, false);
    slot->launchAsync(juce::FileBrowserComponent::openMode | selectWhat, std::move(done));
}
} // namespace

void ZivuEditor::showFilmMenu()
{
    // While a film records, the film button acts as STOP and no menu opens.
    if (processor.film().recording())
    {
        processor.film().control().stopRequest.exchange(true);
        return;
    }

    juce::Component::SafePointer<ZivuEditor> safe(this);
    buildFilmMenu(filmMenuFacts()).showMenuAsync(menuOptionsFor(filmButton), [safe](int id) {
        // An id of 0 means the menu was dismissed with nothing picked; the safe pointer drops
        // results that arrive after the editor is gone.
        if (safe != nullptr && id != 0)
            safe->onFilmMenuResult(id);
    });
}

FilmMenuFacts ZivuEditor::filmMenuFacts() const
{
    FilmMenuFacts facts;
    facts.settings = processor.getOverlaySettings();
    facts.fileTitle = loadedFileTitle();
    // The folder is shown relative to the user's home folder.
    facts.folderText = homeRelativePath(resolveFilmFolder().getFullPathName(), userHomeFolder().getFullPathName());
    return facts;
}

bool ZivuEditor::requestFilm(int aspect)
{
    // A second start while a film records would take over the running film's file.
    if (processor.film().recording())
        return false;
    // The aspect is stored before the start flag is raised, so the request carries it.
    processor.film().control().aspect.exchange(aspect);
    processor.film().control().startRequest.exchange(true);
    return true;
}

void ZivuEditor::onFilmMenuResult(int id)
{
    using namespace FilmMenuId;
    // A negative aspect means the id is not a film item, and the other entries are tried in turn.
    if (const int aspect = filmAspectForMenuId(id); aspect >= 0)
    {
        if (requestFilm(aspect))
            showMessage("filming in HD, press STOP to finish", 4);
    }
    else if (id == chooseFolder)
    {
        chooseFilmFolder();
    }
    else if (id == FilmMenuId::openFolder)
    {
        const auto folder = resolveFilmFolder();
        // The folder is created first, since it may not exist before the first film.
        folder.createDirectory();
        zivu::openFolder(folder);
    }
    else if (id >= firstTemplate && id <= lastTemplate)
    {
        // Template ids are consecutive, so subtracting firstTemplate gives an index counted from
        // 0.
        setFilmTemplate(id - firstTemplate);
    }
    else if (id == texts)
    {
        showFilmTextsPanel();
    }
    else if (id == artwork)
    {
        chooseFilmArtwork();
    }
    else if (id == removeArtwork)
    {
        changeOverlay([](OverlaySettings& s) { s.artworkPath = {}; }, "artwork removed", 2);
    }
    else if (id == mark)
    {
        // The mark flips from its current value, which is read before changeOverlay takes its
        // copy.
        const bool on = ! processor.getOverlaySettings().mark;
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

void ZivuEditor::changeOverlay(const std::function<void(OverlaySettings&)>& change, const juce::String& message,
                               double seconds)
{
    auto settings = processor.getOverlaySettings();
    change(settings);
    processor.setOverlaySettings(settings);
    saveState();
    showMessage(message, seconds);
}

void ZivuEditor::setFilmTemplate(int index)
{
    // The name lookup is held to indices 0 to 3.
    const auto name = filmTemplateNames[(size_t) juce::jlimit(0, 3, index)];
    changeOverlay([index](OverlaySettings& s) { s.templateIndex = index; }, "films: " + juce::String(name), 3);
}

juce::String ZivuEditor::loadedFileTitle() const
{
    // The title is empty in the plugin or with no file loaded, so only the standalone offers the
    // file's name.
    if (! isStandalone() || ! processor.fileLoaded())
        return {};
    return juce::File(processor.loadedFileName()).getFileNameWithoutExtension();
}

void ZivuEditor::showFilmTextsPanel()
{
    const auto settings = processor.getOverlaySettings();
    // A blank saved title shows the loaded file's name in the panel as a suggestion.
    const auto title = settings.title.isNotEmpty() ? settings.title : loadedFileTitle();
    auto panel = std::make_unique<LookPanel>(title, settings.artist);
    juce::Component::SafePointer<ZivuEditor> safe(this);
    panel->onSave = [safe](const juce::String& newTitle, const juce::String& newArtist) {
        if (safe != nullptr)
            safe->onFilmTextsSaved(newTitle, newArtist);
    };
    showPanel(std::move(panel), filmButton);
}

void ZivuEditor::onFilmTextsSaved(const juce::String& title, const juce::String& artist)
{
    changeOverlay(
        [&](OverlaySettings& s) {
            s.title = title;
            s.artist = artist;
            // Saving texts while template index 0 is set moves the index to 1; new artwork follows
            // the same rule.
            if (s.templateIndex == 0)
                s.templateIndex = 1;
        },
        title.isNotEmpty() ? "films carry: " + title : juce::String("no title on films"), 3);
}

void ZivuEditor::chooseFilmArtwork()
{
    launchChooser(fileChooser, "Artwork for your films", userPicturesFolder(), "*.png;*.jpg;*.jpeg",
                  juce::FileBrowserComponent::canSelectFiles,
                  [this](const juce::FileChooser& chooser) { onArtworkChosen(chooser); });
}

void ZivuEditor::onArtworkChosen(const juce::FileChooser& chooser)
{
    const auto file = chooser.getResult();
    // A cancelled dialog leaves an empty result that is not a file, so nothing changes.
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

void ZivuEditor::chooseFilmFolder()
{
    launchChooser(fileChooser, "Where should ZIVU save films?", resolveFilmFolder(), {},
                  juce::FileBrowserComponent::canSelectDirectories,
                  [this](const juce::FileChooser& chooser) { onFilmFolderChosen(chooser); });
}

void ZivuEditor::onFilmFolderChosen(const juce::FileChooser& chooser)
{
    const auto folder = chooser.getResult();
    if (! folder.isDirectory())
        return;
    // The folder goes both to the film control, for the next film, and to the preferences under
    // filmDir, which are saved at once.
    processor.film().control().filmFolder = folder.getFullPathName();
    appPrefs().setValue("filmDir", folder.getFullPathName());
    appPrefs().saveIfNeeded();
    showMessage("films go to " + folder.getFileName(), 4);
}

juce::File ZivuEditor::resolveFilmFolder() const
{
    return filmFolderFor(processor.film().control().filmFolder);
}
} // namespace zivu
