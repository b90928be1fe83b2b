#pragma once

#include "editor/update/UpdateReply.h"
#include "editor/update/UpdateRequestOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zivu
{
class EditorServices;

// The editor's update check: asks the maker's site when due (or forced), keeps the
// announced version, runs the UPDATE button's menu and shows the about panel of "?", which
// tells the check's state and can ask at once. Message thread; it lives inside its editor,
// and replies, menu results and panel clicks that come after the editor has gone are dropped.
class UpdateController
{
public:
    explicit UpdateController(EditorServices& owner) : services(owner) {}

    void start(bool force);
    // Applies a reply (fresh or stored); the bar shows the UPDATE button when a newer
    // version is announced.
    void apply(const juce::var& reply);
    void showMenu(juce::Component& button);
    // A menu result; 0 and 99 do nothing.
    void onMenuResult(int id);
    // The about panel (AboutPanel), pointing at button.
    void showAbout(juce::Component& button);
    const UpdateInfo& info() const noexcept { return updateInfo; }

private:
    EditorServices& services;
    UpdateInfo updateInfo;
    UpdateRequestOwner::Lease lease; // a running request ends when the last editor goes
};
} // namespace zivu
