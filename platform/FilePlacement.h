#pragma once

#include <string>

namespace zivu
{
// The numbered name that stands for `path` when its own is taken: " " and the number before
// the extension of its last component ("/f/ZIVU 20.05.09.mp4", 2 -> "/f/ZIVU 20.05.09 2.mp4";
// without an extension the number goes at the end).
std::string numberedPath(const std::string& path, int number);

// Moves the file `from` to `to` in one step (both in one file system).
//
// With replaceExisting, whatever is at `to` is replaced. Without it no file is ever
// replaced, however many processes put files there at once: when `to` is taken at that
// moment, the file goes to the first free numberedPath(to, 2), numberedPath(to, 3), ...
// (up to 9999). The name is claimed by the move itself (renameat2 with RENAME_NOREPLACE),
// or, where the file system cannot do that, by creating it exclusively before the move.
//
// Returns the path the file now has, or empty with the errno value in `error` (`from`
// stays where it was). Any thread.
std::string placeFile(const std::string& from, const std::string& to, bool replaceExisting, int& error);
} // namespace zivu
