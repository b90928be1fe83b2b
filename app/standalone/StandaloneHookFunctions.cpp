#include "app/standalone/ZivuPluginHolder.h"
#include "engine/HeadsetInputRelease.h"
#include "engine/StandaloneHooks.h"

namespace zivu
{
namespace
{
void unmuteHolderInput()
{
    auto* holder = ZivuPluginHolder::current();
    if (holder == nullptr)
        return;
    // An empty stored value reads back as false, so every start lets the input through.
    if (auto* settings = holder->settings.get())
        settings->setValue("shouldMuteInput", juce::var(juce::String()));
    holder->getMuteInputValue() = false;
}

juce::String releaseHolderHeadsetInput()
{
    static HeadsetInputRelease release;
    auto* holder = ZivuPluginHolder::current();
    if (holder == nullptr)
        return {};
    return release.poll(holder->deviceManager);
}

// Only the standalone build contains this file, so only it sets the hooks.
const bool registerStandaloneHooks = []
{
    standaloneHooks().unmuteStandaloneInput = unmuteHolderInput;
    standaloneHooks().releaseHeadsetInput = releaseHolderHeadsetInput;
    return true;
}();
} // namespace
} // namespace zivu
