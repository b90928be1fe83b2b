/*
 * Forwards the editor's update-check calls to its updates member, and shows the UPDATE, INPUT and
 * PIN buttons from the announced update and the chrome before laying out and repainting the bar.
 */
#include "editor/ZivuEditor.h"

namespace zivu
{
void ZivuEditor::startUpdateCheck(bool force)
{
    updates.start(force);
}

void ZivuEditor::applyUpdateInfo(const juce::var& reply)
{
    updates.apply(reply);
}

void ZivuEditor::showUpdateMenu()
{
    updates.showMenu(updateButton);
}

void ZivuEditor::onUpdateMenuResult(int id)
{
    updates.onMenuResult(id);
}

void ZivuEditor::showUpdateAvailability()
{
    const bool shown = ! chromeHidden;
    updateButton.setVisible(shown && updates.info().updateAvailable);
    inputButton.setVisible(shown && isStandalone());
    pinButton.setVisible(shown && isStandalone());
    layoutTopBar();
    repaint();
}
} // namespace zivu
