#include "engine/ZivuProcessor.h"

// The framework's wrappers create every processor through this function.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new zivu::ZivuProcessor();
}
