#include "app/standalone/ZivuPluginHolder.h"

#include "app/standalone/DisplayLossEnding.h"
#include "engine/ZivuProcessor.h"
#include "platform/DisplayConnectionLoss.h"

namespace zivu
{
namespace
{
juce::StandalonePluginHolder* currentHolder = nullptr;

// Runs while the base-class arguments are evaluated, that is before the base constructor
// creates the processor, whose constructor already needs the holder.
juce::PropertySet* publish(juce::StandalonePluginHolder* holder, juce::PropertySet* settings)
{
    currentHolder = holder;
    return settings;
}
} // namespace

ZivuPluginHolder::ZivuPluginHolder(juce::PropertySet* settings)
    : juce::StandalonePluginHolder(publish(this, settings), false)
{
    endWithTheProcessor();
}

ZivuPluginHolder::~ZivuPluginHolder()
{
    // The base class deletes the processor: the ending must not reach it any more.
    whenDisplayConnectionIsLost([] { return endAfterDisplayLoss(nullptr); });
    currentHolder = nullptr;
}

void ZivuPluginHolder::createPlugin()
{
    juce::StandalonePluginHolder::createPlugin();
    endWithTheProcessor();
}

void ZivuPluginHolder::deletePlugin()
{
    whenDisplayConnectionIsLost([] { return endAfterDisplayLoss(nullptr); });
    juce::StandalonePluginHolder::deletePlugin();
}

void ZivuPluginHolder::endWithTheProcessor()
{
    auto* held = dynamic_cast<ZivuProcessor*>(processor.get());
    whenDisplayConnectionIsLost([held] { return endAfterDisplayLoss(held); });
}

juce::StandalonePluginHolder* ZivuPluginHolder::current()
{
    return currentHolder;
}
} // namespace zivu
