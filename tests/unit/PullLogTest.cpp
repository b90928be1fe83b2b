#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace zivu;
using namespace zivu::test;

// Whether the debug files are on is read once per process, so this runs twice, with and
// without ZIVU_SYSLOG, as separate test commands.
TEST(PullLog, OneLineEvery200BlocksOfSystemAudioWhenAskedFor)
{
    const juce::File log("/tmp/zivupull.log");
    const auto before = log.existsAsFile() ? log.loadFileAsString() : juce::String();

    auto p = makeProcessor(juce::AudioProcessor::wrapperType_Standalone);
    p->prepareToPlay(48000.0, 480);
    ProcessorInsides::setSource(*p, 1);
    juce::AudioBuffer<float> buffer(2, 480);
    for (int i = 0; i < 450; ++i)
    {
        buffer.clear();
        runBlock(*p, buffer);
    }

    const auto after = log.existsAsFile() ? log.loadFileAsString() : juce::String();
    if (std::getenv("ZIVU_SYSLOG") == nullptr)
    {
        EXPECT_EQ(after, before);
        return;
    }
    ASSERT_TRUE(after.startsWith(before));
    juce::StringArray lines;
    lines.addLines(after.substring(before.length()).trimEnd());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "pull block 200 fs 48000 rate 0 seen 0 avail 0 rms 0.00000");
    EXPECT_EQ(lines[1], "pull block 400 fs 48000 rate 0 seen 0 avail 0 rms 0.00000");
}
