#include "app/standalone/DisplayLossEnding.h"
#include "app/standalone/ZivuStandaloneWindow.h"
#include "editor/ZivuEditor.h"
#include "engine/OfflineRender.h"
#include "platform/DisplayConnectionLoss.h"
#include "platform/SettingsFiles.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace zivu
{
namespace
{
volatile std::sig_atomic_t terminationRequested = 0;

void onTerminationSignal(int)
{
    terminationRequested = 1;
}
} // namespace

// The standalone application: one window holding one processor. Its settings file
// "~/.config/ZIVU.settings" keeps the audio set-up and the plug-in state between runs.
class ZivuStandaloneApp : public juce::JUCEApplication, private juce::Timer
{
public:
    ZivuStandaloneApp()
    {
        settingsOptions.applicationName = "ZIVU";
        settingsOptions.filenameSuffix = ".settings";
        settingsOptions.folderName = "~/.config";
        settingsOptions.osxLibrarySubFolder = "Application Support";
        // A scripted offline render takes its look from its variables and must not hand it
        // to the user's next window, nor keep anything else of its run.
        settingsOptions.doNotSave = offlineRenderRequested();
    }

    const juce::String getApplicationName() override { return "ZIVU"; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override
    {
        // Opened here rather than by the framework, so a settings file that would hang or
        // crash its reader is moved aside first.
        settings = openSettingsFile(settingsOptions.getDefaultFile(), settingsOptions);
        // From the framework's first word with the display, its loss ends the process with
        // one line naming it (a processor, once there is one, says what became of its film).
        whenDisplayConnectionIsLost([] { return endAfterDisplayLoss(nullptr); });
        openFrameworkDisplay([] { return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty(); });
        window = std::make_unique<ZivuStandaloneWindow>(getApplicationName(), settings.get());
        window->setVisible(true);
        openFileNamedOnCommandLine();

        // A termination request quits like closing the window, so the state is saved, unless
        // the program has taken the signal over already (an offline render, which must
        // throw its unfinished film away first).
        struct sigaction current {};
        if (sigaction(SIGTERM, nullptr, &current) == 0
            && (current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN))
            std::signal(SIGTERM, onTerminationSignal);
        startTimer(100);
    }

    void shutdown() override
    {
        stopTimer();
        window = nullptr;
        if (settings != nullptr)
            settings->saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->getHolder().savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay(100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    // A file named on the command line ("zivu song.flac", or a desktop's "Open with") plays
    // as a dropped file does. The offline render takes its file from its variables only.
    void openFileNamedOnCommandLine()
    {
        if (offlineRenderRequested())
            return;
        for (const auto& argument : getCommandLineParameterArray())
        {
            if (argument.isEmpty() || argument.startsWith("-"))
                continue;
            auto* processor = window->getHolder().processor.get();
            if (auto* editor = dynamic_cast<ZivuEditor*>(processor != nullptr ? processor->getActiveEditor() : nullptr))
                editor->playback().loadAudioFile(juce::File::getCurrentWorkingDirectory().getChildFile(argument));
            return;
        }
    }

    void timerCallback() override
    {
        if (terminationRequested != 0)
        {
            terminationRequested = 0;
            systemRequestedQuit();
        }
    }

    juce::PropertiesFile::Options settingsOptions;
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<ZivuStandaloneWindow> window;
};
} // namespace zivu

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new zivu::ZivuStandaloneApp();
}

int main(int argc, char* argv[])
{
    // The framework crashes without a display, so find out before it starts.
    if (! zivu::watchDisplay(std::getenv("DISPLAY")))
    {
        if (zivu::offlineRenderRequested())
            std::fprintf(stderr, "ZIVU offline: no display: the render needs an X display (set DISPLAY)\n");
        else
            std::fprintf(stderr, "ZIVU: no display: the window needs an X display (set DISPLAY)\n");
        return 1;
    }
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main(argc, (const char**) argv);
}
