#pragma once

namespace zivu
{
// Turns the signals that ask a process to end (SIGINT, SIGTERM, SIGHUP, SIGQUIT) into a
// request that the program honours itself, so that work in progress can be undone before
// it exits. The handler does nothing but record the first signal's number in a lock-free
// atomic (async-signal-safe); system calls it interrupts are restarted.
//
// catchTerminationSignals replaces any handler installed before (the framework's own
// SIGINT handler among them) for the rest of the process. Any thread.
void catchTerminationSignals();

// The first of those signals that arrived since catchTerminationSignals, or 0. Any thread.
int caughtTerminationSignal() noexcept;

// "SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT", or "signal N" for another number.
const char* terminationSignalName(int signal) noexcept;
} // namespace zivu
