#pragma once

#include "engine/AudioPath.h"
#include "engine/FilePlayer.h"
#include "engine/FilmPort.h"
#include "engine/LiveFilm.h"
#include "engine/LoopbackCapture.h"
#include "engine/MeterEngine.h"
#include "engine/MeterStatistics.h"
#include "engine/OfflineFilm.h"
#include "engine/StatisticsDrainThread.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <vector>

namespace zivu
{
// The program's audio processor: one per plug-in instance or standalone application.
// It owns the metering engine, the film writer and requests, the system-audio capture,
// the file player, the live and the offline film and the state tree. The editor, canvas and film
// code reach them through the operations and ports below; each says its threads. The
// engine and the host values stay public: lock-free values that the render thread reads
// every frame.
//
// Constructed during a host's plug-in scan too: it starts nothing that outlives it.
class ZivuProcessor : public juce::AudioProcessor, public juce::ChangeBroadcaster
{
public:
    ZivuProcessor();
    ~ZivuProcessor() override;

    const juce::String getName() const override { return "ZIVU"; }
    void prepareToPlay(double sampleRate, int blockSize) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    // Defined where the plug-in is put together (app/), so the engine knows no editor.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    // The one program needs a name: hosts and validators refuse a nameless one.
    const juce::String getProgramName(int) override { return "Default"; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // Message thread (title card settings under overlayLock).
    OverlaySettings getOverlaySettings() const;
    void setOverlaySettings(const OverlaySettings& settings);

    // 0 the input (the host's audio in the plug-in), 1 system audio. False when the
    // capture does not start; the source then stays on the input.
    bool setAudioSource(int32_t source);

    // Replaces the state tree with a deep copy under the state lock, then tells the listeners.
    void replaceState(const juce::ValueTree& tree);
    // Message thread: a deep copy of the state tree, taken under the state lock.
    juce::ValueTree copyState() const;
    // Message thread: changes the state tree in place under the state lock.
    void editState(const std::function<void(juce::ValueTree&)>& change);

    // File playback, message thread (the position and length any thread).
    bool loadFile(const juce::File& file) { return player.loadFile(file); }
    void unloadFile() { player.unloadFile(); }
    void togglePlayback() { player.togglePlayback(); }
    void seekSeconds(double seconds) { player.seekSeconds(seconds); }
    double playPositionSeconds() const { return player.playPositionSeconds(); }
    double playLengthSeconds() const { return player.playLengthSeconds(); }
    // Any thread: a file is loaded / playing.
    bool fileLoaded() const noexcept { return player.loaded.load(); }
    bool filePlaying() const noexcept { return player.playing.load(); }
    // Any thread: the loaded file's path, read under the player lock; empty when none.
    juce::String loadedFileName() const;
    // Message thread, which alone writes the name: the same without the player lock, so that
    // drawing the window never waits while another thread holds it.
    juce::String loadedFileNameOnMessageThread() const
    {
        return player.loaded.load() ? player.fileName : juce::String();
    }
    // Message thread: the loaded file's loudness overview (FilePlayer::overviewPoints).
    const std::vector<float>& fileOverview() const noexcept { return player.overview; }

    // The current source (0 the input, 1 system audio); any thread.
    int32_t audioSourceIndex() const noexcept { return audioSource.load(); }
    // The system-audio capture: its error text, counters and end; message thread. The
    // source is switched with setAudioSource.
    LoopbackCapture& systemCapture() noexcept { return capture; }

    // The film, any thread as its members say.
    FilmPort& film() noexcept { return filmPort; }
    const FilmPort& film() const noexcept { return filmPort; }

    // The live film's session: its requests are taken, and its writer started and stopped,
    // on the message thread; the render thread asks it whether a frame goes into the film.
    LiveFilm& live() noexcept { return liveFilm; }
    const LiveFilm& live() const noexcept { return liveFilm; }

    // The offline film, when the process was started for one (set up in the constructor).
    OfflineFilm& offline() noexcept { return offlineFilm; }
    const OfflineFilm& offline() const noexcept { return offlineFilm; }

    bool isStandalone() const noexcept { return wrapperType == wrapperType_Standalone; }

    MeterEngine engine;
    // What was measured since the last reset, kept here so that it outlives every window;
    // the frames read it, and drain it while they run.
    MeterStatistics statistics { engine };
    std::atomic<int32_t> currentBlockSize { 0 };
    std::atomic<double> hostBpm { 120.0 };
    std::atomic<double> hostPpq { 0.0 };
    std::atomic<bool> hostPlaying { false };
    std::atomic<bool> hostInfoValid { false };

private:
    // Tests look at the scratch buffers and set the source without a device.
    friend struct ProcessorInsides;

    FilmPort filmPort;
    OverlaySettings overlay;
    juce::CriticalSection overlayLock;
    LoopbackCapture capture;
    std::atomic<int32_t> audioSource { 0 };
    std::vector<float> scratchLeft, scratchRight;
    mutable juce::CriticalSection stateLock;
    juce::ValueTree stateTree { "ZIVU" };
    FilePlayer player;
    AudioPath audioPath { engine, filmPort.writer() };
    OfflineFilm offlineFilm { engine, filmPort, audioPath, { hostBpm, hostPpq, hostPlaying, hostInfoValid } };
    LiveFilm liveFilm { audioPath, filmPort, offlineFilm };
    // Declared last: stopped first.
    StatisticsDrainThread statisticsDrain { statistics };

    void publishHostTransport();
    void appendPullLog(const float* left, int n);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZivuProcessor)
};
} // namespace zivu
