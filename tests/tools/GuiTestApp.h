#pragma once

#include <functional>

namespace zivu::guitest
{
// Runs every GoogleTest test of the program on a thread of its own inside a
// juce::JUCEApplication, so that the framework sets up Xlib for threads and the message
// loop runs while the tests hand their steps to it (MessageThread.h). beforeTests runs on
// the message thread before the first test, afterTests on it after the last, while the
// framework still runs. Returns the program's exit status.
int runGuiTests(int argc, char** argv, std::function<void()> beforeTests = {}, std::function<void()> afterTests = {});
} // namespace zivu::guitest
