/*
 * Extends the framework's standalone holder with a process-wide pointer, set before the processor
 * exists and cleared on destruction, and keeps the display-loss ending aimed at the processor held
 * now. Audio runs through the framework's device manager until giveUpDevice marks it given up,
 * then through an OwnDevice that reopenDevice opens from the saved set-up; a given-up OwnDevice
 * moves into stuckDevices. A counting callback on each live manager lets deviceCallbacks show
 * whether a device still calls.
 */
#include "app/standalone/ZivuPluginHolder.h"

#include "app/standalone/DisplayLossEnding.h"
#include "engine/ZivuProcessor.h"
#include "platform/DisplayConnectionLoss.h"

namespace zivu
{
namespace
{
ZivuPluginHolder* currentHolder = nullptr;

// Runs while the base-class arguments are evaluated, that is before the base constructor
// creates the processor, whose constructor already needs the holder.
juce::PropertySet* publish(ZivuPluginHolder* holder, juce::PropertySet* settings)
{
    currentHolder = holder;
    return settings;
}

void endWithoutAProcessor()
{
    whenDisplayConnectionIsLost([] { return endAfterDisplayLoss(nullptr); });
}
} // namespace

void ZivuPluginHolder::CallbackCount::audioDeviceIOCallbackWithContext(const float* const*, int,
                                                                      float* const* outputs, int numOutputs,
                                                                      int numSamples,
                                                                      const juce::AudioIODeviceCallbackContext&)
{
    for (int channel = 0; channel < numOutputs; ++channel)
        if (outputs[channel] != nullptr)
            juce::FloatVectorOperations::clear(outputs[channel], numSamples);
    // Relaxed order suffices: readers only compare counts taken a while apart and read no data
    // written with them.
    calls.fetch_add(1, std::memory_order_relaxed);
}

ZivuPluginHolder::ZivuPluginHolder(juce::PropertySet* settings)
    : juce::StandalonePluginHolder(publish(this, settings), false)
{
    deviceManager.addAudioCallback(&frameworkDeviceCount);
    // The processor was made in the base constructor, where this class's createPlugin override
    // cannot run, so its ending is set here.
    endWithTheProcessor();
}

ZivuPluginHolder::~ZivuPluginHolder()
{
    // The base class deletes the processor: the ending must not reach it any more.
    endWithoutAProcessor();
    deviceManager.removeAudioCallback(&frameworkDeviceCount);
    currentHolder = nullptr;
}

void ZivuPluginHolder::createPlugin()
{
    juce::StandalonePluginHolder::createPlugin();
    endWithTheProcessor();
}

void ZivuPluginHolder::deletePlugin()
{
    // Pointed away first, so a display loss during deletion never reaches a processor being freed.
    endWithoutAProcessor();
    // The base class knows nothing of the own player, which would otherwise still point at the
    // deleted processor.
    if (ownDevice != nullptr)
        ownDevice->player.setProcessor(nullptr);
    juce::StandalonePluginHolder::deletePlugin();
}

void ZivuPluginHolder::endWithTheProcessor()
{
    auto* held = dynamic_cast<ZivuProcessor*>(processor.get());
    whenDisplayConnectionIsLost([held] { return endAfterDisplayLoss(held); });
}

ZivuPluginHolder* ZivuPluginHolder::current()
{
    return currentHolder;
}

juce::AudioDeviceManager* ZivuPluginHolder::liveDeviceManager()
{
    if (ownDevice != nullptr)
        return &ownDevice->manager;
    return frameworkDeviceGivenUp ? nullptr : &deviceManager;
}

uint64_t ZivuPluginHolder::deviceCallbacks() const noexcept
{
    if (ownDevice != nullptr)
        return ownDevice->count.calls.load();
    return frameworkDeviceGivenUp ? 0 : frameworkDeviceCount.calls.load();
}

void ZivuPluginHolder::giveUpDevice()
{
    // An audio settings dialog still open would reach the device through its manager.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    // Only the managers' own records are read: nothing here reaches the device.
    if (ownDevice != nullptr)
    {
        // Copied before the device is moved aside, so reopenDevice can open the same set-up later.
        givenUpSetup = ownDevice->manager.createStateXml();
        ownDevice->player.setProcessor(nullptr);
        // Kept rather than destroyed: destroying its manager would close the device and wait on
        // the dead server.
        stuckDevices.push_back(std::move(ownDevice));
    }
    else if (! frameworkDeviceGivenUp)
    {
        givenUpSetup = deviceManager.createStateXml();
        // Should it ever call again, it feeds no processor.
        stopPlaying();
        // The framework's manager is left open; this flag alone turns liveDeviceManager and
        // deviceCallbacks away from it.
        frameworkDeviceGivenUp = true;
    }
}

bool ZivuPluginHolder::reopenDevice()
{
    if (liveDeviceManager() != nullptr)
        return true;
    auto own = std::make_unique<OwnDevice>();
    // With the set-up null or failing to open, the last argument lets the manager fall back to a
    // default device.
    const auto error = own->manager.initialise(getNumInputChannels(), getNumOutputChannels(), givenUpSetup.get(), true);
    // On failure own is destroyed here, so nothing stays open and a later call can try again.
    if (error.isNotEmpty() || own->manager.getCurrentAudioDevice() == nullptr)
        return false;
    own->player.setProcessor(processor.get());
    own->manager.addAudioCallback(&own->player);
    own->manager.addAudioCallback(&own->count);
    ownDevice = std::move(own);
    return true;
}

void ZivuPluginHolder::resumePlaying()
{
    if (ownDevice != nullptr)
        ownDevice->player.setProcessor(processor.get());
    else if (! frameworkDeviceGivenUp)
        startPlaying();
}

void ZivuPluginHolder::showLiveAudioSettings()
{
    if (! frameworkDeviceGivenUp)
    {
        showAudioSettingsDialog();
        return;
    }
    if (ownDevice == nullptr)
        return;
    // The framework's own dialog would reach the given-up manager, so a selector for the own
    // manager is shown.
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent>(
        ownDevice->manager, 0, getNumInputChannels(), 0, getNumOutputChannels(), false, false, true, false);
    selector->setSize(500, 450);
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned(selector.release());
    options.dialogTitle = "Audio/MIDI Settings";
    options.dialogBackgroundColour = options.content->getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}

void ZivuPluginHolder::endKeepingStuckDevices()
{
    if (settings != nullptr)
    {
        auto setup = ownDevice != nullptr ? ownDevice->manager.createStateXml() : std::move(givenUpSetup);
        if (setup != nullptr)
            settings->setValue("audioSetup", setup.get());
    }
    deletePlugin();
    // Cleared after the plug-in is deleted, so the own player no longer holds a processor when its
    // manager closes.
    ownDevice = nullptr;
}
} // namespace zivu
