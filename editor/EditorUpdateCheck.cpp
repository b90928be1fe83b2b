#include "editor/AppPrefs.h"
#include "editor/ProductVersion.h"
#include "editor/UpdateBase.h"
#include "editor/UpdateCheck.h"
#include "editor/ZivuEditor.h"
#include "engine/ZivuProcessor.h"

namespace zivu
{
namespace
{
// A good reply handed back on the message thread: stored and applied while the editor
// that asked for it lives; dropped otherwise.
void onUpdateReply(const juce::Component::SafePointer<ZivuEditor>& editor, const juce::String& body)
{
    if (editor == nullptr)
        return;
    auto& prefs = appPrefs();
    const auto reply = storeUpdateReply(body, prefs);
    if (! isJsonObject(reply))
        return;
    prefs.saveIfNeeded();
    editor->applyUpdateInfo(reply);
}
} // namespace

void ZivuEditor::startUpdateCheck(bool force)
{
    // A film rendered without a user asks nobody; "off" asks nobody either.
    if (processor.offline().active())
        return;
    const auto base = currentUpdateBase();
    if (! base.enabled)
        return;

    const auto start = beginUpdateCheck(force, juce::Time::currentTimeMillis(), appPrefs());
    if (! start.sendRequest)
    {
        applyUpdateInfo(start.storedReply);
        return;
    }
    UpdateRequest request;
    request.url = updateRequestUrl(base);
    request.headers = juce::String("Accept: application/json\r\nUser-Agent: ZIVU/") + productVersion;
    juce::Component::SafePointer<ZivuEditor> safe(this);
    UpdateRequestOwner::instance().fetch(request, [safe](const juce::String& body) { onUpdateReply(safe, body); });
}

void ZivuEditor::applyUpdateInfo(const juce::var& reply)
{
    const auto applied = applyUpdateReply(reply, appPrefs());
    if (! applied)
        return;
    updateInfo = applied->info;

    const bool shown = ! chromeHidden;
    updateButton.setVisible(shown && updateInfo.updateAvailable);
    inputButton.setVisible(shown && isStandalone());
    pinButton.setVisible(shown && isStandalone());
    layoutTopBar();
    repaint();
    if (applied->notice.isNotEmpty())
        showMessage(applied->notice, 8.0);
}
} // namespace zivu
