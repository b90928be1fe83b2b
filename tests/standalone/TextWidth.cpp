// Prints the width in pixels that the framework's default sans-serif font of a height
// gives a text, as the editor measures it: the scripts compare it with what they find on
// the screen, so they can tell a whole text from a shortened one.
//
//   zivu_text_width HEIGHT TEXT
//
// Exits 2 on bad arguments.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3 || std::atof(argv[1]) <= 0.0)
    {
        std::fprintf(stderr, "usage: zivu_text_width HEIGHT TEXT\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI framework;
    const juce::Font font((float) std::atof(argv[1]));
    std::printf("%.1f\n", font.getStringWidthFloat(juce::String::fromUTF8(argv[2])));
    return 0;
}
