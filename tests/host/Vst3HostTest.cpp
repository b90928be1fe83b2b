// Loads the built ZIVU.vst3 bundle (or the one a scan of ZIVU_VST3_PATH finds) through the
// framework's VST3 hosting, as a host would.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace
{
// The bundle under test: the one built, or, when ZIVU_VST3_PATH holds a host's VST3 search
// path (folders separated by ';'), the one ZIVU bundle that a host's scan of it finds.
juce::String findBundle()
{
    // Without the variable, the path fixed at build time is used; with it, every folder of the
    // search path is scanned recursively and only entries whose file name matches exactly are
    // kept.
    const char* searchPath = std::getenv("ZIVU_VST3_PATH");
    if (searchPath == nullptr)
        return juce::File(ZIVU_VST3_BUNDLE).getFullPathName();
    juce::VST3PluginFormat format;
    juce::StringArray found;
    for (const auto& path : format.searchPathsForPlugins(juce::FileSearchPath(searchPath), true, false))
        if (juce::File(path).getFileName() == "ZIVU.vst3")
            found.add(path);
    // Zero or several matches are reported on stderr and give an empty path, so the bundle check
    // in DescribesItself fails instead of one bundle being picked arbitrarily.
    if (found.size() != 1)
        std::fprintf(stderr, "%d ZIVU.vst3 bundles in %s\n", found.size(), searchPath);
    return found.size() == 1 ? found[0] : juce::String();
}

const juce::String& bundlePath()
{
    // A function-local static, so the search runs once, on first use, and every later test shares
    // its result.
    static const juce::String path = findBundle();
    return path;
}

// The process's threads: id and name.
std::map<int, std::string> threads()
{
    // Linux's /proc/self/task holds one subdirectory per thread, named by its numeric id; its comm
    // file holds the thread's name on a single line.
    std::map<int, std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        found[std::stoi(entry.path().filename().string())] = name;
    }
    return found;
}

// The threads that are not in `before`, once those that are ending have ended. The
// framework's threads are detached: stopThread returns when the thread function has
// returned, while the system thread still runs its own exit for a moment (longer on a busy
// machine) and stays listed. A thread still there after a minute was left behind.
std::map<int, std::string> threadsLeftSince(const std::map<int, std::string>& before)
{
    std::map<int, std::string> added;
    // 6000 rounds of 10 ms bound the wait at about 60 seconds; the loop leaves as soon as no new
    // thread is listed, and whatever is still new after the last round is returned.
    for (int i = 0; i < 6000; ++i)
    {
        // Cleared each round so that a thread that has ended since the previous round drops out of
        // the result.
        added.clear();
        for (const auto& [id, name] : threads())
            if (before.count(id) == 0)
                added[id] = name;
        if (added.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return added;
}

// One format object and the description of the bundle's plug-in type, kept for the whole run;
// create builds fresh, independent instances from that description.
struct Host
{
    Host()
    {
        juce::OwnedArray<juce::PluginDescription> types;
        // Unless the bundle yields exactly one type, the description stays default-constructed,
        // and creating an instance from it then reports an error in create.
        format.findAllTypesForFile(types, bundlePath());
        if (types.size() == 1)
            description = *types[0];
    }

    // The rate and block size go to instance creation only; callers still call prepareToPlay
    // themselves with matching values.
    std::unique_ptr<juce::AudioPluginInstance> create(double rate = 48000.0, int block = 512)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription(description, rate, block, error);
        // Non-fatal, so the message is recorded and the caller's own null check on the returned
        // pointer ends the test.
        EXPECT_TRUE(error.isEmpty()) << error;
        return instance;
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
};

Host& host()
{
    // Static, so the bundle is described once per run and the format outlives every test that
    // creates instances.
    static Host instance;
    return instance;
}

// Uniform noise in [-1, 1): nextFloat lies in [0, 1), which is doubled and shifted down by 1. A
// seeded Random repeats the same samples, so a failure reproduces.
juce::AudioBuffer<float> noise(int channels, int n, juce::Random& random)
{
    juce::AudioBuffer<float> buffer(channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            buffer.setSample(c, i, random.nextFloat() * 2.0f - 1.0f);
    return buffer;
}

// Compares bytes, not float values, so the check is bit-exact. It reads a's channel and sample
// counts from b too, so b must be at least as large; callers pass an unprocessed copy of the same
// buffer.
bool identical(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp(a.getReadPointer(c), b.getReadPointer(c), sizeof(float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

// The plug-in's own state inside the host's saved state: the component chunk, less the
// framework's private suffix.
juce::ValueTree zivuTreeIn(const juce::MemoryBlock& hostState)
{
    // A null result means the bytes are not the framework's binary-wrapped XML; the function then
    // returns an invalid tree, which compares unequal to any real state.
    auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int) hostState.getSize());
    if (xml == nullptr)
        return {};
    juce::MemoryBlock component;
    // The IComponent element's text is the component chunk in base64; it is decoded before the
    // tree is read back from it.
    component.fromBase64Encoding(xml->getChildElementAllSubText("IComponent", {}));
    return juce::ValueTree::readFromData(component.getData(), component.getSize());
}

// Builds a host state holding nothing but an IComponent chunk with the tree, which lets a test
// feed the plug-in a chosen state the way a host restores one.
juce::MemoryBlock hostStateFor(const juce::ValueTree& tree)
{
    juce::MemoryOutputStream component;
    tree.writeToStream(component);
    juce::XmlElement xml("VST3PluginState");
    xml.createNewChildElement("IComponent")->addTextElement(component.getMemoryBlock().toBase64Encoding());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary(xml, state);
    return state;
}
} // namespace

TEST(Vst3Host, DescribesItself)
{
    // Checked first, with the path printed, so a missing or ambiguous bundle fails here rather
    // than in the later field checks.
    ASSERT_TRUE(juce::File(bundlePath()).isDirectory()) << bundlePath();
    const auto& d = host().description;
    EXPECT_EQ(d.name, "ZIVU");
    EXPECT_EQ(d.manufacturerName, "Quillfen");
    EXPECT_EQ(d.version, "1.1.2");
    EXPECT_EQ(d.category, "Fx|Analyzer|Tools");
    EXPECT_FALSE(d.isInstrument);
    EXPECT_EQ(d.numInputChannels, 2);
    EXPECT_EQ(d.numOutputChannels, 2);
    EXPECT_EQ(d.pluginFormatName, "VST3");
}

// The plug-in's units as a conformance validator asks for them: every program of every
// program list has a name.
TEST(Vst3Host, EveryProgramHasAName)
{
    auto instance = host().create();
    ASSERT_NE(instance, nullptr);
    // The visitor captures the raw IComponent that the framework's VST3 wrapper holds; only the
    // VST3 callback is overridden, so an instance of another format would leave the pointer null
    // and stop the test at the next assertion.
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    instance->getExtensions(visitor);
    ASSERT_NE(visitor.component, nullptr);

    Steinberg::Vst::IUnitInfo* units = nullptr;
    // On success, queryInterface adds a reference, which the release at the end gives back.
    ASSERT_EQ(visitor.component->queryInterface(Steinberg::Vst::IUnitInfo::iid, (void**) &units), Steinberg::kResultOk);
    ASSERT_NE(units, nullptr);
    const int lists = units->getProgramListCount();
    EXPECT_GE(lists, 1);
    for (int list = 0; list < lists; ++list)
    {
        Steinberg::Vst::ProgramListInfo info {};
        ASSERT_EQ(units->getProgramListInfo(list, info), Steinberg::kResultOk);
        EXPECT_GE(info.programCount, 1);
        for (int program = 0; program < info.programCount; ++program)
        {
            // Zero-initialised, so a name the plug-in never writes leaves the first character at 0
            // and fails the check below.
            Steinberg::Vst::String128 name {};
            // Programs are addressed by the list's id from its info, not by the list's index in
            // the loop.
            ASSERT_EQ(units->getProgramName(info.id, program, name), Steinberg::kResultOk);
            EXPECT_NE(name[0], 0) << "program " << program << " of list " << list << " has no name";
        }
    }
    units->release();
}

TEST(Vst3Host, AcceptsMatchingMonoAndStereoLayoutsOnly)
{
    auto instance = host().create();
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(instance->acceptsMidi());

    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool supported; };
    // Matching mono or stereo input and output must be accepted; either mismatched pair must be
    // rejected.
    for (const auto& c : { Case { Set::stereo(), Set::stereo(), true }, Case { Set::mono(), Set::mono(), true },
                           Case { Set::mono(), Set::stereo(), false }, Case { Set::stereo(), Set::mono(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        EXPECT_EQ(instance->checkBusesLayoutSupported(layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add(Set::mono());
    mono.outputBuses.add(Set::mono());
    // After the layout checks, a mono block is actually processed and must come back unchanged as
    // well.
    ASSERT_TRUE(instance->setBusesLayout(mono));
    instance->prepareToPlay(48000.0, 256);
    juce::Random random(3);
    auto buffer = noise(1, 256, random);
    // processBlock works in place, so the input is copied beforehand to compare against
    // afterwards.
    const auto input = buffer;
    juce::MidiBuffer midi;
    instance->processBlock(buffer, midi);
    EXPECT_TRUE(identical(buffer, input));
    instance->releaseResources();
}

TEST(Vst3Host, PassesAudioThroughBitExactly)
{
    juce::Random random(11);
    // 3 rates times 7 block sizes give 21 fresh instances of 8 blocks each; one Random runs across
    // all of them, so every block is new noise.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 32, 64, 128, 256, 512, 1024, 2048 })
        {
            auto instance = host().create(rate, block);
            ASSERT_NE(instance, nullptr);
            instance->prepareToPlay(rate, block);
            juce::MidiBuffer midi;
            for (int i = 0; i < 8; ++i)
            {
                auto buffer = noise(2, block, random);
                const auto input = buffer;
                instance->processBlock(buffer, midi);
                ASSERT_TRUE(identical(buffer, input)) << rate << " Hz, " << block << " samples, block " << i;
            }
            instance->releaseResources();
        }
}

TEST(Vst3Host, PassesVaryingBlockSizesThrough)
{
    auto instance = host().create(48000.0, 2048);
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(48000.0, 2048);
    juce::Random random(12);
    juce::MidiBuffer midi;
    for (int i = 0; i < 300; ++i)
    {
        // nextInt(2048) gives 0 to 2047, so n runs from 1 to 2048 and never exceeds the block size
        // passed to prepareToPlay.
        const int n = 1 + random.nextInt(2048);
        auto buffer = noise(2, n, random);
        const auto input = buffer;
        instance->processBlock(buffer, midi);
        ASSERT_TRUE(identical(buffer, input)) << n << " samples";
    }
    instance->releaseResources();
}

TEST(Vst3Host, RestoresItsState)
{
    juce::ValueTree tree("ZIVU");
    tree.setProperty("layout", 4, nullptr);
    tree.setProperty("tiles", "22,100,103,1", nullptr);
    tree.setProperty("glow", 0.8, nullptr);

    auto first = host().create();
    ASSERT_NE(first, nullptr);
    // Each call builds the same bytes, and each temporary lives until the end of the full
    // statement, so the data pointer is still valid when the size is read.
    first->setStateInformation(hostStateFor(tree).getData(), (int) hostStateFor(tree).getSize());
    juce::MemoryBlock saved;
    first->getStateInformation(saved);
    EXPECT_TRUE(zivuTreeIn(saved).isEquivalentTo(tree));

    // A second instance loads what the first saved, as a host does when it reopens a session, and
    // must report the same tree.
    auto second = host().create();
    ASSERT_NE(second, nullptr);
    second->setStateInformation(saved.getData(), (int) saved.getSize());
    juce::MemoryBlock restored;
    second->getStateInformation(restored);
    EXPECT_TRUE(zivuTreeIn(restored).isEquivalentTo(tree));

    // A tree of another type leaves the state as it was.
    juce::ValueTree foreign("OTHER");
    foreign.setProperty("layout", 9, nullptr);
    const auto foreignState = hostStateFor(foreign);
    second->setStateInformation(foreignState.getData(), (int) foreignState.getSize());
    juce::MemoryBlock after;
    second->getStateInformation(after);
    // Compared with the original tree, because that tree was the instance's state before the
    // foreign one was offered.
    EXPECT_TRUE(zivuTreeIn(after).isEquivalentTo(tree));
}

TEST(Vst3Host, SurvivesAScanOfFiftyInstancesWithoutLeavingThreads)
{
    // Run on its own, this looks before the module is first loaded.
    const auto before = threads();
    // Each instance is destroyed at the end of its iteration; every tenth (i = 0, 10, 20, 30, 40,
    // so five of them) also processes one silent block, so that threads started for audio are
    // covered too.
    for (int i = 0; i < 50; ++i)
    {
        auto instance = host().create();
        ASSERT_NE(instance, nullptr);
        if (i % 10 == 0)
        {
            instance->prepareToPlay(48000.0, 512);
            juce::AudioBuffer<float> buffer(2, 512);
            buffer.clear();
            juce::MidiBuffer midi;
            instance->processBlock(buffer, midi);
            instance->releaseResources();
        }
    }
    // Any thread that is new since the start and is still listed after the minute's wait counts as
    // a failure.
    for (const auto& [id, name] : threadsLeftSince(before))
        ADD_FAILURE() << "thread " << id << " \"" << name << "\" was left behind";
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Created after gtest parses its arguments and kept alive until every test has run, so the
    // framework is initialised while plug-ins load, process and are destroyed.
    juce::ScopedJuceInitialiser_GUI framework;
    const int result = RUN_ALL_TESTS();
    return result;
}
