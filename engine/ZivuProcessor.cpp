/*
 * Ties the processor's parts together. The constructor registers file formats, starts the
 * read-ahead thread, and either sets up an offline film or loads the file named by ZIVU_AUDITION.
 * processBlock measures one source per block: nothing during an offline film, otherwise a playing
 * file, loopback capture in the standalone build, or the host's input. State lives in a value tree
 * behind stateLock and is checked byte by byte before it is read back; overlay settings sit behind
 * their own lock.
 */
#include "engine/ZivuProcessor.h"

#include "engine/StandaloneHooks.h"
#include "engine/StateData.h"
#include "platform/DebugFile.h"
#include "platform/FfmpegAudioFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace zivu
{
ZivuProcessor::ZivuProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    // The hook is called only in the standalone build and only when it has been set.
    if (isStandalone() && standaloneHooks().unmuteStandaloneInput != nullptr)
        standaloneHooks().unmuteStandaloneInput();

    player.formatManager.registerBasicFormats();
    player.formatManager.registerFormat(new FfmpegAudioFormat(), false);
    if (! player.readAheadThread.isThreadRunning())
        player.readAheadThread.startThread();

    // When an offline film is requested, ZIVU_AUDITION is not loaded here for playback.
    if (offlineRenderRequested())
    {
        if (isStandalone() && standaloneHooks().openNoAudioDevice != nullptr)
            standaloneHooks().openNoAudioDevice();
        // The fixed block size of 512 is set only when the film's setup succeeds.
        if (offlineFilm.setUp(player, isStandalone()))
            currentBlockSize = 512;
    }
    else if (const char* audition = std::getenv("ZIVU_AUDITION"))
        loadFile(juce::File(juce::String::fromUTF8(audition)));
}

ZivuProcessor::~ZivuProcessor()
{
    filmPort.writer().stop();
    unloadFile();
    // The read-ahead thread is stopped last, after the file it may be reading has been unloaded.
    player.readAheadThread.stopThread(2000);
}

void ZivuProcessor::prepareToPlay(double sampleRate, int blockSize)
{
    // The offline film keeps the file's rate and its own block size, and the render thread
    // may be using the audio path. A loaded file brings the engine to its own rate at the
    // next block.
    if (! offlineFilm.active())
    {
        engine.prepare(sampleRate);
        currentBlockSize = blockSize;
        audioPath.prepare(blockSize, sampleRate);
        // The offline film's frames take every point themselves, at the film's pace.
        statisticsDrain.start();
    }
    // The scratch buffers are sized with 64 spare samples even during a film. processBlock grows
    // them if a host sends a larger block.
    scratchLeft.assign((size_t) (blockSize + 64), 0.0f);
    scratchRight.assign((size_t) (blockSize + 64), 0.0f);
    player.prepareToPlay(sampleRate, blockSize);
}

void ZivuProcessor::releaseResources() {}

void ZivuProcessor::publishHostTransport()
{
    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return;
    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return;
    if (const auto bpm = position->getBpm())
    {
        hostBpm.exchange(*bpm);
        hostInfoValid.exchange(true);
    }
    if (const auto ppq = position->getPpqPosition())
        hostPpq.exchange(*ppq);
    hostPlaying.exchange(position->getIsPlaying());
}

void ZivuProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (numChannels <= 0 || n <= 0)
        return;

    // During a film the real-time path outputs silence and measures nothing.
    if (offlineFilm.active())
    {
        buffer.clear();
        return;
    }

    // A file replaces the input: it is heard, and measured at its own rate.
    const bool filePlays = player.playBlock(buffer, audioPath);

    // Transport is published on every block that gets this far, including those where a file
    // plays.
    publishHostTransport();
    if (filePlays)
        return;

    const double rate = engine.sampleRate.load();
    // The rate falls back to 48 kHz while the engine has not been prepared.
    const double measuringRate = rate > 0.0 ? rate : 48000.0;

    const float* left = buffer.getReadPointer(0);
    // With a mono buffer both sides read channel 0.
    const float* right = buffer.getReadPointer(numChannels >= 2 ? 1 : 0);

    // Source 1, chosen through setAudioSource, replaces the input with loopback capture read at
    // the measuring rate.
    if (isStandalone() && audioSource.load() == 1)
    {
        if ((int) scratchLeft.size() < n)
        {
            scratchLeft.resize((size_t) n);
            scratchRight.resize((size_t) n);
        }
        capture.readLoopback(scratchLeft.data(), scratchRight.data(), n, measuringRate);
        left = scratchLeft.data();
        right = scratchRight.data();
        appendPullLog(left, n);
    }

    audioPath.process(left, right, n, numChannels);

    // The standalone application measures its input without playing it back.
    if (isStandalone())
        buffer.clear();
}

void ZivuProcessor::appendPullLog(const float* left, int n)
{
    static std::once_flag once;
    static bool enabled = false;
    // The environment is read once, and this flag and the sums below are shared by every instance
    // in the process.
    std::call_once(once, [] { enabled = std::getenv("ZIVU_SYSLOG") != nullptr; });
    if (! enabled)
        return;

    static double sum = 0.0;
    static int blocks = 0;
    for (int i = 0; i < n; ++i)
        sum += (double) left[i] * (double) left[i];
    // A line is written every 200th block. The RMS divides by the current block size times 200.
    if (++blocks % 200 != 0)
        return;

    char line[256];
    std::snprintf(line, sizeof line, "pull block %d fs %.0f rate %.0f seen %lld avail %lld rms %.5f\n",
                  blocks, engine.sampleRate.load(), capture.sourceRate.load(),
                  (long long) capture.framesSeen.load(),
                  (long long) (capture.writeCount.load() - capture.readCount.load()),
                  std::sqrt(sum / ((double) n * 200.0)));
    appendToDebugFile("/tmp/zivupull.log", line);
    sum = 0.0;
}

void ZivuProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // The tree is copied under the lock and serialised outside it, so writing the stream does not
    // hold stateLock.
    juce::ValueTree copy;
    {
        const juce::ScopedLock sl(stateLock);
        copy = stateTree.createCopy();
    }
    juce::MemoryOutputStream out(destData, false);
    copy.writeToStream(out);
}

void ZivuProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // The byte walk runs before readFromData. The type is checked again on the parsed tree.
    if (sizeInBytes <= 0 || ! isZivuStateData(data, (size_t) sizeInBytes))
        return;
    const auto tree = juce::ValueTree::readFromData(data, (size_t) sizeInBytes);
    if (tree.isValid() && tree.hasType("ZIVU"))
        replaceState(tree);
}

void ZivuProcessor::replaceState(const juce::ValueTree& tree)
{
    {
        const juce::ScopedLock sl(stateLock);
        stateTree = tree.createCopy();
    }
    // The change message is sent after the lock is released.
    sendChangeMessage();
}

bool ZivuProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto& in = layouts.getMainInputChannelSet();
    const auto& out = layouts.getMainOutputChannelSet();
    // Input and output must match, and each must be mono or stereo.
    return in == out && (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo());
}

OverlaySettings ZivuProcessor::getOverlaySettings() const
{
    const juce::ScopedLock sl(overlayLock);
    return overlay;
}

void ZivuProcessor::setOverlaySettings(const OverlaySettings& settings)
{
    const juce::ScopedLock sl(overlayLock);
    overlay = settings;
}

bool ZivuProcessor::setAudioSource(int32_t source)
{
    // If capture fails to start, the source falls back to 0 and the call returns false. Any other
    // value selects the input and stops capture.
    if (source == 1)
    {
        if (! capture.startCapture())
        {
            audioSource = 0;
            return false;
        }
        audioSource = 1;
        return true;
    }
    audioSource = 0;
    capture.stopCapture();
    return true;
}
juce::ValueTree ZivuProcessor::copyState() const
{
    const juce::ScopedLock sl(stateLock);
    return stateTree.createCopy();
}

void ZivuProcessor::editState(const std::function<void(juce::ValueTree&)>& change)
{
    const juce::ScopedLock sl(stateLock);
    change(stateTree);
}

juce::String ZivuProcessor::loadedFileName() const
{
    // A quick check without the lock, repeated under it because the file can be unloaded in
    // between.
    if (! player.loaded.load())
        return {};
    const juce::ScopedLock lock(player.playerLock);
    return player.loaded.load() ? player.fileName : juce::String();
}
} // namespace zivu
