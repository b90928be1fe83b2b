/*
 * Writes the title card's two debug files. One is a log line sized and formatted by snprintf in
 * two passes and appended through appendToDebugFile; the other is a PNG encoded in memory and
 * written to a freshly created file.
 */
#include "film/TitleCardDebug.h"

#include "platform/DebugFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace zivu
{
bool appendTitleCardLog(const juce::String& path, int w, int h, const OverlaySettings& settings)
{
    static constexpr const char* format = "buildOverlay %dx%d tmpl %d title '%s' art '%s' mark %d alpha %.2f\n";
    const auto print = [&](char* into, size_t size) {
        return std::snprintf(into, size, format, w, h, (int) settings.templateIndex, settings.title.toRawUTF8(),
                             settings.artworkPath.toRawUTF8(), settings.mark ? 1 : 0, (double) settings.artworkAlpha);
    };
    // With a null buffer snprintf only returns the length; the second call fills a buffer one byte
    // longer to hold the terminator.
    const int length = print(nullptr, 0);
    if (length < 0)
        return false;
    std::vector<char> line((size_t) length + 1);
    print(line.data(), line.size());
    return appendToDebugFile(path.toRawUTF8(), line.data());
}

bool replaceTitleCardImage(const juce::String& path, const juce::Image& image)
{
    juce::MemoryOutputStream png;
    if (! image.isValid() || ! juce::PNGImageFormat().writeImageToStream(image, png))
        return false;

    ::unlink(path.toRawUTF8());
    // O_EXCL together with O_NOFOLLOW makes the open fail if anything, a link included, reappeared
    // at path after the unlink, instead of writing through it.
    const int fd = ::open(path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;

    const auto* bytes = static_cast<const char*>(png.getData());
    size_t left = png.getDataSize();
    while (left > 0)
    {
        const ssize_t written = ::write(fd, bytes, left);
        // An interrupted write is retried; an error or a zero count ends the loop with left
        // nonzero, so the result is false.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        bytes += written;
        left -= (size_t) written;
    }
    ::close(fd);
    // A short write leaves the partial file in place.
    return left == 0;
}
} // namespace zivu
