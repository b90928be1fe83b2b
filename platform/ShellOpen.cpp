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
} // namespace

void revealInFileManager(const juce::File& file)
{
    if (file == juce::File())
        return;
    openFolder(file.getParentDirectory());
}

void openFolder(const juce::File& folder)
{
    if (folder == juce::File() || ! folder.isDirectory())
        return;
    const auto program = findOnPath("xdg-open");
    if (program.empty())
        return;
    runDetached(program, folder.getFullPathName().toStdString());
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
