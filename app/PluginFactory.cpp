#include "app/OfflineResult.h"
#include "editor/ZivuEditor.h"
#include "engine/ZivuProcessor.h"

// The framework's wrappers create every processor through this function.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new zivu::ZivuProcessor();
}

// The processor's window: made here, where the plug-in is put together, so that the engine
// knows no editor; the end of an offline film it sees is reported by the application.
juce::AudioProcessorEditor* zivu::ZivuProcessor::createEditor()
{
    return new ZivuEditor(*this, reportOfflineResult);
}
