/*
 * Hosts the GoogleTest run inside a JUCE application: runGuiTests stores the set-up and tear-down
 * callbacks and enters the framework's main, initialise calls the set-up on the message thread and
 * then starts RUN_ALL_TESTS on a separate thread, and that thread posts its result back to the
 * message thread and asks the application to quit.
 */
#include "GuiTestApp.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <thread>

namespace zivu::guitest
{
namespace
{
std::function<void()> setUp, tearDown;

class GuiTestApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "zivu gui tests"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}
    void systemRequestedQuit() override { quit(); }

    void initialise(const juce::String&) override
    {
        if (setUp)
            setUp();
        tests = std::thread([] {
            const int result = RUN_ALL_TESTS();
            // Setting the return value and quitting are posted to the message thread, so they run
            // there rather than on the test thread.
            juce::MessageManager::callAsync([result] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->setApplicationReturnValue(result);
                juce::JUCEApplicationBase::quit();
            });
        });
    }

    void shutdown() override
    {
        // Joining first means the tear-down runs only after every test has returned.
        if (tests.joinable())
            tests.join();
        if (tearDown)
            tearDown();
    }

private:
    std::thread tests;
};
} // namespace

int runGuiTests(int argc, char** argv, std::function<void()> beforeTests, std::function<void()> afterTests)
{
    testing::InitGoogleTest(&argc, argv);
    // No test reaches the network: a test that serves its own update host sets this itself.
    ::setenv("ZIVU_UPDATE_BASE", "off", 1);
    setUp = std::move(beforeTests);
    tearDown = std::move(afterTests);
    // The framework's main builds the application through this factory, so it must be set before
    // main is called.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new GuiTestApplication(); };
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
} // namespace zivu::guitest
