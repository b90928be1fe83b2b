/*
 * Runs the editor's update check on the message thread. start uses beginUpdateCheck to decide
 * between asking the server through UpdateRequestOwner and applying the stored reply again. A
 * fresh reply comes back through onUpdateReply, which stores it and passes it to apply. apply
 * fills updateInfo and has the editor show or hide the UPDATE button; showMenu and showAbout read
 * the same updateInfo. Each callback that may come after the editor has gone holds a SafePointer
 * to the editor's window and does nothing once it is null.
 */
#include "editor/update/UpdateController.h"

#include "editor/AppPrefs.h"
#include "editor/EditorServices.h"
#include "editor/update/AboutPanel.h"
#include "editor/update/ProductVersion.h"
#include "editor/update/UpdateBase.h"
#include "editor/update/UpdateCheck.h"
#include "editor/update/UpdateMenu.h"
#include "engine/ZivuProcessor.h"

namespace zivu
{
namespace
{
// A good reply handed back on the message thread: stored and applied while the editor
// that asked for it lives; dropped otherwise.
void onUpdateReply(const juce::Component::SafePointer<juce::Component>& window, UpdateController& updates,
                   const juce::String& body)
{
    // With the editor gone the reply is not even stored, so the next start may ask again.
    if (window == nullptr)
        return;
    auto& prefs = appPrefs();
    const auto reply = storeUpdateReply(body, prefs);
    if (! isJsonObject(reply))
        return;
    prefs.saveIfNeeded();
    updates.apply(reply);
}
} // namespace

void UpdateController::start(bool force)
{
    // A film rendered without a user asks nobody; "off" asks nobody either.
    if (services.getProcessor().offline().active())
        return;
    const auto base = currentUpdateBase();
    if (! base.enabled)
    {
        // Asked for at once, the check says why nothing comes; at a window's opening it
        // stays silent.
        if (force)
            services.showMessage("the update check is off", 4.0);
        return;
    }

    const auto begin = beginUpdateCheck(force, juce::Time::currentTimeMillis(), appPrefs());
    if (! begin.sendRequest)
    {
        // A void stored reply changes nothing, since applyUpdateReply accepts only an object.
        apply(begin.storedReply);
        return;
    }
    UpdateRequest request;
    request.url = updateRequestUrl(base);
    // Header lines are separated by CR LF.
    request.headers = juce::String("Accept: application/json\r\nUser-Agent: ZIVU/") + productVersion;
    juce::Component::SafePointer<juce::Component> safe(&services.window());
    // this is used only after onUpdateReply finds the window alive, and the controller lives
    // inside that editor.
    UpdateRequestOwner::instance().fetch(request, [this, safe](const juce::String& body) { onUpdateReply(safe, *this, body); });
}

void UpdateController::apply(const juce::var& reply)
{
    const auto applied = applyUpdateReply(reply, appPrefs());
    // A reply that is not an object, or whose "ok" is false, leaves the previous updateInfo in
    // place.
    if (! applied)
        return;
    updateInfo = applied->info;
    services.showUpdateAvailability();
    if (applied->notice.isNotEmpty())
        services.showMessage(applied->notice, 8.0);
}

void UpdateController::showMenu(juce::Component& button)
{
    juce::PopupMenu menu;
    for (const auto& row : updateMenuItems(updateInfo))
    {
        switch (row.kind)
        {
            case UpdateMenuItem::Kind::header: menu.addSectionHeader(row.text); break;
            case UpdateMenuItem::Kind::separator: menu.addSeparator(); break;
            case UpdateMenuItem::Kind::note:
            // Notes are added as disabled items with id 99, so picking one is impossible; a
            // dismissed menu reports 0.
            case UpdateMenuItem::Kind::item: menu.addItem(row.id, row.text, row.enabled); break;
        }
    }
    juce::Component::SafePointer<juce::Component> safe(&services.window());
    menu.showMenuAsync(services.menuOptionsFor(button), [this, safe](int id) {
        if (safe != nullptr)
            onMenuResult(id);
    });
}

void UpdateController::onMenuResult(int id)
{
    using namespace updateMenuIds;
    // Returns whether the link was opened, so the download message appears only after a successful
    // open.
    const auto openOrRefuse = [this](const juce::String& link) {
        if (openMakerPage(link))
            return true;
        services.showMessage("unsafe link refused", 8.0);
        return false;
    };

    if (id == downloadMac || id == downloadWindows)
    {
        if (openOrRefuse(id == downloadMac ? updateInfo.macUrl : updateInfo.winUrl))
            services.showMessage("installer downloading: quit ZIVU, run it, reopen", 8.0);
    }
    else if (id == whatIsNew)
        openOrRefuse(updateInfo.page.isNotEmpty() ? updateInfo.page : productPageUrl(currentUpdateBase()));
    else if (id == skipVersion)
    {
        auto& prefs = appPrefs();
        // applyUpdateReply compares later replies with this stored version, so the same version
        // stays hidden until a different one is announced.
        prefs.setValue("skipVersion", updateInfo.version);
        prefs.saveIfNeeded();
        updateInfo.updateAvailable = false;
        services.showUpdateAvailability();
    }
}

void UpdateController::showAbout(juce::Component& button)
{
    juce::Component::SafePointer<juce::Component> safe(&services.window());
    // The status text is taken when the panel opens; a check run from the panel does not change
    // the open panel.
    services.showPanel(std::make_unique<AboutPanel>(updateStatusText(updateInfo),
                                                    [this, safe] {
                                                        // Forced, the check asks the server even within six
                                                        // hours of the last request.
                                                        if (safe != nullptr)
                                                            start(true);
                                                    }),
                       button);
}
} // namespace zivu
