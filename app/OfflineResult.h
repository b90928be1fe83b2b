#pragma once

namespace zivu
{
struct OfflineOutcome;

// The end of an offline film as the application reports it: its line on the standard error
// stream and its exit status; then, unless the window is closing already (the application
// quits with it), the request to quit. In a process that runs no application (a plug-in
// host) only the line. Message thread.
void reportOfflineResult(const OfflineOutcome& outcome, bool windowClosing);
} // namespace zivu
