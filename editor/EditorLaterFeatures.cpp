#include "editor/ZivuEditor.h"
#include "engine/ZivuProcessor.h"

// The menus, panels, films and update check that the top bar reaches; they arrive with
// their own features and do nothing visible yet.
namespace zivu
{
void ZivuEditor::showPresetMenu() {}
void ZivuEditor::showGridMenu() {}
void ZivuEditor::showPaletteMenu() {}
void ZivuEditor::cycleAutoInterval() {}
void ZivuEditor::showTileMenu(int, juce::Point<int>) {}
void ZivuEditor::showFilmMenu()
{
    // F and FILM stop a recording film even before the film menu exists.
    if (getProcessor().filmWriter.recording.load())
        getProcessor().filmControl.stopRequest.exchange(true);
}
void ZivuEditor::showSettings() {}
void ZivuEditor::showAbout() {}
void ZivuEditor::startUpdateCheck(bool) {}
void ZivuEditor::showUpdateMenu() {}
} // namespace zivu
