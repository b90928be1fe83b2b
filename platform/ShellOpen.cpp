#include "platform/ShellOpen.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

extern char** environ;

namespace zivu
{
namespace
{
// The executable named name in the folders of PATH ("/bin:/usr/bin" when unset), as the
// shell would find it; empty when there is none. Empty PATH entries (the current folder)
// are skipped.
std::string findOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/bin:/usr/bin";
    size_t start = 0;
    while (start <= folders.size())
    {
        const size_t end = std::min(folders.find(':', start), folders.size());
        if (end > start)
        {
            const auto candidate = folders.substr(start, end - start) + "/" + name;
            struct stat info {};
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

// Runs program with one argument, detached: an intermediate child starts it and exits at
// once, so the program is reparented and never stays a zombie of ours, and this returns
// without waiting for it. Between fork and exec only async-signal-safe calls are made.
void runDetached(const std::string& program, const std::string& argument)
{
    std::string argument0 = program;
    std::string argument1 = argument;
    char* argv[] = { argument0.data(), argument1.data(), nullptr };

    const pid_t child = ::fork();
    if (child < 0)
        return;
    if (child == 0)
    {
        if (::fork() == 0)
        {
            const int devNull = ::open("/dev/null", O_RDWR);
            if (devNull >= 0)
            {
                ::dup2(devNull, 0);
                ::dup2(devNull, 1);
                ::dup2(devNull, 2);
            }
            ::close_range(3, ~0u, 0); // the program must not hold our devices and sockets
            ::execve(argv[0], argv, environ);
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
}

// Runs program with one argument as runDetached does, under a watcher that writes one byte
// to the returned pipe when the program has ended: 0 when it ended with status 0, 1
// otherwise. The watcher keeps only the pipe's writing end of our descriptors, so a long
// run holds no device or file of ours open.
FolderOpening runWatched(const std::string& program, const std::string& argument)
{
    std::string argument0 = program;
    std::string argument1 = argument;
    char* argv[] = { argument0.data(), argument1.data(), nullptr };

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0)
    {
        if (::fork() == 0)
        {
            ::dup2(ends[1], 3);
            ::close_range(4, ~0u, 0);
            unsigned char status = 1;
            const pid_t opener = ::fork();
            if (opener == 0)
            {
                const int devNull = ::open("/dev/null", O_RDWR);
                if (devNull >= 0)
                {
                    ::dup2(devNull, 0);
                    ::dup2(devNull, 1);
                    ::dup2(devNull, 2);
                }
                ::close_range(3, ~0u, 0);
                ::execve(argv[0], argv, environ);
                ::_exit(127);
            }
            if (opener > 0)
            {
                int ended = 0;
                pid_t waited;
                while ((waited = ::waitpid(opener, &ended, 0)) < 0 && errno == EINTR)
                {
                }
                status = waited == opener && WIFEXITED(ended) && WEXITSTATUS(ended) == 0 ? 0 : 1;
            }
            // Nobody reads any more when the owner has gone: the write then fails or ends us.
            [[maybe_unused]] const auto written = ::write(3, &status, 1);
            ::_exit(0);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    if (child < 0)
    {
        ::close(ends[0]);
        return {};
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    return FolderOpening(ends[0]);
}
} // namespace

FolderOpening::FolderOpening(FolderOpening&& other) noexcept : pipe(other.pipe), known(other.known)
{
    other.pipe = -1;
    other.known = Result::failed;
}

FolderOpening& FolderOpening::operator=(FolderOpening&& other) noexcept
{
    if (this != &other)
    {
        close();
        pipe = other.pipe;
        known = other.known;
        other.pipe = -1;
        other.known = Result::failed;
    }
    return *this;
}

FolderOpening::~FolderOpening()
{
    close();
}

void FolderOpening::close() noexcept
{
    if (pipe >= 0)
        ::close(pipe);
    pipe = -1;
}

FolderOpening::Result FolderOpening::result()
{
    if (known != Result::waiting)
        return known;
    unsigned char status = 0;
    const ssize_t got = ::read(pipe, &status, 1);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return known;
    // A watcher that went without a word (killed) leaves it unknown: taken as shown.
    known = got == 1 && status != 0 ? Result::failed : Result::shown;
    close();
    return known;
}

FolderOpening revealInFileManager(const juce::File& file)
{
    if (file == juce::File())
        return {};
    return openFolder(file.getParentDirectory());
}

FolderOpening openFolder(const juce::File& folder)
{
    if (folder == juce::File() || ! folder.isDirectory())
        return {};
    const auto program = findOnPath("xdg-open");
    if (program.empty())
        return {};
    return runWatched(program, folder.getFullPathName().toStdString());
}

void openWebPage(const juce::String& url)
{
    if (! url.startsWith("https://") && ! url.startsWith("http://"))
        return;
    const auto program = findOnPath("xdg-open");
    if (program.empty())
        return;
    runDetached(program, url.toStdString());
}
} // namespace zivu
