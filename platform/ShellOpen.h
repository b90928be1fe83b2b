#pragma once

#include <juce_core/juce_core.h>

namespace zivu
{
// Whether a folder asked of the file manager was shown. xdg-open ends with a failing
// status when no program of the desktop opens folders; one that stays (a file manager that
// runs in the foreground) has shown it. Move-only; one owner, which asks without waiting.
class FolderOpening
{
public:
    enum class Result
    {
        waiting, // xdg-open still runs
        shown,   // it ended well, or still runs the file manager
        failed   // no xdg-open, no folder, or xdg-open failed
    };

    FolderOpening() = default; // nothing asked: failed
    explicit FolderOpening(int statusPipe) noexcept : pipe(statusPipe), known(Result::waiting) {}
    FolderOpening(FolderOpening&& other) noexcept;
    FolderOpening& operator=(FolderOpening&& other) noexcept;
    ~FolderOpening();

    // What is known now; waiting until xdg-open has ended.
    Result result();

private:
    void close() noexcept;

    int pipe = -1;
    Result known = Result::failed;
};

// Shows the folder that holds the file in the user's file manager.
FolderOpening revealInFileManager(const juce::File& file);

// Opens the folder in the user's file manager.
//
// Both start xdg-open (looked up on PATH) with the folder's full path as its only argument,
// without a shell, so every character of the path arrives unchanged. Its standard streams
// go to /dev/null; it runs detached, under a small watcher that holds none of our files
// and reports how it ended (neither is ever left as a zombie of ours). Nothing starts when
// xdg-open is missing or the folder does not exist. They return without waiting for it.
FolderOpening openFolder(const juce::File& folder);

// Opens a web page in the user's browser: xdg-open with the address as its only argument,
// run as above. Only "https://" and "http://" addresses are passed on; the caller decides
// which of those may be opened.
void openWebPage(const juce::String& url);
} // namespace zivu
