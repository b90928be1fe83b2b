/*
 * Holds the update check's decisions: comparing versions, reading the stored time of the last
 * request, deciding whether a check is due, and the two steps that read and write the preferences.
 * beginUpdateCheck reads "lastUpdateCheck" and "updateJson" and either stamps the time and asks
 * for a request or hands back the stored reply. storeUpdateReply keeps a body only when it parses
 * as an object. Both go through parseUpdateJson, so a stored reply meets the same limits as a
 * fresh one.
 */
#include "editor/update/UpdateCheck.h"

#include "editor/update/ProductVersion.h"
#include "platform/NestingLimits.h"

#include <limits>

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
        // Saturates instead of wrapping: a 19-digit field such as "1000000000000000000" gives the
        // ceiling, and once there it stays. Parsing stops at the first non-digit, so "3rc1" reads
        // 3.
        value = value > (ceiling - (c - '0')) / 10 ? ceiling : value * 10 + (c - '0');
    }
    return value;
}

bool isNewerVersion(const juce::String& a, const juce::String& b)
{
    juce::StringArray fieldsA, fieldsB;
    fieldsA.addTokens(a, ".", "");
    fieldsB.addTokens(b, ".", "");
    for (int i = 0; i < 3; ++i)
    {
        // An index past the last field gives empty text, hence 0: "1.2" and "1.2.0" compare equal.
        const auto x = versionFieldValue(fieldsA[i]), y = versionFieldValue(fieldsB[i]);
        if (x != y)
            return x > y;
    }
    // Equal in all three fields means not newer, so isNewerVersion(a, a) is false.
    return false;
}

juce::int64 storedMilliseconds(const juce::String& text)
{
    // Read here: the framework's reader wraps a number beyond 64 bits and negates one of
    // exactly -2^63, which overflows.
    auto p = text.getCharPointer().findEndOfWhitespace();
    // Only "-" is taken as a sign: "+5" reads 0. Negating is in range because value never exceeds
    // the largest int64.
    const bool negative = *p == '-';
    if (negative)
        ++p;
    constexpr auto largest = std::numeric_limits<juce::int64>::max();
    juce::int64 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const int digit = (int) (*p - '0');
        if (value > (largest - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

bool isUpdateCheckDue(bool force, bool storedNamesNewer, juce::int64 nowMs, juce::int64 lastMs)
{
    // Compared without taking lastMs from nowMs, which overflows for a time long before 1970.
    return force || storedNamesNewer || lastMs > nowMs || lastMs <= nowMs - updateCheckIntervalMs;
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
    // A missing time reads "0", so the first check is due on any present-day clock.
    const auto last = storedMilliseconds(prefs.getValue("lastUpdateCheck", "0"));
    const auto stored = parseUpdateJson(prefs.getValue("updateJson"));
    // The skipped version is not consulted here, so a stored reply that announces a newer version
    // makes each start ask the server again.
    const bool storedNamesNewer = isJsonObject(stored) && isNewerVersion(stored["version"].toString(), productVersion);

    UpdateCheckStart start;
    if (isUpdateCheckDue(force, storedNamesNewer, nowMs, last))
    {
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
    // The raw body is kept, not the parsed value, and is parsed again on the next start.
    prefs.setValue("updateJson", body);
    return reply;
}
} // namespace zivu
