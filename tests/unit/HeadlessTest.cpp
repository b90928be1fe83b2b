#include <gtest/gtest.h>

// After the test framework: Xlib's macros would break its headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace zivu
{
namespace
{
// The unit tests run without a display even when an X server listens at ":0", which
// the framework would otherwise pick for an empty DISPLAY.
TEST(Headless, ComponentsOpenNoDisplayConnectionWhenDisplayIsEmpty)
{
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0' && juce::String(display) != ":-1")
        GTEST_SKIP() << "run with a display of its own";

    juce::Component component;
    component.setBounds(0, 0, 40, 20);
    EXPECT_EQ(juce::XWindowSystem::getInstance()->getDisplay(), nullptr);
}
} // namespace
} // namespace zivu
