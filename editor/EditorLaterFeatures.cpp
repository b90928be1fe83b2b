#include "editor/ZivuEditor.h"
#include "engine/ZivuProcessor.h"

// The update check and the about panel that the top bar reaches; they arrive with their
// own features and do nothing visible yet.
namespace zivu
{
void ZivuEditor::showAbout() {}
void ZivuEditor::startUpdateCheck(bool) {}
void ZivuEditor::showUpdateMenu() {}
} // namespace zivu
