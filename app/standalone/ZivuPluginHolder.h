#pragma once

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace zivu
{
// The framework's standalone plug-in holder, made reachable from the processor's
// constructor: it publishes itself process-wide before the base class creates the
// processor, and withdraws in its destructor. While it holds a processor, the loss of the
// display ends the process the processor's way (DisplayLossEnding).
class ZivuPluginHolder : public juce::StandalonePluginHolder
{
public:
    explicit ZivuPluginHolder(juce::PropertySet* settings);
    ~ZivuPluginHolder() override;

    void createPlugin() override;
    void deletePlugin() override;

    // The holder alive in this process, or nullptr. Message thread.
    static juce::StandalonePluginHolder* current();

private:
    // The display's loss ends the process as the processor held now says.
    void endWithTheProcessor();
};
} // namespace zivu
