#pragma once

#include <string>

namespace zivu
{
struct FilmWriterImpl;

// "text (0xXXXXXXXX)" with the code on 32 bits, "text (0xXXXXXXXX: words)" with the
// layer's words for it, and ": path" after it when a path is given.
std::string errorText(const char* text, int code, const std::string& words = {}, const std::string& path = {});

// Counts a sample the layer refused and logs the first five ("video" or "audio"). The film
// ends at the first: its reason ("could not write the film (...): path") is kept and failed
// raised, so that it ends at once. Writer thread.
void noteWriteFailure(FilmWriterImpl& writer, const char* kind, int code);

// After a write: when the layer says the disk refused room for more, the film ends there,
// with what it has (roomShort) and the reason ("no room for more of the film (...)", or, for
// a film that must be whole, "could not write the film (...): path"). Whether the film has
// ended. Writer thread.
bool noteRefusedRoom(FilmWriterImpl& writer);
} // namespace zivu
