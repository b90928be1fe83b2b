#pragma once

namespace zivu
{
// Appends text to a debug file in a shared folder such as /tmp. The file is created
// private to the user and never opened through a symbolic link, so another user cannot
// redirect the write. Returns false when it could not be written.
bool appendToDebugFile(const char* path, const char* text);
} // namespace zivu
