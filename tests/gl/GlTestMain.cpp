#include "GlHarness.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <thread>

// A GUI application, so that the framework sets up Xlib for threads and installs its
// tolerant X error handlers; the tests run on their own thread while the message loop runs.
namespace
{
class GlTestApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "zivu_gl_tests"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}
    void systemRequestedQuit() override { quit(); }

    void initialise(const juce::String&) override
    {
        harness = std::make_unique<zivu::gltest::GlHarness>();
        tests = std::thread([]
        {
            const int result = RUN_ALL_TESTS();
            juce::MessageManager::callAsync([result]
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->setApplicationReturnValue(result);
                juce::JUCEApplicationBase::quit();
            });
        });
    }

    void shutdown() override
    {
        if (tests.joinable())
            tests.join();
        harness.reset();
    }

private:
    std::unique_ptr<zivu::gltest::GlHarness> harness;
    std::thread tests;
};
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new GlTestApplication(); };
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
