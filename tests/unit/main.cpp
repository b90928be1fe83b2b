#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The framework's message manager exists for the whole run, as it does in the program.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
