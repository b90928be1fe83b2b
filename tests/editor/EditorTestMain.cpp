#include "GuiTestApp.h"
#include "RenderingScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

// The editor tests write the preferences file: they run only with a configuration folder
// of their own (tools/run_gui_test.sh makes one), never in the user's.
int main(int argc, char** argv)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config == nullptr || config[0] != '/')
    {
        std::fprintf(stderr, "FAIL: set XDG_CONFIG_HOME to a folder of the test's own\n");
        return 1;
    }
    return zivu::guitest::runGuiTests(argc, argv, [] {
        juce::Desktop::getInstance().setGlobalScaleFactor((float) zivu::guitest::expectedRenderingScale());
    });
}
