#pragma once

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <atomic>
#include <memory>
#include <vector>

namespace zivu
{
// The framework's standalone plug-in holder, made reachable from the processor's
// constructor: it publishes itself process-wide before the base class creates the
// processor, and withdraws in its destructor. While it holds a processor, the loss of the
// display ends the process the processor's way (DisplayLossEnding).
//
// Its audio device can be given up: one that a sound server left stuck when it went away
// (its close would wait for the dead server for ever) is never called again, and a device
// manager of the holder's own opens the same set-up in its place once the server is back.
// A holder that gave a device up must not be destroyed (the framework's device manager
// would close it): endKeepingStuckDevices ends it instead and it is left.
//
// Message thread, but deviceCallbacks (any thread).
class ZivuPluginHolder : public juce::StandalonePluginHolder
{
public:
    explicit ZivuPluginHolder(juce::PropertySet* settings);
    ~ZivuPluginHolder() override;

    void createPlugin() override;
    void deletePlugin() override;

    // The holder alive in this process, or nullptr.
    static ZivuPluginHolder* current();

    // The manager of the device that feeds the processor; null while it is given up and
    // none is open again.
    juce::AudioDeviceManager* liveDeviceManager();
    // Calls of the live device so far, counted on its audio thread.
    uint64_t deviceCallbacks() const noexcept;
    // The live device is stuck: the processor is no longer fed from it, and it is never
    // called again.
    void giveUpDevice();
    // Opens the set-up of the device given up last on a device manager of the holder's own,
    // which feeds the processor from then on. False (and nothing open) when it cannot.
    bool reopenDevice();
    bool gaveUpADevice() const noexcept { return frameworkDeviceGivenUp; }
    // Plays the processor through the live device (after createPlugin).
    void resumePlaying();
    // Shows the audio settings of the live device; nothing without one.
    void showLiveAudioSettings();
    // Instead of the destructor once a device was given up: saves the live set-up, deletes
    // the processor and closes the holder's own device; the stuck ones are left as they are.
    void endKeepingStuckDevices();

private:
    // Counts the calls of one device, and leaves its outputs silent (the device manager adds
    // every callback's outputs).
    struct CallbackCount final : juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext(const float* const*, int, float* const* outputs, int numOutputs,
                                              int numSamples, const juce::AudioIODeviceCallbackContext&) override;
        void audioDeviceAboutToStart(juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}
        std::atomic<uint64_t> calls { 0 };
    };
    // A device manager of the holder's own, with the player that feeds the processor from it.
    struct OwnDevice
    {
        juce::AudioProcessorPlayer player;
        CallbackCount count;
        juce::AudioDeviceManager manager; // declared last: closed first
    };

    // The display's loss ends the process as the processor held now says.
    void endWithTheProcessor();

    CallbackCount frameworkDeviceCount;
    bool frameworkDeviceGivenUp = false;
    std::unique_ptr<juce::XmlElement> givenUpSetup; // the set-up of the device given up last
    std::unique_ptr<OwnDevice> ownDevice;
    std::vector<std::unique_ptr<OwnDevice>> stuckDevices; // never closed
};
} // namespace zivu
