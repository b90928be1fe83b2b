#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zivu
{
// The last applied reply of the update check. Its links are checked again when one is
// opened (isOpenableLink), since they come from outside.
struct UpdateInfo
{
    juce::String version, macUrl, winUrl, page, notes;
    bool updateAvailable = false; // version is newer than ours and not the skipped one
};

struct AppliedUpdate
{
    UpdateInfo info;
    juce::String notice; // the one-time message for a newly announced version, or empty
};

// A reply applied against the preferences: nothing when it is not a JSON object or its
// "ok" is not true. A newer version that is not "skipVersion" is available; the first time
// one is, "noticed_" and the version is set and the notice text returned.
std::optional<AppliedUpdate> applyUpdateReply(const juce::var& reply, juce::PropertySet& prefs);

// The about panel's word for the state of the check: "<version> available", "up to date"
// once a reply was applied, else "not checked yet".
juce::String updateStatusText(const UpdateInfo& info);
} // namespace zivu
