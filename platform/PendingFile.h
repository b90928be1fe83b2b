#pragma once

#include <string>

namespace zivu
{
// A new file that is written first and takes its name only when it is complete, so that a
// writer that fails, is killed or loses its display never leaves part of a file behind and
// never touches what is at the name until then.
//
// Where the file system can do it the file has no name at all while it is written
// (O_TMPFILE): whatever ends the process, nothing is left. Elsewhere it is a part file
// beside the target ("<name>.part-" and eight hex digits, or ".zivu.part-..." in the same
// folder when that name would be too long), locked (flock) for as long as it is open, so
// that a later writer of the same target can tell it from the part files of writers that
// no longer run (removeAbandonedPartFiles).
//
// One thread at a time; the object owns its descriptors.
class PendingFile
{
public:
    PendingFile() = default;
    ~PendingFile() { discard(); }

    // Creates the file for `target`, empty, with the permissions a plain new file gets,
    // after removing the target's abandoned part files. 0, or an errno value. With
    // partFileOnly it is a part file even where the file system could leave it unnamed (as
    // tests of the other file systems want).
    int create(const std::string& target, bool partFileOnly = false);

    // Open for writing; -1 before create and after discard or place.
    int descriptor() const noexcept { return fd; }
    // The file has no name (and none until place).
    bool unnamed() const noexcept { return partName.empty(); }

    // Gives the complete file its name: the target, replaced with replaceExisting, or else
    // the target or the first free numbered name beside it ("<name> 2.mp4", ...), never
    // replacing a file. The path it took, or empty with an errno value in `error` (the file
    // is then discarded). Closes the file either way.
    std::string place(bool replaceExisting, int& error);

    // Closes the file; one that was not placed is gone (a part file is removed, also when its
    // folder has been renamed since it was made).
    void discard();

    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

private:
    int createNamed();

    std::string target;
    int fd = -1;
    int folderFd = -1;     // the part file's folder, wherever it has moved
    std::string partName;  // the part file's name in its folder; empty while unnamed
};

// Removes the part files that writers of `target` left and no writer holds any longer (its
// own "<name>.part-XXXXXXXX" and the folder's ".zivu.part-XXXXXXXX"); one that a running
// writer holds stays. Only regular files of this user are looked at. Any thread.
void removeAbandonedPartFiles(const std::string& target);
} // namespace zivu
