/*
 * Lets a test thread hand steps to the message thread and block until they finish: onMessageThread
 * posts the job together with a shared event and waits on it, and waitUntil and letRun are built
 * on it.
 */
#include "MessageThread.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace zivu::guitest
{
void onMessageThread(std::function<void()> job)
{
    // The event is shared so it outlives this call if the wait times out and the job still runs
    // later.
    auto done = std::make_shared<juce::WaitableEvent>();
    juce::MessageManager::callAsync([job = std::move(job), done] {
        job();
        done->signal();
    });
    if (! done->wait(120000))
    {
        std::fprintf(stderr, "FAIL: the message thread did not run a step within two minutes\n");
        // _Exit ends the process without running destructors or exit handlers.
        std::_Exit(1);
    }
}

bool waitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;)
    {
        if (onMessageThreadResult([&] { return condition(); }))
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void letRun(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    // The empty job returns only once the loop has handled what was queued before it.
    onMessageThread([] {});
}
} // namespace zivu::guitest
