/*
 * Decides when to ask the server for the newest version, and keeps the last valid reply in the
 * preferences. beginUpdateCheck comes first: it stamps the check time and either asks for a
 * request or hands back the stored reply. storeUpdateReply later saves a reply body only when it
 * parses to a JSON object. Versions compare by their first three numeric fields.
 */
#include "editor/UpdateCheck.h"

#include "editor/ProductVersion.h"
#include "platform/NestingLimits.h"

namespace zivu
{
juce::int64 versionFieldValue(const juce::String& field)
{
    constexpr juce::int64 ceiling = 999'999'999'999'999'999;
    juce::int64 value = 0;
    for (auto c : field)
    {
        if (c < '0' || c > '9')
            break;
        // Only leading digits count ("12rc" reads 12), and the value stops at the ceiling instead
        // of overflowing.
        value = value > (ceiling - (c - '0')) / 10 ? ceiling : value * 10 + (c - '0');
    }
    return value;
}

bool isNewerVersion(const juce::String& a, const juce::String& b)
{
    juce::StringArray fieldsA, fieldsB;
    fieldsA.addTokens(a, ".", "");
    fieldsB.addTokens(b, ".", "");
    // A missing field reads as 0, so "1.2" equals "1.2.0"; a fourth field is never looked at.
    for (int i = 0; i < 3; ++i)
    {
        const auto x = versionFieldValue(fieldsA[i]), y = versionFieldValue(fieldsB[i]);
        if (x != y)
            return x > y;
    }
    return false;
}

bool isUpdateCheckDue(bool force, bool storedNamesNewer, juce::int64 nowMs, juce::int64 lastMs)
{
    // A clock that went backwards counts as due. A stored reply naming a newer version also forces
    // a request, so that reply gets refreshed.
    return force || storedNamesNewer || lastMs > nowMs || nowMs - lastMs >= updateCheckIntervalMs;
}

bool isJsonObject(const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

juce::var parseUpdateJson(const juce::String& text)
{
    return parseJsonWithinLimits(text);
}

UpdateCheckStart beginUpdateCheck(bool force, juce::int64 nowMs, juce::PropertySet& prefs)
{
    const auto last = prefs.getValue("lastUpdateCheck", "0").getLargeIntValue();
    const auto stored = parseUpdateJson(prefs.getValue("updateJson"));
    const bool storedNamesNewer = isJsonObject(stored) && isNewerVersion(stored["version"].toString(), productVersion);

    UpdateCheckStart start;
    if (isUpdateCheckDue(force, storedNamesNewer, nowMs, last))
    {
        // The time is stamped before any request is made, so a request that fails still waits the
        // full interval before the next try.
        prefs.setValue("lastUpdateCheck", juce::String(nowMs));
        start.sendRequest = true;
    }
    else
        start.storedReply = stored;
    return start;
}

juce::var storeUpdateReply(const juce::String& body, juce::PropertySet& prefs)
{
    const auto reply = parseUpdateJson(body);
    if (! isJsonObject(reply))
        return {};
    // The raw body is stored, and it is parsed again when read back.
    prefs.setValue("updateJson", body);
    return reply;
}
} // namespace zivu
