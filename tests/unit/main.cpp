#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// The framework's message manager exists for the whole run, as it does in the program.
int main(int argc, char** argv)
{
    // With DISPLAY empty the framework falls back to ":0.0" and would talk to whatever X
    // server a parallel test started there, and die with it. The unit tests need no
    // display: name one that cannot exist.
    if (const char* display = std::getenv("DISPLAY"); display == nullptr || *display == '\0')
        setenv("DISPLAY", ":-1", 1);

    testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
