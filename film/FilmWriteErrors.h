#pragma once

#include <string>

namespace zivu
{
struct FilmWriterImpl;

// "text (0xXXXXXXXX)" with the code on 32 bits, "text (0xXXXXXXXX: words)" with the
// layer's words for it, and ": path" after it when a path is given.
std::string errorText(const char* text, int code, const std::string& words = {}, const std::string& path = {});

// Counts a sample the layer refused and logs the first five ("video" or "audio"). A film
// that must be whole (discardFlawedFilm) fails at the first: its reason is kept and failed
// raised, so that it ends at once. Writer thread.
void noteWriteFailure(FilmWriterImpl& writer, const char* kind, int code);
} // namespace zivu
