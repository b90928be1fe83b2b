#pragma once

#include <functional>
#include <type_traits>

namespace zivu::guitest
{
// Test thread: runs job on the message thread and waits until it has run. A job that has
// not finished within 30 seconds ends the program (it may still use the caller's data).
void onMessageThread(std::function<void()> job);

// Test thread: the value that f returns when run on the message thread.
template <typename F>
auto onMessageThreadResult(F f) -> std::invoke_result_t<F>
{
    std::invoke_result_t<F> result {};
    onMessageThread([&] { result = f(); });
    return result;
}

// Test thread: asks condition on the message thread every 20 ms until it holds; false when
// it still does not hold after a minute, a limit that only ends a hung test (however busy
// the machine, what a test waits for comes far sooner).
bool waitUntil(const std::function<bool()>& condition);

// Test thread: lets the message loop run for ms milliseconds.
void letRun(int ms);
} // namespace zivu::guitest
