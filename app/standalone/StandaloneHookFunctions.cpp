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

// A device type without devices: a device manager that has it looks for no other type, and
// so opens no device at all.
class NoAudioDevices final : public juce::AudioIODeviceType
{
public:
    NoAudioDevices() : juce::AudioIODeviceType("none") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override { return {}; }
    int getDefaultDeviceIndex(bool) const override { return -1; }
    int getIndexOfDevice(juce::AudioIODevice*, bool) const override { return -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice(const juce::String&, const juce::String&) override { return nullptr; }
};

void openNoHolderAudioDevice()
{
    // The holder's constructor creates the processor and opens its device after: the device
    // manager exists, without any device type yet (asking for its types would make them).
    // A device set-up the user stored is not read either: its MIDI inputs would be looked
    // for. The offline film saves no settings, so the stored set-up stays on disk.
    auto* holder = ZivuPluginHolder::current();
    if (holder == nullptr)
        return;
    holder->deviceManager.addAudioDeviceType(std::make_unique<NoAudioDevices>());
    if (auto* settings = holder->settings.get())
        settings->removeValue("audioSetup");
}

juce::String releaseHolderHeadsetInput()
{
    static HeadsetInputRelease release;
    auto* holder = ZivuPluginHolder::current();
    auto* manager = holder != nullptr ? holder->liveDeviceManager() : nullptr;
    if (manager == nullptr)
        return {};
    return release.poll(*manager);
}

// Only the standalone build contains this file, so only it sets the hooks.
const bool registerStandaloneHooks = []
{
    standaloneHooks().unmuteStandaloneInput = unmuteHolderInput;
    standaloneHooks().openNoAudioDevice = openNoHolderAudioDevice;
    standaloneHooks().releaseHeadsetInput = releaseHolderHeadsetInput;
    return true;
}();
} // namespace
} // namespace zivu
