/*
 * Turns a reply into UpdateInfo and decides whether to announce it. applyUpdateReply reads the
 * reply's fields together with the "skipVersion" and "noticed_" preferences. updateStatusText
 * gives the about panel's words for the result.
 */
#include "editor/update/UpdateReply.h"

#include "editor/update/ProductVersion.h"
#include "editor/update/UpdateCheck.h"

namespace zivu
{
std::optional<AppliedUpdate> applyUpdateReply(const juce::var& reply, juce::PropertySet& prefs)
{
    // A missing "ok" is void and converts to false, so the reply is rejected.
    if (! isJsonObject(reply) || ! static_cast<bool>(reply["ok"]))
        return std::nullopt;

    AppliedUpdate applied;
    auto& info = applied.info;
    info.version = reply["version"].toString();
    info.macUrl = reply["mac_url"].toString();
    info.winUrl = reply["win_url"].toString();
    info.page = reply["page"].toString();
    info.notes = reply["notes"].toString();
    // The skip test compares text: a skipped "1.2" does not hide a reply of "1.2.0".
    info.updateAvailable = isNewerVersion(info.version, productVersion) && info.version != prefs.getValue("skipVersion");

    // One key per version, such as "noticed_1.4.0". Once set, applying the stored reply again at
    // later starts gives no second notice.
    const auto noticedKey = "noticed_" + info.version;
    if (info.updateAvailable && ! prefs.getBoolValue(noticedKey, false))
    {
        prefs.setValue(noticedKey, true);
        applied.notice = "ZIVU " + info.version + " is available, click UPDATE";
    }
    return applied;
}

juce::String updateStatusText(const UpdateInfo& info)
{
    if (info.updateAvailable)
        return info.version + " available";
    // An empty version means no reply with a version has been applied yet.
    return info.version.isNotEmpty() ? "up to date" : "not checked yet";
}
} // namespace zivu
