#include "app/standalone/ZivuPluginHolder.h"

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
}

ZivuPluginHolder::~ZivuPluginHolder()
{
    currentHolder = nullptr;
}

juce::StandalonePluginHolder* ZivuPluginHolder::current()
{
    return currentHolder;
}
} // namespace zivu
