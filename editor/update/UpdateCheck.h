#pragma once

#include "platform/NestingLimits.h"

#include <juce_core/juce_core.h>

namespace zivu
{
// The update check's decisions and its memory in the preferences ("lastUpdateCheck",
// "updateJson"). Pure functions of their arguments; the preferences are handed in, so any
// property set serves. Message thread in the program.

inline constexpr juce::int64 updateCheckIntervalMs = 6 * 60 * 60 * 1000;

// The leading decimal integer of one dot-separated version field; 0 when the field does
// not start with a digit. Digits past the eighteenth saturate instead of wrapping.
juce::int64 versionFieldValue(const juce::String& field);

// Whether version a is newer than b: the first three fields compared as numbers (a missing
// field reads 0); later fields are not compared.
bool isNewerVersion(const juce::String& a, const juce::String& b);

// A time kept as text ("lastUpdateCheck"): its leading decimal integer, 0 when it has none
// or when 64 bits cannot hold it (a time never checked).
juce::int64 storedMilliseconds(const juce::String& text);

// Whether a check asks the server: when forced, when the stored reply names a newer version,
// when six hours have passed since the last request, or when the last request lies in the
// future (a clock set back).
bool isUpdateCheckDue(bool force, bool storedNamesNewer, juce::int64 nowMs, juce::int64 lastMs);

// A JSON object (the framework counts arrays as objects too).
bool isJsonObject(const juce::var& value);

// JSON text parsed with the framework's parser; void when the text nests arrays or objects
// deeper than maxJsonDepth (the parser recurses once per level and a long enough reply would
// exhaust the stack), holds a number that the parser cannot hold (parseJsonWithinLimits) or
// is no JSON at all.
inline constexpr int maxJsonDepth = maxNestingDepth;
juce::var parseUpdateJson(const juce::String& text);

struct UpdateCheckStart
{
    bool sendRequest = false; // "lastUpdateCheck" has been set to now
    juce::var storedReply;    // otherwise: the stored reply to apply again (void when none)
};

// The start of a check at nowMs (milliseconds since 1970): decides with the stored reply
// and the time of the last request; when due, writes "lastUpdateCheck" before the request
// goes out, so a failed request counts as a check too.
UpdateCheckStart beginUpdateCheck(bool force, juce::int64 nowMs, juce::PropertySet& prefs);

// A good reply's body: when it parses as a JSON object it is stored unchanged under
// "updateJson" and the object returned; otherwise nothing is stored and void returned.
juce::var storeUpdateReply(const juce::String& body, juce::PropertySet& prefs);
} // namespace zivu
